/*
 * Maps frequencies to pixel columns of a band, and dB above a row's noise floor to colours of a
 * fixed palette that is built once on first use. It also draws one picture line from a waterfall
 * row: each column's centre frequency is interpolated between the two neighbouring bins and
 * coloured relative to that row's floor.
 */
#include "view/waterfall_render.h"

#include <algorithm>
#include <array>
#include <cmath>

namespace {

// Black through blue, cyan, yellow and red to white.
std::array<QRgb, 256> makePalette() {
    struct Stop {
        double at;
        int r, g, b;
    };
    static constexpr Stop stops[] = {{0.00, 0, 0, 0},       {0.18, 0, 0, 110},   {0.40, 0, 110, 230},
                                     {0.60, 0, 230, 230},   {0.75, 240, 240, 0}, {0.90, 255, 60, 0},
                                     {1.00, 255, 255, 255}};
    std::array<QRgb, 256> palette{};
    for (int i = 0; i < 256; ++i) {
        const double v = i / 255.0;
        size_t s = 0;
        while (s + 2 < std::size(stops) && v > stops[s + 1].at) ++s;
        const Stop& a = stops[s];
        const Stop& b = stops[s + 1];
        const double t = std::clamp((v - a.at) / (b.at - a.at), 0.0, 1.0);
        const auto mix = [t](int x, int y) { return static_cast<int>(std::lround(x + (y - x) * t)); };
        palette[static_cast<size_t>(i)] = qRgb(mix(a.r, b.r), mix(a.g, b.g), mix(a.b, b.b));
    }
    return palette;
}

const std::array<QRgb, 256>& palette() {
    static const std::array<QRgb, 256> p = makePalette();
    return p;
}

// Where black begins below the floor: the noise itself stays visible.
constexpr double belowFloorDb = 6.0;

}  // namespace

WaterfallBand waterfallBand(bool zoomed, int32_t decodeFreq) {
    if (!zoomed) return {};
    // Zoomed, a decode frequency of 1500 Hz gives 1000..2000 Hz.
    return {decodeFreq - zoomHalfWidthHz, decodeFreq + zoomHalfWidthHz};
}

int waterfallColumn(const WaterfallBand& band, int width, double hz) {
    return static_cast<int>(std::floor((hz - band.lowHz) / (band.highHz - band.lowHz) * width));
}

double waterfallFrequency(const WaterfallBand& band, int width, int column) {
    // The + 0.5 takes the column's middle; std::max keeps a zero width from dividing by zero.
    return band.lowHz + (column + 0.5) * (band.highHz - band.lowHz) / std::max(width, 1);
}

// Contrast 0 gives 60 dB, 50 gives 36 dB and 100 gives 12 dB; values outside 0..100 are clamped.
double waterfallRangeDb(int32_t contrast) { return 60.0 - 0.48 * std::clamp(contrast, 0, 100); }

QRgb waterfallColour(float dbAboveFloor, double rangeDb) {
    // v is 0 at belowFloorDb under the floor and 1 at rangeDb above it; 6 dB above the floor with
    // a 36 dB range gives 12/42 ≈ 0.286, palette index 72.
    const double v = (dbAboveFloor + belowFloorDb) / (rangeDb + belowFloorDb);
    return palette()[static_cast<size_t>(std::clamp(static_cast<int>(v * 255.0), 0, 255))];
}

// Between bin centres the dB are interpolated, so a zoomed band shows no
// stairs of bin width.
void drawWaterfallLine(QImage& image, int line, const WaterfallRows& rows, int32_t row, const WaterfallBand& band,
                       double rangeDb) {
    auto* pixels = reinterpret_cast<QRgb*>(image.scanLine(line));
    const int width = image.width();
    const std::span<const float> db = rows.row(row);
    const float floor = rows.floorDb(row);
    // A row of silence (a buffer not yet recorded into) stays black.
    if (floor <= silenceDb + 1) {
        std::fill(pixels, pixels + width, qRgb(0, 0, 0));
        return;
    }
    const double binHz = rows.binHz();
    const auto last = static_cast<double>(db.size()) - 1;
    for (int x = 0; x < width; ++x) {
        const double at = waterfallFrequency(band, width, x) / binHz;
        if (at < 0 || at > last || db.empty()) {
            pixels[x] = qRgb(0, 0, 0);
            continue;
        }
        const auto k = static_cast<size_t>(at);
        const double t = at - static_cast<double>(k);
        // The last bin has no right neighbour and is used as it is.
        const float v = k + 1 < db.size() ? static_cast<float>(db[k] * (1 - t) + db[k + 1] * t) : db[k];
        pixels[x] = waterfallColour(v - floor, rangeDb);
    }
}
