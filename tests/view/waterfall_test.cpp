// The waterfall's rows and colours on signals an operator meets: a steady
// carrier, a short weak ping in receiver noise; the level meter's readings
// and hints; where the designed controls go in a larger window.
#include "meteor_sim.h"
#include "view/level_meter.h"
#include "view/waterfall_render.h"
#include "view/waterfall_rows.h"
#include "view/window_stretch.h"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>
#include <random>

namespace {

// 60 s at this rate is 1323000 samples, the buffer length used by the window tests.
constexpr int32_t rate = 22050;
constexpr int32_t rowsShown = 400;  // the waterfall's height at the window's designed size

// Gaussian noise from a seeded mt19937, rounded and clamped to the int8 range. A given seed gives
// the same samples on a given standard library, so thresholds stay reproducible.
std::vector<int8_t> noise(size_t n, double sigma, uint32_t seed) {
    std::mt19937 random(seed);
    std::normal_distribution<double> gauss(0, sigma);
    std::vector<int8_t> s(n);
    for (int8_t& v : s) v = static_cast<int8_t>(std::clamp(std::lround(gauss(random)), -128L, 127L));
    return s;
}

// dB above the row's floor, at the bin nearest `hz`.
float aboveFloor(const WaterfallRows& rows, int32_t row, double hz) {
    // Bin index = round(hz / binHz). The result is that bin's level minus the row's floor.
    return rows.row(row)[static_cast<size_t>(std::lround(hz / rows.binHz()))] - rows.floorDb(row);
}

// The loudest bin of a row within the band the floor is measured in.
double loudestHz(const WaterfallRows& rows, int32_t row) {
    const std::span<const float> db = rows.row(row);
    size_t best = 0;
    // Only bins from floorLowHz up to below floorHighHz are scanned, but best starts at bin 0,
    // which is compared too.
    for (size_t k = static_cast<size_t>(floorLowHz / rows.binHz()); k < floorHighHz / rows.binHz(); ++k)
        if (db[k] > db[best]) best = k;
    return static_cast<double>(best) * rows.binHz();
}

// Sum of the three channels, 0 to 765.
int brightness(QRgb c) { return qRed(c) + qGreen(c) + qBlue(c); }

}  // namespace

TEST(WaterfallGrid, RowsCoverTheBufferInEqualStretches) {
    struct Case {
        int32_t length, shown, perRow, rows;
    };
    // The cases show samplesPerRow = ceil(length / shown), at least 1, and rows = ceil(length /
    // samplesPerRow). For 1323000 over 400 that is 3308 per row and 400 rows. 100 samples give 100
    // rows of 1, and 0 samples give 0 rows.
    for (const Case& c : {Case{60 * rate, 400, 3308, 400}, Case{1000, 3, 334, 3}, Case{100, 400, 1, 100},
                          Case{0, 400, 1, 0}, Case{5 * rate, 401, 275, 401}}) {
        const WaterfallGrid g = waterfallGrid(c.length, c.shown);
        EXPECT_EQ(g.samplesPerRow, c.perRow) << c.length << "/" << c.shown;
        EXPECT_EQ(g.rows, c.rows) << c.length << "/" << c.shown;
        EXPECT_LE(g.rows, std::max(c.shown, 0));
        if (g.rows > 0) {
            // The last sample must fall in the last row, so no sample is left unplotted.
            EXPECT_EQ(g.rowOf(c.length - 1), g.rows - 1);
        }
    }
}

TEST(Waterfall, ASteadyCarrierIsALineThroughEveryRow) {
    // 30 s of noise with sigma 10, plus a 1000 Hz sine of amplitude 20, clamped to int8.
    std::vector<int8_t> s = noise(30 * rate, 10, 3);
    for (size_t i = 0; i < s.size(); ++i)
        s[i] = static_cast<int8_t>(std::clamp(s[i] + std::lround(20 * std::sin(2 * std::numbers::pi * 1000.0 * i / rate)),
                                              -128L, 127L));
    WaterfallRows rows;
    rows.reset(rate, static_cast<int32_t>(s.size()), rowsShown);
    rows.compute(s, false, 0, rows.grid().rows);
    const double range = waterfallRangeDb(50);
    for (int32_t r = 0; r < rows.grid().rows; ++r) {
        // The peak must lie within one bin of 1000 Hz in every row, and at contrast 50 its colour
        // must be bright, above 400.
        EXPECT_NEAR(loudestHz(rows, r), 1000, rows.binHz()) << r;
        EXPECT_GT(brightness(waterfallColour(aboveFloor(rows, r, 1000), range)), 400) << r;
    }
}

// A ping of +6 dB over the noise in 2500 Hz that lasts 100 ms (the decay's
// time constant 144 ms takes 6 dB in 100 ms), in a minute of noise, shows
// brighter than anything the noise draws in any other row.
TEST(Waterfall, AShortWeakPingStandsOutAtTheDefaultContrast) {
    MeteorSimOptions o;
    o.rate = rate;
    o.seconds = 60;
    o.text = "QZ3RTW QZ7XK <";
    o.pings = 1;
    o.snrMin = o.snrMax = 6;
    o.decayMinMs = o.decayMaxMs = 144;
    o.offsetHz = 0;
    o.tone = 1500;
    o.seed = 11;
    std::vector<SimulatedPing> truth;
    const std::vector<int8_t> s = simulate(o, &truth);
    ASSERT_EQ(truth.size(), 1u);
    const SimulatedPing& p = truth[0];
    // The simulated ping must last about 100 ms, give or take 20 ms, for the comparison to test a
    // short ping.
    EXPECT_NEAR(static_cast<double>(p.end - p.start) / rate, 0.1, 0.02);

    WaterfallRows rows;
    rows.reset(rate, static_cast<int32_t>(s.size()), rowsShown);
    rows.compute(s, true, 0, rows.grid().rows);
    const WaterfallGrid& g = rows.grid();
    const int32_t first = g.rowOf(static_cast<int32_t>(p.start));
    const int32_t last = g.rowOf(static_cast<int32_t>(p.end));
    float ping = -1000;
    for (int32_t r = first; r <= last; ++r) ping = std::max(ping, aboveFloor(rows, r, p.toneHz));
    float loudestNoise = -1000;
    for (int32_t r = 0; r < g.rows; ++r) {
        // The rows next to the ping's span are skipped, because a row boundary can split ping
        // energy into them.
        if (r >= first - 1 && r <= last + 1) continue;
        for (double hz = floorLowHz; hz < floorHighHz; hz += rows.binHz())
            loudestNoise = std::max(loudestNoise, aboveFloor(rows, r, hz));
    }
    EXPECT_GT(ping, loudestNoise + 3) << "ping " << ping << " dB, noise up to " << loudestNoise << " dB";
    const double range = waterfallRangeDb(50);
    EXPECT_GT(brightness(waterfallColour(ping, range)), brightness(waterfallColour(loudestNoise, range)) + 100);
}

TEST(Waterfall, RowsOfSilenceAreBlackAndTheBandMapsColumnsToFrequencies) {
    WaterfallRows rows;
    // One second of silence in 10 rows.
    const std::vector<int8_t> silence(rate, 0);
    rows.reset(rate, rate, 10);
    rows.compute(silence, false, 0, 10);
    QImage image(300, 10, QImage::Format_RGB32);
    // Silence must draw black across all 300 columns.
    drawWaterfallLine(image, 0, rows, 0, waterfallBand(false, 2000), waterfallRangeDb(50));
    for (int x = 0; x < image.width(); ++x) EXPECT_EQ(image.pixel(x, 0) & 0xffffff, 0u) << x;

    const WaterfallBand full = waterfallBand(false, 1234);
    EXPECT_LE(full.lowHz, 300);
    EXPECT_GE(full.highHz, 3000);
    const WaterfallBand zoomed = waterfallBand(true, 1234);
    // The zoomed band is the tone ± 500 Hz: 1234 gives 734–1734.
    EXPECT_EQ(zoomed.lowHz, 734);
    EXPECT_EQ(zoomed.highHz, 1734);
    // Column to frequency and back must return the same column across the 322 columns.
    for (int x : {0, 17, 160, 321})
        EXPECT_EQ(waterfallColumn(full, 322, waterfallFrequency(full, 322, x)), x) << x;
}

TEST(LevelMeter, ReadsPeakAndAverageInDbfsAndSeesClipping) {
    struct Case {
        const char* what;
        std::vector<int8_t> samples;
        double peak, average;
        bool clipped;
    };
    std::vector<int8_t> sine(2205);
    for (size_t i = 0; i < sine.size(); ++i)
        sine[i] = static_cast<int8_t>(std::lround(64 * std::sin(2 * std::numbers::pi * 1000.0 * i / rate)));
    // 0 dBFS is 128 steps. Amplitude 64 peaks at 20·log10(64/128) ≈ −6 dB, and its average, a
    // sine's RMS, is 3 dB lower, ≈ −9. ±1 reads 20·log10(1/128) ≈ −42.1. Silence reads the meter's
    // floor.
    const std::vector<Case> cases = {
        {"silence", std::vector<int8_t>(100, 0), meterFloorDbfs, meterFloorDbfs, false},
        {"half-scale sine", sine, -6.0, -9.0, false},
        {"square at the limits", {-128, 127, -128, 127}, 0.0, 0.0, true},
        {"one step", {1, -1, 1, -1}, -42.1, -42.1, false},
    };
    for (const Case& c : cases) {
        const LevelReading r = measureLevel(c.samples);
        EXPECT_NEAR(r.peakDbfs, c.peak, 0.15) << c.what;
        EXPECT_NEAR(r.averageDbfs, c.average, 0.15) << c.what;
        EXPECT_EQ(r.clipped, c.clipped) << c.what;
    }
    // Two stretches together read as one.
    LevelSum sum;
    // Clipping and peak carry across stretches: a −128 in the second stretch reads 0 dBFS and
    // clipped for the sum.
    sum.add(std::vector<int8_t>(50, 0));
    sum.add(std::vector<int8_t>{-128, 0});
    EXPECT_TRUE(sum.reading().clipped);
    EXPECT_NEAR(sum.reading().peakDbfs, 0, 1e-9);
}

TEST(LevelMeter, HintsAtNoiseTooCoarseOrClipping) {
    struct Case {
        const char* what;
        std::vector<int8_t> second;
        LevelHint hint;
    };
    // A single sample at 127 in otherwise moderate noise is enough for the Clipping hint.
    std::vector<int8_t> loudPing = noise(rate, 6, 2);
    loudPing[500] = 127;
    const std::vector<Case> cases = {
        {"noise of about one step", noise(rate, 0.6, 1), LevelHint::TooLow},
        {"silence", std::vector<int8_t>(rate, 0), LevelHint::TooLow},
        {"noise of 6 steps", noise(rate, 6, 2), LevelHint::None},
        {"a sample at the limit", loudPing, LevelHint::Clipping},
    };
    for (const Case& c : cases) {
        // Each case gets a fresh watch fed one second of samples.
        LevelWatch watch(rate);
        watch.add(c.second);
        EXPECT_EQ(watch.hint(), c.hint) << c.what << ", " << watch.steps() << " steps";
    }
    LevelWatch watch(rate);
    watch.add(noise(rate, 0.6, 1));
    EXPECT_NE(levelHintText(watch.hint(), watch.steps()).find("Turn RecVol"), std::string::npos);
    // restart clears the watch, so its hint returns to None.
    watch.restart();
    EXPECT_EQ(watch.hint(), LevelHint::None);
}

TEST(WindowStretch, TheWaveViewTakesTheRoomAndTheRestMoves) {
    const WindowStretch none{};
    // more widens the window by 100 and heightens it by 50. none leaves every rect and point as
    // designed.
    const WindowStretch more{100, 50};
    struct Case {
        QRect designed;
        StretchKind kind;
        QRect stretched;
    };
    // The wave view grows both ways. Controls beside it move right and grow down, and those below
    // it move down and grow across. Fixed controls move down 50 only when they lie below the
    // view's foot at y 213; Record and Zoom off, beside the view's rows, stay put.
    for (const Case& c : {
             Case{{170, 40, 445, 173}, StretchKind::Both, {170, 40, 545, 223}},    // the wave view
             Case{{618, 39, 12, 192}, StretchKind::Down, {718, 39, 12, 242}},      // the zoom bar beside it
             Case{{348, 216, 268, 14}, StretchKind::Across, {348, 266, 368, 14}},  // the view scroll bar below
             Case{{563, 333, 45, 76}, StretchKind::Fixed, {563, 383, 45, 76}},     // Send Stop
             Case{{0, 41, 53, 23}, StretchKind::Fixed, {0, 41, 53, 23}},           // Record
             Case{{0, 182, 54, 16}, StretchKind::Fixed, {0, 182, 54, 16}},         // Zoom off
             Case{{1, 198, 70, 13}, StretchKind::Fixed, {1, 248, 70, 13}},         // "Copy to buffer:"
             Case{{0, 212, 15, 16}, StretchKind::Fixed, {0, 262, 15, 16}},         // with its buttons
         }) {
        EXPECT_EQ(stretchedRect(c.designed, none, c.kind), c.designed);
        EXPECT_EQ(stretchedRect(c.designed, more, c.kind), c.stretched);
    }
    for (const QPoint p : {QPoint(300, 100), QPoint(10, 300), QPoint(620, 30), QPoint(170, 40)})
        EXPECT_EQ(designedPoint(p, none), p);
    // Points map back to the designed layout. Right of the view shifts left by 100, and below it
    // shifts up by 50. Inside the view the point is scaled: 272 × 445 / 545 ≈ 222 and 111 × 173 /
    // 223 ≈ 86.
    EXPECT_EQ(designedPoint({715, 40 + 223}, more), QPoint(615, 213)) << "right of the view, at its foot";
    EXPECT_EQ(designedPoint({100, 150}, more), QPoint(100, 150)) << "left of the view";
    EXPECT_EQ(designedPoint({100, 300}, more), QPoint(100, 250)) << "left of the view, below the gap";
    EXPECT_EQ(designedPoint({170 + 545 / 2, 40 + 223 / 2}, more), QPoint(170 + 222, 40 + 86)) << "its middle";
    EXPECT_EQ(designedPoint({563, 383}, more), QPoint(563, 333)) << "below it";
}
