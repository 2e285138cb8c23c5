/*
 * Checks the arithmetic of a buffer's view: samples to columns and window x back to samples,
 * values to rows, dot spacing, and how zoom, scroll, clamp, zoom-to-block and follow requests move
 * zoom and viewStart. Only length, zoom and viewStart matter to these functions. The view spans
 * length / zoom samples across columns 0..444.
 */
#include "view/wave_geometry.h"

#include <gtest/gtest.h>

namespace {

SampleBuffer buffer(int32_t length, int32_t zoom = 1, int32_t viewStart = 0) {
    SampleBuffer b;
    b.data = std::make_unique<int8_t[]>(static_cast<size_t>(length));
    b.length = length;
    b.zoom = zoom;
    b.viewStart = viewStart;
    return b;
}

}  // namespace

TEST(WaveGeometry, ColumnsAndSamplesOfAThousandSampleBuffer) {
    const SampleBuffer b = buffer(1000);
    EXPECT_EQ(span(b), 1000);
    // 500 x 445 / 1000 = 222.5 truncates to 222. The end sample maps to 445, one past the last
    // column.
    EXPECT_EQ(markerColumn(b, 500), 222);
    EXPECT_EQ(markerColumn(b, 1000), 445);  // viewEnd: just outside the picture
    struct Case {
        int x;
        int32_t sample;
    };
    // Window x 170 is sample 0: x 392 is 222 columns in, and 222 x 1000 / 445 = 498.9 gives 498.
    // An x left of 170 stays at 0, and an x far to the right stops at 997.
    for (const Case& c : {Case{392, 498}, Case{160, 0}, Case{170, 0}, Case{171, 2}, Case{700, 997}}) {
        EXPECT_EQ(sampleAt(b, c.x), c.sample) << c.x;
    }
}

TEST(WaveGeometry, ProductsDoNotOverflowInLongBuffers) {
    const SampleBuffer b = buffer(60 * 192000, 1, 0);
    // 444 x 11520000 passes 2^31, so these products need 64-bit arithmetic. The last sample still
    // lands in column 444, and x 614 is column 444.
    EXPECT_EQ(markerColumn(b, 60 * 192000 - 1), 444);
    EXPECT_EQ(sampleAt(b, 614), static_cast<int32_t>(int64_t{444} * 60 * 192000 / 445));
}

TEST(WaveGeometry, ReadoutUsesTheSinglePrecisionConstant) {
    const SampleBuffer b = buffer(1000);
    EXPECT_EQ(readoutPosition(b, 392), 498);
    EXPECT_EQ(readoutPosition(b, 170), 0);
    // 1/445 in single precision is a little above the exact value: c x span
    // that lands exactly on a multiple of 445 stays there.
    const SampleBuffer big = buffer(445 * 3000);
    EXPECT_EQ(readoutPosition(big, 170 + 100), 300000);
}

TEST(WaveGeometry, RowsPutPositiveValuesBelowTheMiddle) {
    // Rows run from 0 for -128 to 171 for 127, with silence on row 86.
    EXPECT_EQ(sampleRow(-128), 0);
    EXPECT_EQ(sampleRow(0), 86);
    EXPECT_EQ(sampleRow(127), 171);
    EXPECT_EQ(sampleRow(-1), 86);  // truncation toward zero
    EXPECT_EQ(sampleRow(2), 87);
}

TEST(WaveGeometry, DotStepAndDotColumns) {
    SampleBuffer b = buffer(60 * 44100);
    // 2646000 samples at density 10000 give 264.6, truncated to a step of 264. At zoom 200 the
    // span is 13230, which gives a step of 1.
    EXPECT_EQ(dotStep(b, 10000), 264);
    EXPECT_EQ(dotStep(b, 200000), 13);
    b.zoom = 200;
    EXPECT_EQ(dotStep(b, 10000), 1);
    const float k = dotScale(1000);
    // The scale is 445 columns over the span, so 1000 samples give 0.445f per sample.
    EXPECT_EQ(k, 0.445f);
    EXPECT_EQ(dotColumn(0, k), 0);
    EXPECT_EQ(dotColumn(999, k), 444);
    // The exact product of the float scale: 0.445f lies a little below 0.445.
    EXPECT_EQ(dotColumn(1000, k), 444);
    EXPECT_EQ(dotColumn(200, dotScale(400)),
              static_cast<int32_t>(200 * static_cast<long double>(445.0f / 400)));
}

TEST(WaveGeometry, ZoomingOutPastTheEndIsPulledBackByTheClamp) {
    SampleBuffer b = buffer(240000, 5);
    b.viewStart = b.length - span(b);
    // LineLeft lowers the zoom from 5 to 4. The span grows from 48000 to 60000 while viewStart
    // stays at 192000, so the view runs past the end until clampView pulls it back to 180000.
    zoomBy(b, ScrollRequest::LineLeft, 0, zoomLimit);
    EXPECT_EQ(b.zoom, 4);
    EXPECT_EQ(b.viewStart, 240000 - 48000);  // zooming leaves the left edge
    clampView(b);
    EXPECT_EQ(b.viewStart, 240000 - 240000 / 4);
}

TEST(WaveGeometry, ClampHoldsForTheLongestPeriodAtItsRate) {
    // 60000 s at 22050 Hz: a view start near the end plus the whole span
    // passes 2^31. Only the length matters here, not the samples.
    SampleBuffer b;
    b.data = std::make_unique<int8_t[]>(1);
    b.length = 60000 * 22050;
    b.zoom = 1;
    // 1200000000 + 1323000000 overflows int32_t. At zoom 1 the span is the whole buffer, so the
    // only valid start is 0.
    b.viewStart = 1200000000;
    clampView(b);
    EXPECT_EQ(b.viewStart, 0);
}

TEST(WaveGeometry, ZoomRequests) {
    struct Case {
        const char* name;
        int32_t zoom;
        ScrollRequest request;
        int thumb;
        int32_t expected;
    };
    // The zoom moves by 1 per line and by 5 per page, clamped to 1..200. ToTop jumps to 200 and
    // ToBottom to 1. ThumbTrack takes the thumb value, and EndScroll changes nothing.
    for (const Case& c : std::initializer_list<Case>{
             {"LineUpAtOne", 1, LineUp, 0, 1},
             {"LineDown", 7, LineDown, 0, 8},
             {"LineDownAtLimit", 200, LineDown, 0, 200},
             {"PageUp", 7, PageUp, 0, 2},
             {"PageUpNearOne", 5, PageUp, 0, 1},
             {"PageDown", 190, PageDown, 0, 195},
             {"PageDownNearLimit", 196, PageDown, 0, 200},
             {"Thumb", 3, ScrollRequest::ThumbTrack, 77, 77},
             {"Top", 3, ToTop, 0, 200},
             {"Bottom", 30, ToBottom, 0, 1},
             {"EndOfScrolling", 30, ScrollRequest::EndScroll, 9, 30},
         }) {
        SampleBuffer b = buffer(240000, c.zoom);
        zoomBy(b, c.request, c.thumb, zoomLimit);
        EXPECT_EQ(b.zoom, c.expected) << c.name;
    }
}

TEST(WaveGeometry, ScrollRequestsAtZoom200) {
    struct Case {
        const char* name;
        int32_t viewStart;
        ScrollRequest request;
        int thumb;
        int32_t expected;
    };
    // span 1200, last start 238800, page 800.
    for (const Case& c : std::initializer_list<Case>{
             {"LineLeft", 5000, ScrollRequest::LineLeft, 0, 4900},
             {"LineLeftNearStart", 100, ScrollRequest::LineLeft, 0, 0},
             {"LineRight", 5000, ScrollRequest::LineRight, 0, 5100},
             {"LineRightNearEnd", 238701, ScrollRequest::LineRight, 0, 238800},
             {"PageLeft", 5000, ScrollRequest::PageLeft, 0, 4200},
             {"PageLeftNearStart", 800, ScrollRequest::PageLeft, 0, 0},
             {"PageRight", 5000, ScrollRequest::PageRight, 0, 5800},
             {"PageRightNearEnd", 238001, ScrollRequest::PageRight, 0, 238800},
             {"Thumb", 0, ScrollRequest::ThumbTrack, 15000, 120000},
             {"ThumbPosition", 0, ScrollRequest::ThumbPosition, 1, 8},
             {"LeftEnd", 5000, ScrollRequest::LeftEnd, 0, 238800},
             {"RightEnd", 5000, ScrollRequest::RightEnd, 0, 238800},
             {"EndOfScrolling", 5000, ScrollRequest::EndScroll, 0, 5000},
         }) {
        // A line scrolls 100 samples. ThumbTrack and ThumbPosition multiply the thumb by 8, so
        // 15000 gives 120000. Each result stays within 0..238800.
        SampleBuffer b = buffer(240000, 200, c.viewStart);
        scrollView(b, c.request, c.thumb);
        EXPECT_EQ(b.viewStart, c.expected) << c.name;
    }
}

TEST(WaveGeometry, TheLargestThumbIsPulledBackToTheLastView) {
    SampleBuffer b = buffer(240000, 200);
    // The page is the span in units of 8 samples: 1200 / 8 = 150. Thumb 29851 x 8 = 238808
    // overshoots the last start of 238800.
    EXPECT_EQ(viewScrollPage(b), 150);
    scrollView(b, ScrollRequest::ThumbTrack, 29851);
    EXPECT_GT(b.viewStart + span(b), b.length);
    clampView(b);
    EXPECT_EQ(b.viewStart, 240000 - 1200);
    EXPECT_EQ(viewScrollPosition(b), 29850);
}

TEST(WaveGeometry, ScrollBarPositionIsOneAtZoomOne) {
    SampleBuffer b = buffer(240000, 1, 0);
    // At zoom 1 the page is 240000 / 8 = 30000, and start 0 reads as position 1. At zoom 3, start
    // 80000 / 8 gives 10000.
    EXPECT_EQ(viewScrollPage(b), 30000);
    EXPECT_EQ(viewScrollPosition(b), 1);
    b.zoom = 3;
    b.viewStart = 80000;
    EXPECT_EQ(viewScrollPosition(b), 10000);
}

TEST(WaveGeometry, EmptyBufferIgnoresScrollAndZoom) {
    SampleBuffer b;
    b.viewStart = 1;
    // A default SampleBuffer is empty; neither scrolling nor zooming touches it, and its zoom
    // reads 1.
    scrollView(b, ScrollRequest::LineRight, 0);
    zoomBy(b, LineDown, 0, zoomLimit);
    EXPECT_EQ(b.viewStart, 1);
    EXPECT_EQ(b.zoom, 1);
}

TEST(WaveGeometry, ZoomToBlockUsesTheBlockUp) {
    SampleBuffer b = buffer(240000);
    b.blockStart = 1000;
    b.blockEnd = 1100;
    // A 100-sample block asks for zoom 240000 / 100 = 2400, which is held at 200. The view starts
    // at the block, and the block is cleared.
    zoomToBlock(b);
    EXPECT_EQ(b.zoom, 200);  // 2400 limited
    EXPECT_EQ(b.viewStart, 1000);
    EXPECT_FALSE(b.hasBlock());
    EXPECT_EQ(b.blockStart, 0);

    b.blockStart = 0;
    b.blockEnd = 100000;
    zoomToBlock(b);
    // 240000 / 100000 = 2.4 truncates to zoom 2.
    EXPECT_EQ(b.zoom, 2);
}

TEST(WaveGeometry, FollowJumpsWhenThePositionEntersTheMargin) {
    SampleBuffer b = buffer(8900 * 4, 4, 0);
    ASSERT_EQ(span(b), 8900);
    // 7912 x 445 / 8900 = 395.6 stays in column 395. 7940 reaches column 397, inside the right
    // margin, and the view recentres on it: 7940 - 8900 / 2 = 3490.
    EXPECT_FALSE(followPosition(b, 7912));  // column 395
    EXPECT_EQ(b.viewStart, 0);
    EXPECT_TRUE(followPosition(b, 7940));  // column 397
    EXPECT_EQ(b.viewStart, 3490);
}

TEST(WaveGeometry, FollowAfterTheLoopWrapsGoesToTheStart) {
    SampleBuffer b = buffer(8900 * 4, 4, 20000);
    // A position left of the view, as after the loop wraps, sends viewStart to 1, not 0.
    EXPECT_TRUE(followPosition(b, 4000));
    EXPECT_EQ(b.viewStart, 1);
    // Near the end the view stops at the last full view.
    EXPECT_TRUE(followPosition(b, 35000));
    // 35000 - 4450 = 30550 passes the last full start of 26700, so the start stops there.
    EXPECT_EQ(b.viewStart, 8900 * 3);
}

TEST(WaveGeometry, FollowLessThanAColumnLeftOfTheView) {
    SampleBuffer b = buffer(8900 * 4, 4, 1000);
    EXPECT_TRUE(followPosition(b, 995));  // column 0 by truncation, yet left of the view
    EXPECT_EQ(b.viewStart, 1);
}
