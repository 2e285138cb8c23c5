// Crop, Cut and the copy buttons on the real main window.
#include "app/settings_file.h"
#include "support/failing_allocation.h"
#include "support/main_window_fixture.h"
#include "support/startable_settings.h"

#include <QApplication>
#include <chrono>
#include <new>
#include <thread>

namespace {

// Fills b with sampleFor(i) at each index, so a test can tell from a value which original index
// ended up where.
void giveSamples(SampleBuffer& b, int32_t length) {
    b.data = std::make_unique<int8_t[]>(static_cast<size_t>(length));
    for (int32_t i = 0; i < length; ++i) b.data[static_cast<size_t>(i)] = sampleFor(i);
    b.length = length;
}

class EditingWindowTest : public MainWindowTest {
protected:
    // Period 30 at 8000 Hz makes a main buffer of 240000 samples; the settings file is written
    // before start() so the window starts with them, and the test waits until the window is active
    // so clicks and focus checks reach it.
    void SetUp() override {
        Settings s = startableSettings(dir.path());
        s.Period = 30;
        s.SampleRate = 8000;
        s.FullDuplex = 1;
        writeFile(dir / "pingvale.ini", formatSettingsFile(s));
        ASSERT_TRUE(start());
        ASSERT_TRUE(waitFor([&] { return QApplication::activeWindow() == window.get(); }));
    }

    SampleBuffer& buffer(int n) { return state.store.buffers[static_cast<size_t>(n)]; }

    // Shows buffer `n` with the block start..end, so the editing buttons work.
    void showWithBlock(int n, int32_t start, int32_t end) {
        // Selects n only when another buffer is shown, then sets the block and calls
        // updateControls so the enabled buttons follow the new block.
        if (state.store.activeIndex != n) window->selectBuffer(n);
        buffer(n).blockStart = start;
        buffer(n).blockEnd = end;
        window->updateControls();
    }

    // The copy buttons are consecutive in Ctl from CopyTo1, so buffer n uses CopyTo1 + n - 1.
    void clickCopyTo(int n) { click(static_cast<Ctl>(ctl(Ctl::CopyTo1) + n - 1)); }

    // Moves the sound card's clock on in steps the capture worker can follow.
    void feed(int32_t samples) {
        // Advances 1000 samples at a time, sleeping 15 ms and running the event loop after each
        // step, so the count given is rounded up to a multiple of 1000.
        for (int32_t done = 0; done < samples; done += 1000) {
            audio.advance(1000);
            std::this_thread::sleep_for(std::chrono::milliseconds(15));
            QApplication::processEvents();
        }
    }

    // After each edit the focus is expected back on the view label.
    bool focusOnHolder() const { return QApplication::focusWidget() == window->control(Ctl::ViewLabel); }
};

}  // namespace

// Crop moves block 1000..3000 to the start of the main buffer and zeroes the remaining 238000
// samples; the block is then gone and Crop disabled.
TEST_F(EditingWindowTest, MainBufferCropKeepsItsLengthWithSilenceAtTheEnd) {
    ASSERT_EQ(buffer(0).length, 240000);
    giveSamples(buffer(0), 240000);
    showWithBlock(0, 1000, 3000);
    click(Ctl::Crop);
    ASSERT_EQ(buffer(0).length, 240000);
    for (int32_t i = 0; i < 2000; ++i) ASSERT_EQ(buffer(0).data[size_t(i)], sampleFor(1000 + i)) << i;
    for (int32_t i = 2000; i < 240000; ++i) ASSERT_EQ(buffer(0).data[size_t(i)], 0) << i;
    EXPECT_FALSE(buffer(0).hasBlock());
    EXPECT_FALSE(enabled(Ctl::Crop));
    EXPECT_TRUE(focusOnHolder());
}

// Block 900..100 wraps, so Cut removes 900..999 and 0..99 and keeps the 800 samples 100..899.
TEST_F(EditingWindowTest, CutOfAWrappedBlockKeepsTheStretchBetweenEndAndStart) {
    giveSamples(buffer(2), 1000);
    showWithBlock(2, 900, 100);
    click(Ctl::Cut);
    ASSERT_EQ(buffer(2).length, 800);
    EXPECT_EQ(buffer(2).data[0], sampleFor(100));
    EXPECT_EQ(buffer(2).data[799], sampleFor(899));
    EXPECT_EQ(buffer(2).viewStart, 1);
}

TEST_F(EditingWindowTest, CropWhileRecordingIntoTheShownMainBufferStopsTheRecordingFirst) {
    click(Ctl::Record);
    ASSERT_EQ(state.RecordState, 1);
    showWithBlock(0, 100, 200);
    click(Ctl::Crop);
    EXPECT_EQ(state.RecordState, 0);
    EXPECT_EQ(caption(Ctl::Record), "&Record");
    EXPECT_EQ(buffer(0).length, 240000);
}

// Copying wrapped block 900..100 gives 100 samples from 900..999 followed by 100 from 0..99; the
// source stays shown and unchanged, and Clear for buffer 3 (ClearBuf01 + 2) becomes enabled.
TEST_F(EditingWindowTest, CopyOfAWrappedBlockIntoBufferThree) {
    giveSamples(buffer(1), 1000);
    buffer(1).name = "ping.wav";
    showWithBlock(1, 900, 100);
    clickCopyTo(3);
    ASSERT_EQ(buffer(3).length, 200);
    EXPECT_EQ(buffer(3).data[0], sampleFor(900));
    EXPECT_EQ(buffer(3).data[99], sampleFor(999));
    EXPECT_EQ(buffer(3).data[100], sampleFor(0));
    EXPECT_EQ(buffer(3).data[199], sampleFor(99));
    EXPECT_TRUE(buffer(3).name.empty());
    EXPECT_EQ(state.store.activeIndex, 1);
    EXPECT_EQ(buffer(1).blockStart, 900);
    EXPECT_EQ(buffer(1).length, 1000);
    EXPECT_TRUE(enabled(Cmd(cmd(Cmd::ClearBuf01) + 2)));
    EXPECT_TRUE(focusOnHolder());
}

// Copying into the shown buffer's own number leaves just the block's 100 samples, as Crop would.
TEST_F(EditingWindowTest, CopyIntoTheActiveBuffersOwnNumberCropsIt) {
    giveSamples(buffer(4), 1000);
    showWithBlock(4, 200, 300);
    clickCopyTo(4);
    ASSERT_EQ(buffer(4).length, 100);
    EXPECT_EQ(buffer(4).data[0], sampleFor(200));
    EXPECT_FALSE(buffer(4).hasBlock());
}

// Cutting 100 of 20000 samples stops playback first and leaves 19900.
TEST_F(EditingWindowTest, CutStopsThePlaybackOfTheBufferFirst) {
    giveSamples(buffer(5), 20000);
    showWithBlock(5, 200, 300);
    click(Ctl::Play);
    ASSERT_EQ(state.PlayState, 1);
    click(Ctl::Cut);
    EXPECT_EQ(state.PlayState, 0);
    EXPECT_EQ(caption(Ctl::Play), "&Play");
    EXPECT_EQ(buffer(5).length, 19900);
}

// Recording runs on while the copy takes the first 4000 captured samples; feed(9000) and the wait
// on CaptureWritePos make sure those are written before the copy, and the last click stops
// recording.
TEST_F(EditingWindowTest, CopyFromTheMainBufferWhileRecordingTakesWhatWasCaptured) {
    audio.input = [](int64_t) -> uint8_t { return 228; };  // sample 100
    click(Ctl::Record);
    ASSERT_TRUE(waitFor([&] { return audio.captureRing().capturing(); }));
    feed(9000);
    ASSERT_TRUE(waitFor([&] { return state.CaptureWritePos >= 4000; }));
    showWithBlock(0, 0, 4000);
    clickCopyTo(1);
    EXPECT_EQ(state.RecordState, 1);
    ASSERT_EQ(buffer(1).length, 4000);
    for (int32_t i = 0; i < 4000; ++i) ASSERT_EQ(buffer(1).data[size_t(i)], 100) << i;
    click(Ctl::Record);
}

// failNextAllocation fails the next allocation; Crop and then Copy must each report the shortage
// and leave source and target as they were, and the flag is cleared at the end.
TEST_F(EditingWindowTest, OutOfMemoryTellsTheOperatorAndChangesNoBuffer) {
    giveSamples(buffer(2), 1000);
    giveSamples(buffer(3), 50);
    showWithBlock(2, 200, 300);
    failNextAllocation = true;
    click(Ctl::Crop);
    ASSERT_FALSE(prompts.messages.empty());
    EXPECT_EQ(prompts.texts().back(), "Not enough memory");
    EXPECT_EQ(buffer(2).length, 1000);
    EXPECT_EQ(buffer(2).blockStart, 200);

    failNextAllocation = true;
    clickCopyTo(3);
    EXPECT_EQ(prompts.texts().back(), "Not enough memory");
    EXPECT_EQ(buffer(3).length, 50);
    failNextAllocation = false;
}
