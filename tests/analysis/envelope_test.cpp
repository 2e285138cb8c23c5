#include "analysis/envelope.h"

#include <gtest/gtest.h>
#include <algorithm>
#include <random>
#include <set>
#include <vector>

namespace {

// Records what the progress trace would draw.
struct RecordedTrace : ProgressTrace {
    int lines = 0;
    std::vector<int32_t> dots;
    void line() override { ++lines; }
    void dot(int32_t x) override { dots.push_back(x); }
};

ToneEnvelope withSpare(std::vector<uint32_t> v) {
    v.push_back(0);
    return v;
}

}  // namespace

TEST(Envelope, PeakHoldLooksTwoAheadAtTheOldValues) {
    ToneEnvelope e = withSpare({1, 5, 2, 0, 0, 9, 0});
    peakHold(e, 7, nullptr);
    EXPECT_EQ(e, withSpare({5, 5, 2, 9, 0, 9, 0}));  // the last three stay
}

TEST(Envelope, ShortRangesStayInsideTheEnvelope) {
    for (int64_t total : {0, 1, 2, 3}) {
        ToneEnvelope e = withSpare(std::vector<uint32_t>(static_cast<size_t>(total), 7));
        e.back() = 99;  // the spare value must not be read into the range
        ToneEnvelope before = e;
        peakHold(e, total, nullptr);
        EXPECT_EQ(e, before) << total;
    }
    for (int64_t total : {0, 1, 2, 3, 4}) {
        ToneEnvelope e = withSpare(std::vector<uint32_t>(static_cast<size_t>(total), 8));
        e.back() = 99;
        if (total > 0) e[0] = 400;
        ToneEnvelope before = e;
        smoothEnvelope(e, total, nullptr);
        EXPECT_EQ(e, before) << total;
    }
}

TEST(Envelope, SmoothingRunsFourPassesOfTheMeanOfFour) {
    ToneEnvelope e = withSpare({400, 0, 0, 0, 0, 0, 0, 0});
    smoothEnvelope(e, 8, nullptr);
    // pass 1: 100 0 0 0; pass 2: 25; pass 3: 6; pass 4: 1
    EXPECT_EQ(e[0], 1u);
    EXPECT_EQ(e[4], 0u);
}

TEST(Envelope, SegmentsAreScaledToTheirOwnMaximum) {
    // Segments of 4: [0..4] then the next starts at 5 with m = e[5].
    ToneEnvelope e = withSpare({10, 20, 40, 30, 5, 50, 25, 0, 0, 0});
    normaliseSegments(e, 10, 4);
    EXPECT_EQ(e, withSpare({25000, 50000, 100000, 75000, 12500, 100000, 50000, 0, 0, 0}));
}

TEST(Envelope, SilentSegmentRunsOnToTheNextBoundary) {
    ToneEnvelope e = withSpare({0, 0, 0, 0, 0, 3, 6, 0, 1});
    normaliseSegments(e, 9, 4);
    // [0..4] has no maximum; it goes on to p = 8 and is scaled there as one.
    EXPECT_EQ(e, withSpare({0, 0, 0, 0, 0, 50000, 100000, 0, 16666}));
}

TEST(Envelope, ScalingUsesSinglePrecision) {
    ToneEnvelope e = withSpare({3, 1});
    normaliseWhole(e, 2);
    // 100000 / 3 in single precision is 33333.332; 3 x that rounds to 100000.
    EXPECT_EQ(e[0], 100000u);
    EXPECT_EQ(e[1], 33333u);
}

TEST(Envelope, ProgressDotsMoveOnlyWhenTheirColumnChanges) {
    RecordedTrace trace;
    ToneEnvelope e(1000, 0);
    smoothEnvelope(e, 999, &trace);
    EXPECT_EQ(trace.lines, 4);
    // 995 of 999 steps per pass reach column 170 + 442: each column once.
    EXPECT_EQ(trace.dots.size(), 4u * 443u);
    EXPECT_EQ(trace.dots.front(), 170);
    EXPECT_EQ(trace.dots[442], 612);
    EXPECT_EQ(trace.dots[443], 170);  // the next pass starts again
}

namespace {

// Segment normalisation step by step as its rule reads.
void segmentsAsWritten(ToneEnvelope& e, int64_t total, int64_t segment) {
    uint32_t m = e[0];
    int64_t n = 0;
    for (int64_t p = 1; p < total; ++p) {
        if (e[p] > m) m = e[p];
        if ((p % segment == 0 || p == total - 1) && m != 0) {
            const float factor = 100000.0f / static_cast<float>(m);
            for (int64_t q = n; q <= p; ++q) e[q] = static_cast<uint32_t>(static_cast<float>(e[q]) * factor);
            if (p != total - 1) {
                p = p + 1;
                n = p;
                m = e[p];
            }
        }
    }
}

}  // namespace

TEST(Envelope, SegmentsMatchTheRuleOnRandomEnvelopes) {
    std::mt19937 random(3);
    for (int round = 0; round < 200; ++round) {
        const int64_t total = std::uniform_int_distribution<int64_t>(0, 400)(random);
        const int64_t segment = std::uniform_int_distribution<int64_t>(1, 60)(random);
        // Runs of silence make segments without a maximum.
        ToneEnvelope e(static_cast<size_t>(total + 1), 0);
        for (auto& v : e) v = random() % 3 == 0 ? 0 : static_cast<uint32_t>(random() % 100001);
        const size_t quiet = random() % e.size();
        std::fill(e.begin() + quiet, e.begin() + std::min(e.size(), quiet + random() % 150), 0u);
        ToneEnvelope expected = e;
        segmentsAsWritten(expected, total, segment);
        normaliseSegments(e, total, segment);
        ASSERT_EQ(e, expected) << total << " " << segment;
    }
}

TEST(Envelope, SharedFillGivesEveryPositionItsOwnPower) {
    // Long enough for the fill to be shared between threads.
    std::mt19937 random(5);
    std::vector<int8_t> samples(9000);
    for (auto& s : samples) s = static_cast<int8_t>(random() % 256);
    const ToneDetector d = makeToneDetector(44100, 50, 2000);
    const AnalysisRange range{{6000, 9000}, {0, 2500}};
    ToneEnvelope e(static_cast<size_t>(range.total() + 1), 0);
    RecordedTrace trace;
    fillEnvelope(e, d, samples, range, &trace);
    size_t at = 0;
    for (const SampleSpan& span : {range.first, range.second}) {
        for (int64_t i = span.start; i < span.end; ++i) {
            const int64_t p = std::clamp<int64_t>(tonePower(d, samples, i), 0, 100000);
            ASSERT_EQ(e[at++], static_cast<uint32_t>(p)) << i;
        }
    }
    EXPECT_EQ(e.back(), 0u);
    EXPECT_EQ(trace.lines, 2);
    std::set<int32_t> columns(trace.dots.begin(), trace.dots.end());
    EXPECT_EQ(columns.size(), 445u);
}
