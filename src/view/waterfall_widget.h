#pragma once

#include "view/waterfall_render.h"

#include <QImage>
#include <QWidget>
#include <vector>

// A listed ping on the waterfall: the rows it spans on the screen (0 the
// top) and its tone.
struct WaterfallPingMark {
    int topRow = 0;
    int bottomRow = 0;
    double hz = 0;
};

// What the waterfall shows: the picture of the grid rows (bottom up, see
// waterfallLineOf), which of them is on top, and the marks.
struct WaterfallPicture {
    QImage image;
    int32_t topRow = -1;  // -1: nothing to show yet
    WaterfallBand band;
    int32_t decodeFreq = 2000;
    double finderHalfWidthHz = 400;
    std::vector<WaterfallPingMark> pings;
};

// The waterfall on the screen: a frequency ruler with the finder's band and
// the decode frequency, the rows below it, newest on top. A left click
// chooses a frequency.
class WaterfallWidget : public QWidget {
    Q_OBJECT

public:
    static constexpr int rulerHeight = 16;

    WaterfallWidget(const WaterfallPicture& picture, QWidget* parent);
    int rowsShown() const { return std::max(0, height() - rulerHeight); }

signals:
    void frequencyClicked(double hz);
    void hovered(double hz);  // below 0 when the mouse left
    void resized();

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void leaveEvent(QEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void paintRuler(class QPainter& p);
    void paintMarks(class QPainter& p);
    const WaterfallPicture& picture_;
};
