/*
 * Exercises the sample-buffer store: resetting it, resizing its buffers when the period or sample
 * rate changes, resampling a single side buffer, clearing, button captions and block length.
 * Buffer 0 is the main buffer, which resizing makes anew as period times rate zeros. Side buffers
 * that hold samples are instead resampled by the ratio of the two rates, with their marks scaled
 * alike.
 */
#include "buffers/buffer_store.h"

#include <gtest/gtest.h>

namespace {

// Gives b its own array of length samples running i % 251 - 125, which stays within -125..125 and
// changes from one index to the next, so a test can tell which old index a new sample came from.
void fill(SampleBuffer& b, int32_t length) {
    b.data = std::make_unique<int8_t[]>(static_cast<size_t>(length));
    b.length = length;
    for (int32_t i = 0; i < length; ++i) b.data[static_cast<size_t>(i)] = static_cast<int8_t>(i % 251 - 125);
}

}  // namespace

TEST(BufferStore, ResetLeavesEveryBufferEmptyWithViewStartOne) {
    BufferStore store;
    fill(store.buffers[4], 10);
    store.buffers[4].zoom = 7;
    store.buffers[4].name = "x.wav";
    resetBufferStore(store);
    for (const auto& b : store.buffers) {
        EXPECT_FALSE(b.holdsSamples());
        EXPECT_EQ(b.length, 0);
        EXPECT_EQ(b.zoom, 1);
        EXPECT_EQ(b.viewStart, 1);
        EXPECT_TRUE(b.name.empty());
    }
}

// The main buffer gets period × rate samples, here 60 × 22050 = 1323000, all zero, and loses its
// name, block, zoom and view.
TEST(BufferStore, MainBufferIsMadeAfreshWithPeriodTimesRateZeros) {
    BufferStore store;
    SampleBuffer& main = store.main();
    fill(main, 50);
    main.blockStart = 3;
    main.name = "old.wav";
    main.zoom = 4;
    ASSERT_TRUE(resizeLoopBufferData(store, 0, 0, 60, 22050));
    EXPECT_EQ(main.length, 1323000);
    EXPECT_EQ(main.zoom, 1);
    EXPECT_EQ(main.viewStart, 1);
    EXPECT_EQ(main.blockStart, 0);
    EXPECT_TRUE(main.name.empty());
    // Checks every 997th sample rather than all 1.3 million.
    for (int32_t i = 0; i < main.length; i += 997) ASSERT_EQ(main.data[static_cast<size_t>(i)], 0);
}

// 60000 × 44100 = 2646000000 is above the largest 32-bit value, 2147483647, so the resize reports
// failure and leaves the main buffer without samples.
TEST(BufferStore, MainBufferTooLargeForItsLengthFailsInsteadOfWrapping) {
    BufferStore store;
    EXPECT_FALSE(resizeLoopBufferData(store, 0, 0, 60000, 44100));
    EXPECT_FALSE(store.main().holdsSamples());
    // Exactly the largest 32-bit length: a view end one past it would overflow.
    EXPECT_FALSE(resizeLoopBufferData(store, 0, 0, 1, 2147483647));
    EXPECT_FALSE(store.main().holdsSamples());
}

TEST(BufferStore, HalvingTheRatePicksEverySecondSampleAndScalesMarks) {
    BufferStore store;
    SampleBuffer& side = store.buffers[2];
    fill(side, 10000);
    side.blockStart = 1000;
    side.blockEnd = 3001;
    side.viewStart = 5;
    side.pickPos = 999;
    side.zoom = 3;
    side.name = "keep.wav";
    std::vector<int8_t> old(side.data.get(), side.data.get() + 10000);
    // Rate 22050 to 11025 halves length and marks by integer division: 10000 → 5000 samples, 3001
    // → 1500, 5 → 2, 999 → 499; zoom and name are kept, unlike in the main buffer.
    ASSERT_TRUE(resizeLoopBufferData(store, 22050, 11025, 10, 11025));
    EXPECT_EQ(side.length, 5000);
    EXPECT_EQ(side.blockStart, 500);
    EXPECT_EQ(side.blockEnd, 1500);
    EXPECT_EQ(side.viewStart, 2);
    EXPECT_EQ(side.pickPos, 499);
    EXPECT_EQ(side.zoom, 3);
    EXPECT_EQ(side.name, "keep.wav");
    for (int i = 0; i < 5000; ++i)
        ASSERT_EQ(side.data[static_cast<size_t>(i)], old[static_cast<size_t>(2 * i)]);
}

TEST(BufferStore, DoublingTheRateRepeatsEachSample) {
    BufferStore store;
    SampleBuffer& side = store.buffers[10];
    fill(side, 5000);
    std::vector<int8_t> old(side.data.get(), side.data.get() + 5000);
    // Doubling repeats each old sample twice, new index i taking old index i / 2.
    ASSERT_TRUE(resizeLoopBufferData(store, 11025, 22050, 10, 22050));
    EXPECT_EQ(side.length, 10000);
    for (int i = 0; i < 10000; ++i)
        ASSERT_EQ(side.data[static_cast<size_t>(i)], old[static_cast<size_t>(i / 2)]);
}

TEST(BufferStore, UpsamplingHoldsTheLastSamplePastTheEnd) {
    SampleBuffer b;
    fill(b, 3);
    std::vector<int8_t> old(b.data.get(), b.data.get() + 3);
    // 3 samples taken from 8000 to 44100 give 3 × 44100 / 8000 = 16.54, kept as 16; new sample i
    // comes from old index i × 8000 / 44100 truncated, so index 15 reads 2.72 → 2.
    resampleSideBuffer(b, 8000, 44100);
    ASSERT_EQ(b.length, 16);
    for (int i = 0; i < 16; ++i) {
        const int from = std::min(static_cast<int>(i * (8000.0 / 44100.0)), 2);
        ASSERT_EQ(b.data[static_cast<size_t>(i)], old[static_cast<size_t>(from)]) << i;
    }
}

TEST(BufferStore, EqualRatesAndEmptyBuffersStayAsTheyAre) {
    BufferStore store;
    fill(store.buffers[1], 100);
    store.buffers[1].viewStart = 17;
    // Equal old and new rates leave side buffers exactly as they were, viewStart 17 included, and
    // empty buffers gain no samples.
    ASSERT_TRUE(resizeLoopBufferData(store, 22050, 22050, 10, 22050));
    EXPECT_EQ(store.buffers[1].length, 100);
    EXPECT_EQ(store.buffers[1].viewStart, 17);
    EXPECT_FALSE(store.buffers[2].holdsSamples());
}

TEST(BufferStore, ClearingZeroesTheMainBufferButFreesASideBuffer) {
    SampleBuffer main, side;
    fill(main, 100);
    fill(side, 100);
    for (SampleBuffer* b : {&main, &side}) {
        b->blockStart = 5;
        b->blockEnd = 9;
        b->pickPos = 3;
        b->zoom = 2;
        b->viewStart = 50;
        b->name = "n.wav";
    }
    // The second argument is the buffer's index: index 0 keeps its length and is zeroed, any other
    // index loses its samples; both lose block, pick, zoom, view and name, with viewStart 0 here
    // where reset gives 1.
    clearBufferData(main, 0);
    clearBufferData(side, 5);
    EXPECT_EQ(main.length, 100);
    for (int i = 0; i < 100; ++i) ASSERT_EQ(main.data[static_cast<size_t>(i)], 0);
    EXPECT_FALSE(side.holdsSamples());
    EXPECT_EQ(side.length, 0);
    for (SampleBuffer* b : {&main, &side}) {
        EXPECT_FALSE(b->hasBlock());
        EXPECT_EQ(b->pickPos, 0);
        EXPECT_EQ(b->zoom, 1);
        EXPECT_EQ(b->viewStart, 0);
        EXPECT_TRUE(b->name.empty());
    }
}

TEST(BufferStore, ButtonCaptions) {
    // The main buffer's caption is framed by three asterisks when active, while a side buffer
    // shows its two-digit number framed by two.
    const std::vector<std::tuple<int, bool, std::string>> cases = {
        {0, false, "Main Buffer"}, {0, true, "*** Main Buffer ***"}, {3, false, "03"}, {3, true, "** 03 **"},
        {10, false, "10"},         {10, true, "** 10 **"},
    };
    for (const auto& [index, active, expected] : cases)
        EXPECT_EQ(bufferButtonCaption(index, active), expected);
}

TEST(BufferStore, BlockLengthCountsWrappedBlocks) {
    struct Case {
        int32_t length, start, end, expected;
    };
    // A block whose end lies before its start wraps past the end of the buffer and counts length -
    // start + end, e.g. 1000 - 900 + 100 = 200 and 1323000 - 1200000 + 100000 = 223000; equal
    // start and end give 0.
    for (const Case& c : std::vector<Case>{{1000, 0, 0, 0},
                                           {1000, 100, 300, 200},
                                           {1000, 900, 100, 200},
                                           {1323000, 1200000, 100000, 223000},
                                           {1000, 7, 7, 0}}) {
        SampleBuffer b;
        b.length = c.length;
        b.blockStart = c.start;
        b.blockEnd = c.end;
        EXPECT_EQ(blockLength(b), c.expected) << c.start << ".." << c.end;
    }
}
