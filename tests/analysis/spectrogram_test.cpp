/*
 * Checks the spectrogram analysis on small hand-built SampleBuffers. It covers the spans
 * analysisRange picks from block, view and zoom, the start spectrumStart titles, the fixed
 * geometry helpers, and whether a keyed tone lights the expected band. It also checks that
 * powersFrom wraps positions round the buffer end, and that an allocation that cannot be had gives
 * no spectrogram.
 */
#include "analysis/spectrogram.h"
#include "analysis/analysis_range.h"
#include "support/test_signals.h"

#include <gtest/gtest.h>
#include <sys/resource.h>
#include <cstdio>
#include <cstdlib>

namespace {

// Zero-valued samples only; block, view, zoom and pick keep their defaults, so each test sets just
// what it needs.
SampleBuffer bufferOf(int32_t length) {
    SampleBuffer b;
    fillBuffer(b, std::vector<int8_t>(static_cast<size_t>(length), 0));
    return b;
}

}  // namespace

// Worked case: at length 1000 and zoom 2, a view starting at 200 covers 200..700, so the block
// 400..900 is cut to 400..700. A wrapped block 900..100 at zoom 1 splits into 900..1000 and
// 0..100, and every unwrapped case leaves the second span empty.
TEST(AnalysisRange, BlockViewAndZoomCases) {
    struct Case {
        int32_t start, end, zoom, view;
        SampleSpan first, second;
    };
    // Length 1000: zoom 2 shows 500 samples.
    for (const Case& c : std::initializer_list<Case>{
             {100, 300, 1, 0, {100, 300}, {}},
             {100, 300, 2, 200, {200, 300}, {}},  // start before the view: cut at its start
             {400, 900, 2, 200, {400, 700}, {}},  // end past the view: cut at its end
             {800, 900, 2, 100, {100, 600}, {}},  // block outside the view: zoomed view instead
             {800, 900, 1, 0, {800, 900}, {}},
             {900, 100, 1, 0, {900, 1000}, {0, 100}},  // wrapping block
             {900, 100, 2, 500, {900, 1000}, {}},      // its end is not after the view start
             {0, 0, 1, 0, {}, {}},                     // nothing to analyse
             {0, 0, 4, 100, {100, 350}, {}},
             {500, 800, 2, 0, {500, 500}, {}},  // starts on the view's end: inside, yet nothing to analyse
         }) {
        SampleBuffer b = bufferOf(1000);
        b.blockStart = c.start;
        b.blockEnd = c.end;
        b.zoom = c.zoom;
        b.viewStart = c.view;
        const AnalysisRange r = analysisRange(b);
        EXPECT_EQ(r.first.start, c.first.start) << c.start << "-" << c.end;
        EXPECT_EQ(r.first.end, c.first.end) << c.start << "-" << c.end;
        EXPECT_EQ(r.second.start, c.second.start) << c.start << "-" << c.end;
        EXPECT_EQ(r.second.end, c.second.end) << c.start << "-" << c.end;
    }
}

// A pick position above 1 wins, then the block, then the view start. The title pads the position
// to six digits, so 50000 shows as 050000 and 2 as 000002.
TEST(SpectrumStart, PickThenBlockThenView) {
    SampleBuffer b = bufferOf(100000);
    b.viewStart = 10;
    b.blockStart = 50000;
    b.blockEnd = 60000;
    b.pickPos = 1;  // 0 and 1 are no pick
    EXPECT_EQ(spectrumStart(b).title, "Spectrum at block (050000)");
    b.zoom = 10;  // the block now starts after the view's end: still the block
    EXPECT_EQ(spectrumStart(b).title, "Spectrum at block (050000)");
    b.pickPos = 2;
    EXPECT_EQ(spectrumStart(b).title, "Spectrum at pick (000002)");
    b.pickPos = 0;
    // With the block now starting at 5, before the view start of 10, the title falls back to the
    // view and the returned position is the view start.
    b.blockStart = 5;
    EXPECT_EQ(spectrumStart(b).title, "Spectrum at view (000010)");
    EXPECT_EQ(spectrumStart(b).position, 10);
}

TEST(Spectrogram, LengthAndGeometry) {
    EXPECT_EQ(spectrumLength(22050, 2000), 1322);
    EXPECT_EQ(bandRow(0), 2);
    EXPECT_EQ(bandRow(1), 6);
    EXPECT_EQ(bandRow(24), 105);
    EXPECT_EQ(timeGridColumn(1), 20);
    EXPECT_EQ(spectrumColumn(1321, 1322), 364);
    EXPECT_EQ(shadeOf(0, 1), 0);
    EXPECT_EQ(shadeOf(7, 32), 7);
    EXPECT_EQ(shadeOf(100, 101), 15);  // capped
}

TEST(Spectrogram, KeyedToneLightsItsBand) {
    SampleBuffer b;
    fillBuffer(b, keyedSamples({22050, 2000, 2100, 100, 0}, "TTTT", 0, 3000));
    const std::optional<Spectrogram> computed = computeSpectrogram(b, 22050, 2000);
    ASSERT_TRUE(computed);
    const Spectrogram& s = *computed;
    ASSERT_EQ(s.length, 1322);
    // best starts at 0, so only a band with a positive total can win; if every band summed to
    // zero, bestBand would stay -1 and the check below fails.
    int64_t best = 0;
    int bestBand = -1;
    for (int band = 0; band < spectrogramBands; ++band) {
        int64_t sum = 0;
        for (int32_t j = 0; j < s.length; ++j) sum += s.at(band, j);
        if (sum > best) best = sum, bestBand = band;
    }
    EXPECT_EQ(bestBand, 10);  // 100 + 200 x 10 = 2100 Hz
    for (int32_t j = 0; j < s.length; ++j) EXPECT_EQ(s.at(0, j), 0);
}

// Starting 5 before the end with count 10, entries 5..9 must equal the powers at 0..4, so
// positions wrap. The entry at the last sample equals tonePower on the plain data, so that
// position's window is not continued from the start.
TEST(Spectrogram, PositionsWrapRoundTheBuffer) {
    SampleBuffer b;
    fillBuffer(b, keyedSamples({8000, 1000, 1000, 100, 0}, "T", 0, 200));
    const ToneDetector d = makeToneDetector(8000, 500, 1000);
    const auto from = powersFrom(b, d, b.length - 5, 10);
    const auto head = powersFrom(b, d, 0, 5);
    for (int j = 0; j < 5; ++j) EXPECT_EQ(from[5 + j], head[j]);
    EXPECT_EQ(from[4], tonePower(d, {b.data.get(), size_t(b.length)}, b.length - 1));
}

namespace {

// Leaves the process 64 MB more address space than it uses now.
bool limitMemoryToWhatIsUsedAndSixtyFourMegabytes() {
    // The first field of /proc/self/statm is the process size in pages; a failed read leaves pages
    // at 0, which makes the function report failure.
    long pages = 0;
    if (FILE* f = std::fopen("/proc/self/statm", "r")) {
        if (std::fscanf(f, "%ld", &pages) != 1) pages = 0;
        std::fclose(f);
    }
    // Pages are counted as 4096 bytes, and 64 << 20 adds 67108864 bytes.
    const rlim_t limit = static_cast<rlim_t>(pages) * 4096 + (rlim_t{64} << 20);
    const rlimit r{limit, limit};
    return pages > 0 && setrlimit(RLIMIT_AS, &r) == 0;
}

}  // namespace

// EXPECT_EXIT runs the body in a child process, so the lowered address-space limit never reaches
// other tests. Exit code 3 means the limit could not be set, 1 means a spectrogram was computed
// anyway, and only 0 passes.
TEST(Spectrogram, MemoryThatCannotBeHadGivesNoSpectrogram) {
#if defined(__SANITIZE_ADDRESS__)
    GTEST_SKIP() << "AddressSanitizer reports an allocation beyond the limit instead of throwing";
#endif
    const SampleBuffer b = bufferOf(1000);
    // DecodeSpeed 1 asks for about 530 MB.
    EXPECT_EXIT(std::_Exit(!limitMemoryToWhatIsUsedAndSixtyFourMegabytes() ? 3
                           : computeSpectrogram(b, 22050, 1)               ? 1
                                                                           : 0),
                ::testing::ExitedWithCode(0), "");
}
