/*
 * Draws the waterfall from the WaterfallPicture given to the constructor. At the top is a
 * frequency ruler with the finder's band and the decode mark. Below it come the picture's lines
 * from the newest row down, then dotted band edges, the decode line and a frame round each listed
 * ping. Clicks and moves are turned into frequencies of column centres through the picture's band
 * and emitted. Leaving the widget emits -1, and each resize emits resized.
 */
#include "view/waterfall_widget.h"

#include <QMouseEvent>
#include <QPainter>
#include <cmath>

namespace {

constexpr QRgb rulerBackground = 0xFF202020;
constexpr QRgb rulerText = 0xFFD0D0D0;
constexpr QRgb finderBand = 0xFF2E7D32;
constexpr QRgb decodeMark = 0xFFFFD54F;
constexpr QRgb pingMark = 0xFFFFFFFF;

// Ticks every `step` Hz, a figure every `labelStep` Hz.
struct RulerSteps {
    int step;
    int labelStep;
};
RulerSteps rulerSteps(const WaterfallBand& band) {
    // Spans wider than 1500 Hz, such as the unzoomed 3000 Hz, get ticks every 100 Hz and labels
    // every 500 Hz; the zoomed 1000 Hz gets 50 and 200.
    return band.highHz - band.lowHz > 1500 ? RulerSteps{100, 500} : RulerSteps{50, 200};
}

}  // namespace

WaterfallWidget::WaterfallWidget(const WaterfallPicture& picture, QWidget* parent)
    : QWidget(parent), picture_(picture) {
    setAttribute(Qt::WA_OpaquePaintEvent);
    setMouseTracking(true);
    setCursor(Qt::CrossCursor);
}

void WaterfallWidget::paintEvent(QPaintEvent*) {
    QPainter p(this);
    paintRuler(p);
    const QRect rows(0, rulerHeight, width(), rowsShown());
    p.fillRect(rows, Qt::black);
    const QImage& image = picture_.image;
    const int g = image.height();
    // Lines are drawn only while the top row lies inside the picture and the picture is as wide as
    // the widget; otherwise, as after a resize, the rows stay black.
    if (picture_.topRow >= 0 && picture_.topRow < g && image.width() == width()) {
        // Lines from the top row's down to the picture's end, then from its start.
        const int first = waterfallLineOf(g, picture_.topRow);
        const int upper = std::min(g - first, rows.height());
        p.drawImage(QPoint(0, rulerHeight), image, QRect(0, first, width(), upper));
        const int lower = std::min(first, rows.height() - upper);
        if (lower > 0) p.drawImage(QPoint(0, rulerHeight + upper), image, QRect(0, 0, width(), lower));
    }
    paintMarks(p);
}

void WaterfallWidget::paintRuler(QPainter& p) {
    const WaterfallBand& band = picture_.band;
    const int w = width();
    p.fillRect(0, 0, w, rulerHeight, QColor::fromRgb(rulerBackground));
    // The finder's band as a bar along the ruler's foot.
    const int bandLeft = waterfallColumn(band, w, picture_.decodeFreq - picture_.finderHalfWidthHz);
    const int bandRight = waterfallColumn(band, w, picture_.decodeFreq + picture_.finderHalfWidthHz);
    // The bar covers the ruler's bottom four pixel rows between the band's two columns.
    p.fillRect(QRect(QPoint(bandLeft, rulerHeight - 4), QPoint(bandRight, rulerHeight - 1)),
               QColor::fromRgb(finderBand));
    QFont f = font();
    f.setPixelSize(9);
    p.setFont(f);
    p.setPen(QColor::fromRgb(rulerText));
    const RulerSteps steps = rulerSteps(band);
    // The first tick is the smallest multiple of the step at or above lowHz: for 1000..2000 Hz
    // zoomed, it is 1000.
    for (int hz = static_cast<int>(std::ceil(band.lowHz / steps.step)) * steps.step; hz <= band.highHz;
         hz += steps.step) {
        const int x = waterfallColumn(band, w, hz);
        const bool labelled = hz % steps.labelStep == 0;
        p.drawLine(x, rulerHeight - (labelled ? 7 : 4), x, rulerHeight - 1);
        // Each figure is centred in a box 40 pixels wide in the ruler's top ten rows.
        if (labelled) p.drawText(QRect(x - 20, 0, 40, 10), Qt::AlignHCenter | Qt::AlignTop, QString::number(hz));
    }
    // The decode frequency: a triangle pointing into the rows.
    const int x = waterfallColumn(band, w, picture_.decodeFreq);
    p.setPen(Qt::NoPen);
    p.setBrush(QColor::fromRgb(decodeMark));
    const QPoint triangle[3] = {{x - 4, rulerHeight - 7}, {x + 4, rulerHeight - 7}, {x, rulerHeight - 1}};
    p.drawPolygon(triangle, 3);
    p.setBrush(Qt::NoBrush);
}

void WaterfallWidget::paintMarks(QPainter& p) {
    const WaterfallBand& band = picture_.band;
    const int w = width();
    const int bottom = height() - 1;
    // The finder's band edges and the decode frequency, dotted so the
    // signals under them still show.
    QPen edge(QColor(80, 200, 90, 170), 1, Qt::DotLine);
    p.setPen(edge);
    for (const double hz : {picture_.decodeFreq - picture_.finderHalfWidthHz,
                            picture_.decodeFreq + picture_.finderHalfWidthHz}) {
        const int x = waterfallColumn(band, w, hz);
        p.drawLine(x, rulerHeight, x, bottom);
    }
    QPen decode(QColor(255, 213, 79, 190), 1, Qt::DashLine);
    p.setPen(decode);
    const int dx = waterfallColumn(band, w, picture_.decodeFreq);
    p.drawLine(dx, rulerHeight, dx, bottom);
    // Each listed ping: a frame round its tone over the rows it spans.
    p.setPen(QPen(QColor::fromRgb(pingMark), 1));
    for (const WaterfallPingMark& m : picture_.pings) {
        const int x = waterfallColumn(band, w, m.hz);
        // The frame starts one pixel above the ping's top row and is at least 4 pixels tall and 14
        // pixels wide, centred on its tone.
        const int top = rulerHeight + m.topRow - 1;
        const int height = std::max(m.bottomRow - m.topRow + 2, 4);
        p.drawRect(x - 7, top, 14, height);
    }
}

void WaterfallWidget::mousePressEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton) return;
    // The pointer's column becomes the frequency at that column's middle.
    emit frequencyClicked(waterfallFrequency(picture_.band, width(), event->position().toPoint().x()));
}

void WaterfallWidget::mouseMoveEvent(QMouseEvent* event) {
    emit hovered(waterfallFrequency(picture_.band, width(), event->position().toPoint().x()));
}

// -1 tells listeners that the pointer is no longer over the waterfall.
void WaterfallWidget::leaveEvent(QEvent*) { emit hovered(-1); }

void WaterfallWidget::resizeEvent(QResizeEvent*) { emit resized(); }
