/*
 * Tests the volume dialog reached through Cmd::ChangeVolume, with buffer 1 filled with six samples
 * and control 1001 clicked before each test. Each test registers a driver with whenVolumeOpens,
 * then fires the command, and afterwards reads the buffer back through samples(). The tests cover
 * the slider's range and label, scaling on Ok only, a dragged slider counting only once released,
 * and the menu item being enabled.
 */
#include "dialogs/dialog_driving.h"
#include "dialogs/volume_dialog.h"
#include "support/test_signals.h"

#include <QLabel>
#include <QSlider>

namespace {

// Button ids that press() takes to end the dialog.
enum : int { Ok = 1, Cancel = 2 };

class VolumeWindowTest : public DialogWindowTest {
protected:
    void SetUp() override {
        // The settings callback changes nothing; a failed start ends the test before any buffer is
        // touched.
        ASSERT_TRUE(startWith([](Settings&) {}));
        fillBuffer(state.store.buffers[1], {-7, 100, 9, -128, 127, 0});
        click(static_cast<Ctl>(1001));
    }

    // Only registers the driver: trigger() must follow, since that is what opens the dialog and
    // runs it.
    void whenVolumeOpens(std::function<void(CVolumeDlg&)> drive) { whenOpened<CVolumeDlg>(std::move(drive)); }

    std::vector<int8_t> samples() const {
        const SampleBuffer& b = state.store.buffers[1];
        return {b.data.get(), b.data.get() + b.length};
    }
};

}  // namespace

TEST_F(VolumeWindowTest, OpensAtHundredPercentAndOkKeepsTheSamples) {
    state.store.buffers[1].blockStart = 1;
    state.store.buffers[1].blockEnd = 4;
    whenVolumeOpens([](CVolumeDlg& d) {
        EXPECT_EQ(d.windowTitle(), "Change Volume");
        EXPECT_EQ(d.slider()->minimum(), 10);
        EXPECT_EQ(d.slider()->maximum(), 400);
        EXPECT_EQ(d.slider()->pageStep(), 10);
        EXPECT_EQ(d.slider()->value(), 100);
        EXPECT_EQ(d.slider()->tickPosition(), QSlider::NoTicks);
        EXPECT_EQ(child<QLabel>(d, 1101)->text(), "100 %");
        press(d, Ok);
    });
    trigger(Cmd::ChangeVolume);
    EXPECT_EQ(samples(), (std::vector<int8_t>{-7, 100, 9, -128, 127, 0}));
    EXPECT_EQ(state.store.buffers[1].blockStart, 1);  // the block stays
    EXPECT_EQ(state.store.buffers[1].blockEnd, 4);
}

TEST_F(VolumeWindowTest, SliderChoiceScalesEverySampleOnOkOnly) {
    struct Case {
        int percent;
        bool ok;
        const char* label;
        std::vector<int8_t> after;
    };
    // Samples are scaled by percent/100 and truncated toward zero, then clamped to int8, for
    // example 50 % gives -7 to -3, and 400 % gives 100 to 400, clamped to 127. The label pads the
    // percent to three digits ("050 %").
    for (const Case& c : std::vector<Case>{
             {50, false, "050 %", {-7, 100, 9, -128, 127, 0}},
             {50, true, "050 %", {-3, 50, 4, -64, 63, 0}},
             {10, true, "010 %", {0, 10, 0, -12, 12, 0}},
             {400, true, "400 %", {-28, 127, 36, -128, 127, 0}},
         }) {
        SCOPED_TRACE(c.percent);
        fillBuffer(state.store.buffers[1], {-7, 100, 9, -128, 127, 0});
        QString shown;
        whenVolumeOpens([&](CVolumeDlg& d) {
            d.slider()->setValue(c.percent);
            shown = d.percentLabel()->text();
            press(d, c.ok ? Ok : Cancel);
        });
        trigger(Cmd::ChangeVolume);
        EXPECT_EQ(shown, c.label);
        EXPECT_EQ(samples(), c.after);
    }
}

TEST_F(VolumeWindowTest, DraggedSliderCountsWhenItIsLetGo) {
    whenVolumeOpens([](CVolumeDlg& d) {
        // While the slider is held down, setValue moves neither the label nor volumeFactor; both
        // follow only on release, so 150 % then gives 9 to 13 and 100 to 127.
        d.slider()->setSliderDown(true);
        d.slider()->setValue(150);
        EXPECT_EQ(d.percentLabel()->text(), "100 %");
        EXPECT_EQ(d.volumeFactor(), 100);
        d.slider()->setSliderDown(false);
        EXPECT_EQ(d.percentLabel()->text(), "150 %");
        EXPECT_EQ(d.volumeFactor(), 150);
        press(d, Ok);
    });
    trigger(Cmd::ChangeVolume);
    EXPECT_EQ(samples(), (std::vector<int8_t>{-10, 127, 13, -128, 127, 0}));
}

TEST_F(VolumeWindowTest, MenuItemFollowsWhetherTheActiveBufferHoldsSamples) {
    EXPECT_TRUE(enabled(Cmd::ChangeVolume));
    click(static_cast<Ctl>(1002));
    EXPECT_FALSE(enabled(Cmd::ChangeVolume));
    click(Ctl::MainBuffer);
    EXPECT_TRUE(enabled(Cmd::ChangeVolume));
}
