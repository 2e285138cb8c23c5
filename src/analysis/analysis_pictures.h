#pragma once

#include "analysis/analysis_range.h"
#include "analysis/envelope.h"
#include "analysis/progress_trace.h"
#include "analysis/spectrogram.h"
#include "view/view_style.h"

#include <QElapsedTimer>
#include <QFont>
#include <QImage>
#include <array>

class QWidget;

// The 16 greys of the spectrogram, 16 x s each.
std::array<QRgb, 16> greyPalette();

// Font of the Decode settings pictures: Arial 12 bold, or a metric twin.
QFont pictureFont();

// Draws a decode's progress into the transparent overlay over the wave view
// and shows it while the window thread is busy.
class OverlayTrace : public ProgressTrace {
public:
    OverlayTrace(QImage& overlay, QWidget* view, QRgb lineColour, QRgb dotColour);
    void line() override;
    void dot(int32_t x) override;

private:
    void show(bool now);

    QImage& overlay_;
    QWidget* view_;
    QRgb line_, dot_;
    QElapsedTimer shown_;
};

// The Analyze bars of the ranges into the 445 x 173 wave layer, each range
// cleared to `background` first.
void drawAnalyzeTrace(QImage& layer, const SampleBuffer& b, const AnalysisRange& range, const ToneEnvelope& e,
                      QRgb background, QRgb trace);

struct PictureColours {
    QRgb background;  // WaveBk
    QRgb line;        // WaveLine
    QRgb text;        // WavePick
};

// The 366 x 108 spectrogram with its time grid, frequency lines and labels,
// in a picture of 368 x 110.
QImage spectrogramPicture(const Spectrogram& s, const PictureColours& colours);

// The pictures' size, all in the background colour.
QImage blankPicture(const PictureColours& colours);

// The picture of an empty buffer.
QImage noDataPicture(const PictureColours& colours);

// The band strip, drawn onto the dialog's canvas rows 144..174.
void drawBandStrip(QImage& canvas, const SampleBuffer& b, const std::vector<int64_t>& values,
                   const PictureColours& colours);

// Text in the pictures' font, left and top aligned in `rect`, on an opaque
// background.
void drawPictureText(QImage& image, const QRect& rect, const QString& text, const PictureColours& colours);
