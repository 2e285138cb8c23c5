#pragma once

#include "view/waterfall_rows.h"

#include <QImage>
#include <cstdint>

// Drawing of the waterfall's rows into a picture: frequency across, one
// picture line a grid row. Qt Gui only; nothing here touches a widget.

// The frequencies across the waterfall: 200..3200 Hz, or 1000 Hz round
// the decode frequency when zoomed.
struct WaterfallBand {
    double lowHz = 200;
    double highHz = 3200;
    bool operator==(const WaterfallBand&) const = default;
};
inline constexpr double zoomHalfWidthHz = 500;
WaterfallBand waterfallBand(bool zoomed, int32_t decodeFreq);

// Pixel column of a frequency (may lie outside 0..width-1) and the
// frequency at the middle of a column.
int waterfallColumn(const WaterfallBand& band, int width, double hz);
double waterfallFrequency(const WaterfallBand& band, int width, int column);

// How bright a row's bin is drawn: `contrast` 0..100 narrows the range of
// dB above the row's noise floor that runs from black to white; 50 (the
// default) spans 36 dB, so the noise is a dark blue and a ping of +6 dB
// over 2500 Hz stands out yellow to red.
double waterfallRangeDb(int32_t contrast);
QRgb waterfallColour(float dbAboveFloor, double rangeDb);

// Picture line `line` of `image` from grid row `row` of `rows`.
void drawWaterfallLine(QImage& image, int line, const WaterfallRows& rows, int32_t row, const WaterfallBand& band,
                       double rangeDb);

// The picture keeps the grid rows bottom up, so that the newest row on top
// and the older ones below it are two plain stretches of lines: line of
// grid row r is rows - 1 - r.
inline int waterfallLineOf(int32_t rows, int32_t row) { return rows - 1 - row; }
