/*
 * Checks envelopeColumns, which gives each view column the lowest and highest sample value it
 * covers. It is tested against a steady tone whose sparse dots would alias, against
 * envelopeColumnsPlain over many buffer shapes and column ranges, on where single planted samples
 * land, on which columns get written, and on empty or short buffers.
 */
#include "view/wave_envelope.h"
#include "view/wave_geometry.h"

#include <gtest/gtest.h>

#include <cmath>
#include <random>

namespace {

// Fills the samples from a Mersenne Twister seeded with 3 unless the caller picks another seed, so
// every run sees the same data.
SampleBuffer buffer(int32_t length, int32_t zoom, int32_t viewStart, uint32_t seed = 3) {
    SampleBuffer b;
    b.length = length;
    b.data = std::make_unique<int8_t[]>(static_cast<size_t>(length));
    std::mt19937 random(seed);
    std::uniform_int_distribution<int> sample(-128, 127);
    for (int32_t i = 0; i < length; ++i) b.data[i] = static_cast<int8_t>(sample(random));
    b.zoom = zoom;
    b.viewStart = viewStart;
    return b;
}

}  // namespace

TEST(EnvelopeColumns, SteadyToneIsABandWhereTheDotsAlias) {
    // 2004.5 Hz at 22050 Hz over a minute: the dots, one every 132 samples,
    // land on the same phase of the tone and draw a flat line.
    SampleBuffer b;
    b.length = 22050 * 60;
    b.data = std::make_unique<int8_t[]>(static_cast<size_t>(b.length));
    for (int32_t i = 0; i < b.length; ++i)
        b.data[i] = static_cast<int8_t>(std::lround(100 * std::sin(2 * M_PI * 2004.5 * i / 22050)));
    b.viewStart = 0;
    ColumnExtents e;
    // Each column must reach at least -95 and 95 of the amplitude-100 tone, although the dots of
    // one column would show a single phase.
    envelopeColumns(b, 0, viewWidth, e);
    for (int c = 0; c < viewWidth; ++c) {
        EXPECT_LE(e[static_cast<size_t>(c)].low, -95) << c;
        EXPECT_GE(e[static_cast<size_t>(c)].high, 95) << c;
    }
    // What the dots of one column span.
    const int32_t step = dotStep(b, 10000);
    const int32_t across = span(b);
    int low = 127, high = -128;
    for (int32_t s = 0; s < across; s += step) {
        if (dotColumn(s, dotScale(across)) != 200) continue;
        low = std::min<int>(low, b.data[s]);
        high = std::max<int>(high, b.data[s]);
    }
    EXPECT_LT(high - low, 10) << "the fixture no longer shows the aliasing";
}

TEST(EnvelopeColumns, FastWayGivesThePlainRuleColumnForColumn) {
    struct Case {
        int32_t length, zoom, viewStart;
        int first, end;
    };
    for (const Case c : std::initializer_list<Case>{
             {1323000, 1, 0, 0, viewWidth},
             {2646000, 7, 1000003, 0, viewWidth},
             {2646000, 200, 2646000 - 13230, 0, viewWidth},
             {1000, 1, 0, 0, viewWidth},        // fewer samples than columns: gaps
             {100000, 200, 99500, 0, viewWidth},
             {240000, 3, 200000, 0, viewWidth},  // the view runs past the end
             {240000, 1, 1, 0, viewWidth},       // one past the last full view
             {1323000, 5, 44100, 120, 133},      // the columns a recording tick redraws
             {1323000, 1, 0, 444, 445},
             {1323000, 1, 0, -5, 3},
             {1323000, 1, 0, 440, 460},
         }) {
        const SampleBuffer b = buffer(c.length, c.zoom, c.viewStart);
        ColumnExtents fast, plain;
        // Both outputs start from the same {5, 6} filler, so any column one function leaves alone
        // must be left alone by the other too. This includes the range with a negative first
        // column.
        fast.fill({5, 6});
        plain.fill({5, 6});
        envelopeColumns(b, c.first, c.end, fast);
        envelopeColumnsPlain(b, c.first, c.end, plain);
        EXPECT_EQ(fast, plain) << c.length << " " << c.zoom << " " << c.viewStart << " " << c.first;
    }
}

TEST(EnvelopeColumns, EachSampleInTheColumnOfItsDot) {
    SampleBuffer b = buffer(100000, 4, 30000);
    // Silence everywhere, so only the planted pair can move any column away from 0.
    for (int32_t i = 0; i < b.length; ++i) b.data[i] = 0;
    const float k = dotScale(span(b));
    for (const int32_t s : {30000, 30056, 41234, 54998}) {
        b.data[s] = 90;
        b.data[s + 1] = -70;
        ColumnExtents e;
        envelopeColumns(b, 0, viewWidth, e);
        // The expected columns come from the same dotColumn mapping, taken relative to viewStart.
        // So 90 may appear only as the high of its column and -70 only as the low of its own.
        const int high = dotColumn(s - b.viewStart, k), low = dotColumn(s + 1 - b.viewStart, k);
        for (int c = 0; c < viewWidth; ++c) {
            EXPECT_EQ(e[static_cast<size_t>(c)].high, c == high ? 90 : 0) << s << " " << c;
            EXPECT_EQ(e[static_cast<size_t>(c)].low, c == low ? -70 : 0) << s << " " << c;
        }
        // Clears the pair so the next position starts from silence again.
        b.data[s] = b.data[s + 1] = 0;
    }
}

TEST(EnvelopeColumns, OnlyTheColumnsAskedForAreWritten) {
    const SampleBuffer b = buffer(441000, 1, 0);
    ColumnExtents e;
    e.fill({7, 7});
    // The {7, 7} filler marks the columns the call must not touch; only 100..109 may change.
    envelopeColumns(b, 100, 110, e);
    for (int c = 0; c < viewWidth; ++c) {
        const bool asked = c >= 100 && c < 110;
        EXPECT_EQ(e[static_cast<size_t>(c)] == ColumnExtent({7, 7}), !asked) << c;
    }
}

TEST(EnvelopeColumns, EmptyBufferAndTinyViewGiveEmptyColumns) {
    SampleBuffer none;
    ColumnExtents e;
    // The {1, 2} filler shows that an empty buffer resets each column to empty rather than leaving
    // it as it was.
    e.fill({1, 2});
    envelopeColumns(none, 0, viewWidth, e);
    for (const ColumnExtent& c : e) EXPECT_TRUE(c.empty());

    const SampleBuffer tiny = buffer(100, 1, 0);
    // With 100 samples at zoom 1 there are fewer samples than columns, so exactly 100 columns get
    // a value and the rest stay empty.
    envelopeColumns(tiny, 0, viewWidth, e);
    int filled = 0;
    for (const ColumnExtent& c : e) filled += c.empty() ? 0 : 1;
    EXPECT_EQ(filled, 100);
}
