/*
 * Checks controlStatesFor, which turns the active buffer of a BufferStore into enable flags for
 * the window's controls, plus one clear flag per side buffer. Each case builds buffer 4 by hand
 * and makes it active. states() packs the seven expected flags in a fixed order.
 */
#include "view/control_states.h"

#include <gtest/gtest.h>

namespace {

struct Case {
    const char* name;
    bool samples;
    int32_t length, blockStart, blockEnd, pickPos, zoom;
    ControlStates expected;
};

ControlStates states(bool volumeSave, bool play, bool pick, bool zoomOff, bool analyze, bool zoomIn,
                     bool edits) {
    ControlStates c;
    c.changeVolumeAndSaveAs = volumeSave;
    c.play = play;
    c.pick = pick;
    c.zoomOff = zoomOff;
    c.analyzeAndDecode = analyze;
    c.zoomIn = zoomIn;
    c.blockEdits = edits;
    return c;
}

}  // namespace

TEST(ControlStates, FollowTheActiveBuffer) {
    // From the cases: a pick position of 1 enables pick. A zoom above 1 enables zoomOff and
    // analyze even on an empty buffer. A block of 400 samples in 1000 enables zoomIn, but one of
    // 501 does not. A block that wraps (900 to 100) still counts for analyze and the block edits.
    const std::vector<Case> cases = {
        {"Empty", false, 0, 0, 0, 0, 1, states(false, false, false, false, false, false, false)},
        {"EmptyButZoomed", false, 0, 0, 0, 0, 3, states(false, false, false, true, true, false, false)},
        {"Samples", true, 1000, 0, 0, 0, 1, states(true, true, false, false, false, false, false)},
        {"PickOfOne", true, 1000, 0, 0, 1, 1, states(true, true, true, false, false, false, false)},
        {"ShortBlock", true, 1000, 100, 499, 0, 1, states(true, true, false, false, true, true, true)},
        {"HalfTheBuffer", true, 1000, 100, 600, 0, 1, states(true, true, false, false, true, false, true)},
        {"WrappedBlock", true, 1000, 900, 100, 0, 1, states(true, true, false, false, true, false, true)},
        {"ZoomedWithoutBlock", true, 1000, 0, 0, 0, 2, states(true, true, false, true, true, false, false)},
    };
    for (const Case& c : cases) {
        BufferStore store;
        store.activeIndex = 4;
        SampleBuffer& b = store.buffers[4];
        // Only cases with samples get data, but length is set either way.
        if (c.samples) b.data = std::make_unique<int8_t[]>(static_cast<size_t>(c.length));
        b.length = c.length;
        b.blockStart = c.blockStart;
        b.blockEnd = c.blockEnd;
        b.pickPos = c.pickPos;
        b.zoom = c.zoom;
        const ControlStates got = controlStatesFor(store);
        SCOPED_TRACE(c.name);
        EXPECT_EQ(got.changeVolumeAndSaveAs, c.expected.changeVolumeAndSaveAs);
        EXPECT_EQ(got.play, c.expected.play);
        EXPECT_EQ(got.pick, c.expected.pick);
        EXPECT_EQ(got.zoomOff, c.expected.zoomOff);
        EXPECT_EQ(got.analyzeAndDecode, c.expected.analyzeAndDecode);
        EXPECT_EQ(got.zoomIn, c.expected.zoomIn);
        EXPECT_EQ(got.blockEdits, c.expected.blockEdits);
    }
}

TEST(ControlStates, ClearItemsFollowEachSideBuffer) {
    BufferStore store;
    store.activeIndex = 0;
    store.buffers[3].data = std::make_unique<int8_t[]>(1);
    const ControlStates c = controlStatesFor(store);
    // Only buffer 3 holds data, so only its flag is set among indices 1 to 10; the active buffer 0
    // is not one of them.
    for (int n = 1; n <= 10; ++n) EXPECT_EQ(c.clearSideBuffer[n], n == 3) << n;
}
