/*
 * Checks the block edits on sample buffers. Crop keeps only the marked block, cut removes it, and
 * copy puts it into another buffer. Each edit treats a block whose start lies past its end as
 * wrapping round the buffer's end, and a main buffer edit keeps the buffer's length by padding
 * with silence at the end. bufferOf gives every sample a value known from its index through
 * sampleFor, and expectSamples reads back which old stretches stand in which order. The file also
 * checks the search for the first empty side buffer and the five-second block that spaceBlock
 * marks before the capture point.
 */
#include "buffers/buffer_editing.h"
#include "support/failing_allocation.h"

#include <gtest/gtest.h>
#include <new>
#include <vector>

namespace {

SampleBuffer bufferOf(int32_t length, int32_t blockStart, int32_t blockEnd) {
    SampleBuffer b;
    b.data.reset(new int8_t[static_cast<size_t>(length)]);
    b.length = length;
    // Each sample holds sampleFor of its index, so any sample an edit moves shows where it came
    // from.
    for (int32_t i = 0; i < length; ++i) b.data[static_cast<size_t>(i)] = sampleFor(i);
    b.blockStart = blockStart;
    b.blockEnd = blockEnd;
    // Nonzero view fields, so that expectFreshView can tell they were reset.
    b.pickPos = 17;
    b.zoom = 5;
    b.viewStart = 40;
    b.name = "ping.wav";
    return b;
}

struct Stretch {
    int32_t from, to;  // old sample indices, to exclusive
};

// The buffer holds the old samples of `stretches` in order, then `zeros` silence.
void expectSamples(const SampleBuffer& b, const std::vector<Stretch>& stretches, int32_t zeros = 0) {
    int32_t at = 0;
    for (const Stretch& s : stretches) {
        for (int32_t i = s.from; i < s.to; ++i, ++at) {
            ASSERT_EQ(b.data[static_cast<size_t>(at)], sampleFor(i)) << "at " << at << ", old " << i;
        }
    }
    // The zeros are the padding that keeps the length; the final check shows nothing lies beyond
    // them.
    for (int32_t i = 0; i < zeros; ++i, ++at) ASSERT_EQ(b.data[static_cast<size_t>(at)], 0) << "at " << at;
    EXPECT_EQ(at, b.length);
}

void expectFreshView(const SampleBuffer& b) {
    EXPECT_EQ(b.blockStart, 0);
    EXPECT_EQ(b.blockEnd, 0);
    EXPECT_EQ(b.pickPos, 0);
    EXPECT_EQ(b.zoom, 1);
    EXPECT_EQ(b.viewStart, 1);
}

enum class Edit { Crop, Cut };

struct EditCase {
    const char* name;
    Edit edit;
    bool mainBuffer;
    int32_t length, blockStart, blockEnd;
    std::vector<Stretch> kept;
    int32_t silence;  // zeros after the kept samples
};

// keepLength is true only in the main buffer cases.
bool apply(Edit edit, SampleBuffer& b, bool keepLength) {
    return edit == Edit::Crop ? cropBlock(b, keepLength) : cutBlock(b, keepLength);
}

}  // namespace

TEST(BufferEditing, CropAndCutKeepTheRightSamples) {
    // A block from 900 to 100 wraps, covering 900..1000 and then 0..100. The main cases keep all
    // 240000 samples: cropping 1000..3000 keeps 2000 and pads 238000 zeros, and the wrapped cut
    // removes 1000+500 samples and pads 1500.
    const EditCase cases[] = {
        {"side crop", Edit::Crop, false, 1000, 200, 300, {{200, 300}}, 0},
        {"side cut", Edit::Cut, false, 1000, 200, 300, {{0, 200}, {300, 1000}}, 0},
        {"side wrapped crop", Edit::Crop, false, 1000, 900, 100, {{900, 1000}, {0, 100}}, 0},
        {"side wrapped cut", Edit::Cut, false, 1000, 900, 100, {{100, 900}}, 0},
        {"main crop", Edit::Crop, true, 240000, 1000, 3000, {{1000, 3000}}, 238000},
        {"main cut", Edit::Cut, true, 240000, 1000, 3000, {{0, 1000}, {3000, 240000}}, 2000},
        {"main wrapped crop", Edit::Crop, true, 240000, 239000, 500, {{239000, 240000}, {0, 500}}, 238500},
        {"main wrapped cut", Edit::Cut, true, 240000, 239000, 500, {{500, 239000}}, 1500},
        {"side block to the end", Edit::Crop, false, 1000, 990, 1000, {{990, 1000}}, 0},
    };
    for (const EditCase& c : cases) {
        SCOPED_TRACE(c.name);
        SampleBuffer b = bufferOf(c.length, c.blockStart, c.blockEnd);
        ASSERT_TRUE(apply(c.edit, b, c.mainBuffer));
        expectSamples(b, c.kept, c.silence);
        expectFreshView(b);
        EXPECT_EQ(b.name, "ping.wav");
    }
}

TEST(BufferEditing, WithoutABlockNoSampleChanges) {
    for (Edit edit : {Edit::Crop, Edit::Cut}) {
        // A start equal to the end marks no block.
        SampleBuffer b = bufferOf(1000, 300, 300);
        ASSERT_TRUE(apply(edit, b, false));
        expectSamples(b, {{0, 1000}});
    }
    SampleBuffer cropped = bufferOf(1000, 300, 300);
    // Even with no block, a crop leaves a fresh view.
    cropBlock(cropped, false);
    expectFreshView(cropped);
}

// A block reaching past the samples (a stale mark) is no block to edit.
TEST(BufferEditing, BlockOutsideTheSamplesIsLeftAlone) {
    // blockEnd 1200 passes the length of 1000.
    SampleBuffer b = bufferOf(1000, 900, 1200);
    // Reported as success although nothing changes.
    ASSERT_TRUE(cutBlock(b, false));
    expectSamples(b, {{0, 1000}});
    SampleBuffer target;
    ASSERT_TRUE(copyBlock(b, target));
    EXPECT_FALSE(target.holdsSamples());
}

TEST(BufferEditing, CuttingEverySampleEmptiesASideBuffer) {
    // The block from 0 to 1000 covers every sample.
    SampleBuffer b = bufferOf(1000, 0, 1000);
    ASSERT_TRUE(cutBlock(b, false));
    EXPECT_FALSE(b.holdsSamples());
    EXPECT_EQ(b.length, 0);
}

TEST(BufferEditing, CopyOfAWrappedBlockStandsInOrderWithAFreshView) {
    const SampleBuffer source = bufferOf(1000, 900, 100);
    SampleBuffer target = bufferOf(50, 10, 20);
    ASSERT_TRUE(copyBlock(source, target));
    expectSamples(target, {{900, 1000}, {0, 100}});
    // The copy takes no name, and its view starts at 0, where a crop or cut leaves 1.
    EXPECT_TRUE(target.name.empty());
    EXPECT_EQ(target.viewStart, 0);
    EXPECT_EQ(target.zoom, 1);
    EXPECT_FALSE(target.hasBlock());
    EXPECT_EQ(source.blockStart, 900);
    EXPECT_EQ(source.blockEnd, 100);
    expectSamples(source, {{0, 1000}});
}

// Out of memory: the edit reports it and no buffer changes.
TEST(BufferEditing, FailedAllocationLeavesEveryBufferAsItWas) {
    struct Case {
        const char* name;
        int32_t blockStart, blockEnd;
        bool (*edit)(SampleBuffer&);
    };
    const Case cases[] = {
        {"crop", 200, 300, [](SampleBuffer& b) { return cropBlock(b, false); }},
        {"cut", 200, 300, [](SampleBuffer& b) { return cutBlock(b, false); }},
        {"wrapped cut", 900, 100, [](SampleBuffer& b) { return cutBlock(b, false); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SampleBuffer b = bufferOf(1000, c.blockStart, c.blockEnd);
        // Makes the next allocation fail, so the edit runs out of memory.
        failNextAllocation = true;
        EXPECT_FALSE(c.edit(b));
        expectSamples(b, {{0, 1000}});
        EXPECT_EQ(b.blockStart, c.blockStart);
        EXPECT_EQ(b.blockEnd, c.blockEnd);
        EXPECT_EQ(b.pickPos, 17);
        EXPECT_EQ(b.viewStart, 40);
    }
    const SampleBuffer source = bufferOf(1000, 200, 300);
    SampleBuffer target = bufferOf(50, 10, 20);
    failNextAllocation = true;
    EXPECT_FALSE(copyBlock(source, target));
    expectSamples(target, {{0, 50}});
    EXPECT_EQ(target.name, "ping.wav");
    // Cleared so that later allocations succeed even if the flag was not used.
    failNextAllocation = false;
}

TEST(BufferEditing, FirstEmptySideBuffer) {
    BufferStore store;
    // Index 0 is the main buffer and side buffers start at 1, so with 1 to 4 filled the first
    // empty one is 5.
    store.buffers[0] = bufferOf(10, 0, 0);
    for (int n = 1; n <= 4; ++n) store.buffers[n] = bufferOf(10, 0, 0);
    EXPECT_EQ(firstEmptySideBuffer(store), 5);
    // With 5 to 10 filled as well, no side buffer is empty.
    for (int n = 5; n <= 10; ++n) store.buffers[n] = bufferOf(10, 0, 0);
    EXPECT_EQ(firstEmptySideBuffer(store), std::nullopt);
}

TEST(BufferEditing, SpaceMarksFiveSecondsFromTheDelayBeforeTheCapture) {
    struct Case {
        int32_t capturePos, rate, delayMs, length;
        int32_t start, end;
    };
    // Start is capturePos minus delayMs × rate / 1000, taken modulo length. End is start plus five
    // seconds, also modulo length. In the first case, 10000−22050 = −12050, plus 1323000 gives
    // 1310950; adding 110250 gives 1421200, minus 1323000 gives 98200.
    const Case cases[] = {
        {10000, 22050, 1000, 1323000, 1310950, 98200},  // wraps round the end
        {500000, 22050, 1000, 1323000, 477950, 588200},
        {0, 8000, 0, 480000, 0, 40000},
        {1000, 8000, 90000, 480000, 241000, 281000},  // delay longer than the loop
        {100, 8000, 0, 30000, 100, 10100},            // loop shorter than five seconds
    };
    // In the fourth case the delay is 720000 samples, so 1000−720000 = −719000, plus 960000 gives
    // 241000. In the fifth case 100+40000 = 40100, modulo 30000 gives 10100.
    for (const Case& c : cases) {
        const MarkedBlock b = spaceBlock(c.capturePos, c.rate, c.delayMs, c.length);
        EXPECT_EQ(b.start, c.start) << c.capturePos << " " << c.delayMs;
        EXPECT_EQ(b.end, c.end) << c.capturePos << " " << c.delayMs;
    }
}
