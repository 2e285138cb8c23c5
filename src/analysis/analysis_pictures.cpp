/*
 * Draws the decode and analysis pictures into QImages: a progress overlay over the wave view,
 * Analyze's envelope bars in the wave layer, the spectrogram picture with its grid and frequency
 * labels, and the band strip on a dialog canvas. The spectrogram and the strip share the 16-step
 * grey palette and the shadeOf scaling against a ceiling, and both place values with
 * spectrumColumn and timeGridColumn. All text goes through drawPictureText in pictureFont.
 * OverlayTrace takes line and dot calls as a ProgressTrace and limits how often its view is
 * repainted.
 */
#include "analysis/analysis_pictures.h"
#include "analysis/analyze_trace.h"
#include "view/view_geometry_constants.h"

#include <QPainter>
#include <QWidget>
#include <algorithm>

// Step s is grey level 16*s, so the palette runs from 0 to 240 and never reaches full white.
std::array<QRgb, 16> greyPalette() {
    std::array<QRgb, 16> p{};
    for (int s = 0; s < 16; ++s) p[static_cast<size_t>(s)] = qRgb(16 * s, 16 * s, 16 * s);
    return p;
}

QFont pictureFont() {
    QFont f(QStringList{"Arial", "Liberation Sans", "DejaVu Sans"});
    f.setPixelSize(12);
    f.setBold(true);
    f.setStyleHint(QFont::SansSerif);
    return f;
}

namespace {

// Progress in window coordinates lands on this row of the view.
constexpr int progressRow = 126 - viewTop;

// Points outside the image are dropped, so callers may pass columns computed beyond the picture,
// such as samples left of viewStart.
void setPixel(QImage& image, int x, int y, QRgb c) {
    if (x >= 0 && y >= 0 && x < image.width() && y < image.height()) image.setPixel(x, y, c);
}

// A pen line from (x, from) up to (x, to), the end point left out.
void verticalLine(QImage& image, int x, int from, int to, QRgb c) {
    // y counts downward, so from 172 to 122 sets rows 172 down to 123, 50 pixels; nothing is drawn
    // when to is not below from.
    for (int y = from; y > to; --y) setPixel(image, x, y, c);
}

}  // namespace

// The overlay belongs to the caller and is held by reference; it is remade when its size or format
// differs, then cleared. Starting the timer here means dots in the first 40 ms do not repaint.
OverlayTrace::OverlayTrace(QImage& overlay, QWidget* view, QRgb lineColour, QRgb dotColour)
    : overlay_(overlay), view_(view), line_(lineColour), dot_(dotColour) {
    if (overlay_.size() != QSize(viewWidth, viewHeight) || overlay_.format() != QImage::Format_ARGB32) {
        overlay_ = QImage(viewWidth, viewHeight, QImage::Format_ARGB32);
    }
    overlay_.fill(Qt::transparent);
    shown_.start();
}

void OverlayTrace::line() {
    // A line repaints at once, whatever the timer says.
    for (int x = 0; x < viewWidth; ++x) overlay_.setPixel(x, progressRow, line_);
    show(true);
}

void OverlayTrace::dot(int32_t x) {
    // x arrives in window coordinates, so viewLeft is taken off, as viewTop is for progressRow.
    setPixel(overlay_, x - viewLeft, progressRow, dot_);
    show(false);
}

void OverlayTrace::show(bool now) {
    // Repainting for every dot would cost more than the work it reports.
    if (!view_ || (!now && shown_.elapsed() < 40)) return;
    // Every repaint, a line's included, restarts the 40 ms wait for the next dot.
    shown_.restart();
    view_->repaint();
}

// The envelope holds the first span's samples and then the second's, so offset moves on by each
// span's length. Each column's bar rises from the bottom row to the largest value seen in it:
// 58000 / 580 gives 100 rows.
void drawAnalyzeTrace(QImage& layer, const SampleBuffer& b, const AnalysisRange& range, const ToneEnvelope& e,
                      QRgb background, QRgb trace) {
    const float u = viewPixelsPerSample(b);
    const int32_t v = b.viewStart;
    for (const SampleSpan& s : {range.first, range.second}) {
        if (s.isNone()) continue;
        const int left = traceColumn(s.start, v, u);
        const int right = traceColumn(s.end, v, u);
        for (int x = std::max(left, 0); x < std::min(right, layer.width()); ++x) {
            for (int y = 0; y < std::min(173, layer.height()); ++y) layer.setPixel(x, y, background);
        }
    }
    size_t offset = 0;
    for (const SampleSpan& s : {range.first, range.second}) {
        int32_t c = 0;
        uint32_t h = 0;
        for (int32_t j = 0; j < s.length(); ++j) {
            const uint32_t value = e[offset + static_cast<size_t>(j)];
            const int32_t x = traceColumn(s.start + j, v, u);
            // Columns skipped when a sample covers more than one pixel get the previous column's
            // peak h, so a zoomed-in view shows steps, not gaps. c restarts at 0 for each span,
            // and with h at 0 those bars draw nothing.
            if (x != c) {
                for (int32_t skipped = c + 1; skipped < x; ++skipped) {
                    verticalLine(layer, skipped, 173, 173 - traceHeight(h), trace);
                }
                // A new column gets its baseline pixel, and its running peak starts again from 0.
                setPixel(layer, x, 172, trace);
                c = x;
                h = 0;
            }
            // Only a larger value redraws, because a smaller bar would lie inside the one already
            // drawn.
            if (value > h) {
                verticalLine(layer, x, 172, 172 - traceHeight(value), trace);
                h = value;
            }
        }
        offset += static_cast<size_t>(s.length());
    }
}

void drawPictureText(QImage& image, const QRect& rect, const QString& text, const PictureColours& colours) {
    QPainter p(&image);
    p.setFont(pictureFont());
    p.setPen(QColor(colours.text));
    p.setBackgroundMode(Qt::OpaqueMode);
    p.setBackground(QColor(colours.background));
    // The text's own cell is filled, as an opaque text background does.
    const QRect used = p.boundingRect(rect, Qt::AlignLeft | Qt::AlignTop, text);
    p.fillRect(used, QColor(colours.background));
    p.drawText(rect, Qt::AlignLeft | Qt::AlignTop, text);
}

QImage blankPicture(const PictureColours& colours) {
    QImage picture(368, 110, QImage::Format_RGB32);
    picture.fill(QColor(colours.background));
    return picture;
}

QImage noDataPicture(const PictureColours& colours) {
    QImage picture = blankPicture(colours);
    drawPictureText(picture, QRect(QPoint(0, 0), QPoint(299, 49)), "No data in active buffer", colours);
    return picture;
}

// Each band is a stripe of rows row-4 to row+3 round bandRow. Each time step j lands in column
// spectrumColumn(j, length), greyed by its value against s.ceiling, and a later step in the same
// column overwrites an earlier one.
QImage spectrogramPicture(const Spectrogram& s, const PictureColours& colours) {
    QImage picture = blankPicture(colours);
    const auto greys = greyPalette();
    for (int band = 0; band < spectrogramBands; ++band) {
        const int row = bandRow(band);
        for (int32_t j = 0; j < s.length; ++j) {
            const int x = spectrumColumn(j, s.length);
            const QRgb grey = greys[static_cast<size_t>(shadeOf(s.at(band, j), s.ceiling))];
            for (int y = std::max(row - 4, 0); y <= std::min(row + 3, spectrogramHeight); ++y) {
                setPixel(picture, x, y, grey);
            }
        }
    }
    // Nineteen time marks, each dotted with a pixel every 10 rows from 0 to 100.
    for (int k = 1; k <= 19; ++k) {
        for (int y = 0; y <= 100; y += 10) setPixel(picture, timeGridColumn(k), y, colours.line);
    }
    for (int y : {21, 43, 64, 86}) {
        for (int x = 0; x < spectrogramWidth; ++x) picture.setPixel(x, y, colours.line);
    }
    struct Label {
        const char* text;
        QRect rect;
    };
    // Text is aligned left and top, so a rect's top left corner places its label; the label covers
    // the grid beneath it with its opaque background.
    for (const Label& l : std::initializer_list<Label>{
             {"0000Hz", QRect(QPoint(0, -2), QPoint(299, 124))},
             {"1000Hz", QRect(QPoint(0, 14), QPoint(365, 124))},
             {"2000Hz", QRect(QPoint(0, 36), QPoint(365, 124))},
             {"3000Hz", QRect(QPoint(0, 57), QPoint(365, 124))},
             {"4000Hz", QRect(QPoint(0, 79), QPoint(365, 124))},
             {"5000Hz", QRect(QPoint(0, 98), QPoint(299, 124))},
         }) {
        drawPictureText(picture, l.rect, l.text, colours);
    }
    return picture;
}

void drawBandStrip(QImage& canvas, const SampleBuffer& b, const std::vector<int64_t>& values,
                   const PictureColours& colours) {
    // The strip is cleared before the empty check, so an empty buffer or no values leaves a blank
    // strip.
    for (int y = 144; y < 175; ++y) {
        for (int x = 2; x < 368; ++x) setPixel(canvas, x, y, colours.background);
    }
    if (!b.holdsSamples() || values.empty()) return;
    // The ceiling is one above the largest value, so every value stays below it.
    const int64_t ceiling = *std::max_element(values.begin(), values.end()) + 1;
    const auto greys = greyPalette();
    const auto length = static_cast<int64_t>(values.size());
    for (int64_t j = 0; j < length; ++j) {
        const QRgb grey = greys[static_cast<size_t>(shadeOf(values[static_cast<size_t>(j)], ceiling))];
        for (int y = 144; y <= 174; ++y) setPixel(canvas, spectrumColumn(j, length), y, grey);
    }
    for (int k = 1; k <= 19; ++k) {
        for (int y : {144, 154, 164, 174}) setPixel(canvas, timeGridColumn(k), y, colours.line);
    }
}
