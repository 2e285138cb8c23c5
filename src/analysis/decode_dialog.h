#pragma once

#include "analysis/analysis_pictures.h"
#include "analysis/decode_band.h"
#include "app/app_state.h"

#include <QDialog>
#include <QImage>
#include <QTimer>
#include <map>
#include <optional>
#include <vector>

class QLabel;
class RequestScrollBar;

// "Decode settings": chooses DecodeFreq and DecodeWidth on a spectrogram of
// the active buffer, with scroll bars or the mouse. Edits the settings in
// place; the caller undoes a Cancel through the settings file.
class CDecodeDlg : public QDialog {
    Q_OBJECT

public:
    CDecodeDlg(AppState& state, QWidget* parent = nullptr);

    QWidget* control(int id) const;
    RequestScrollBar* scrollBar(int id) const;
    QLabel* label(int id) const;

    // The one-shot timer that draws the spectrogram half a second after
    // the dialog opens, and what it does.
    QTimer& pictureTimer() { return pictureTimer_; }
    void OnTimer();

    // What the dialog shows, as painted.
    const QImage& canvas() const { return canvas_; }

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void done(int result) override;

private:
    void buildControls();
    void updateControls();
    void drawSpectrogram();
    void drawOverlay(bool withStrip);
    void OnScroll(int id, ScrollRequest request, int thumb);
    bool inSpectrogram(const QPoint& p) const;
    PictureColours colours() const;
    const std::vector<int64_t>& bandStripValues();

    // What the band strip's values were taken for.
    struct StripKey {
        int32_t sampleRate, speed, frequency, width, activeIndex, start;
        bool operator==(const StripKey&) const = default;
    };

    AppState& state_;
    std::map<int, QWidget*> controls_;
    QTimer pictureTimer_;
    bool picturesExist_ = false;
    bool working_ = false;
    QImage spectrogram_;
    QImage canvas_;
    std::optional<StripKey> stripKey_;
    std::vector<int64_t> stripValues_;
};
