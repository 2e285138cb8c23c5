/*
 * Opens the Decode settings dialog from the main window and works it from inside its own modal
 * loop. A zero-delay timer runs each test body once the dialog is the active modal widget. The
 * tests check how the dialog limits the band on opening and draws its spectrum and band strip when
 * its timer fires. They also check how it follows clicks and drags over the picture, restores the
 * band on cancel and writes it to the settings file on OK.
 */
#include "analysis/decode_dialog.h"
#include "analysis/analysis_pictures.h"
#include "app/settings_file.h"
#include "support/main_window_fixture.h"
#include "support/test_signals.h"
#include "view/request_scroll_bar.h"

#include <QApplication>
#include <QLabel>
#include <QMouseEvent>
#include <QPushButton>
#include <QScrollBar>
#include <QTimer>
#include <functional>

namespace {

void mouse(QWidget* w, QEvent::Type type, int x, int y, Qt::MouseButton button, Qt::MouseButtons held) {
    const QPointF at(x, y);
    // Sent synchronously, so the dialog has handled the event when this returns.
    QMouseEvent event(type, at, w->mapToGlobal(at), button, held, Qt::NoModifier);
    QApplication::sendEvent(w, &event);
}

// Runs `act` on the Decode settings dialog once it is open.
void whenDecodeDialogOpens(std::function<void(CDecodeDlg*)> act) {
    // Opening the dialog blocks in its modal loop, so the action must be queued before the trigger
    // and runs from that loop.
    QTimer::singleShot(0, [act] {
        auto* dialog = qobject_cast<CDecodeDlg*>(QApplication::activeModalWidget());
        ASSERT_NE(dialog, nullptr);
        act(dialog);
        // Rejecting a dialog that is still open ends the modal loop so the test can go on.
        if (dialog->isVisible()) dialog->reject();
    });
}

class DecodeDialogTest : public MainWindowTest {
protected:
    void SetUp() override {
        ASSERT_TRUE(start());
        SampleBuffer& b = state.store.buffers[1];
        // A tone keyed at 2100 Hz gives the spectrum a bright row to find.
        fillBuffer(b, keyedSamples({22050, 2000, 2100, 100, 0}, "TTTTT", 0, 3000));
        window->selectBuffer(1);
    }
};

}  // namespace

TEST_F(DecodeDialogTest, OpensWithTheBandLimitedAndDrawsOnTheTimer) {
    state.settings.DecodeFreq = 100;
    state.settings.DecodeWidth = 1500;
    whenDecodeDialogOpens([this](CDecodeDlg* d) {
        EXPECT_EQ(d->windowTitle(), "Decode settings");
        // Opening applies the band limits at once: 100 Hz with width 1500 is raised to 750.
        EXPECT_EQ(state.settings.DecodeFreq, 750);
        EXPECT_EQ(d->label(1109)->text(), "Range: 0750-4250");
        EXPECT_EQ(d->scrollBar(1104)->minimum(), 750);
        EXPECT_EQ(d->scrollBar(1104)->maximum(), 4250);
        EXPECT_EQ(d->label(1110)->text(), "Range: 0050-1500");
        EXPECT_EQ(d->label(1106)->text(), "0750 Hz");
        EXPECT_EQ(d->label(1107)->text(), "1500 Hz (0000-1500 Hz)");
        EXPECT_TRUE(d->pictureTimer().isActive());
        EXPECT_TRUE(d->pictureTimer().isSingleShot());
        EXPECT_EQ(d->pictureTimer().interval(), 500);
        // The timer slot is called directly instead of waiting its 500 ms.
        d->OnTimer();
        EXPECT_FALSE(d->pictureTimer().isActive());
        EXPECT_EQ(d->label(1108)->text(), "Spectrum at view (000000)");
        const QImage& c = d->canvas();
        // The band at 2100 Hz is bright; band lines in WaveRecord and
        // WaveSignal colours; the strip below shows the keyed tone.
        EXPECT_GT(qGray(c.pixel(20, 17 + bandRow(10))), 100);
        // The row of 750 Hz is 17 + 750 x 108 / 5000 = 33.2, so 17 + 16; 1500 Hz lands on 17 + 32.
        EXPECT_EQ(c.pixel(200, 17 + 16), colorFromSetting(state.settings.WaveSignal));  // 750 Hz
        EXPECT_EQ(c.pixel(200, 17 + 32), colorFromSetting(state.settings.WaveRecord));  // 1500 Hz
        EXPECT_EQ(c.pixel(200, 17), colorFromSetting(state.settings.WaveRecord));       // 0 Hz
    });
    trigger(Cmd::DecodeSettings);
}

TEST_F(DecodeDialogTest, MouseChoosesTheBandAndCancelRestoresIt) {
    state.settings.DecodeFreq = 2000;
    state.settings.DecodeWidth = 1500;
    whenDecodeDialogOpens([this](CDecodeDlg* d) {
        d->OnTimer();
        mouse(d, QEvent::MouseButtonPress, 100, 39, Qt::LeftButton, Qt::LeftButton);
        // A left press at row 39 (1018 Hz) starts a 50 Hz band above it.
        EXPECT_EQ(state.settings.DecodeFreq, 1043);
        EXPECT_EQ(state.settings.DecodeWidth, 50);
        mouse(d, QEvent::MouseMove, 100, 60, Qt::NoButton, Qt::LeftButton);
        mouse(d, QEvent::MouseButtonRelease, 100, 60, Qt::LeftButton, Qt::NoButton);
        EXPECT_EQ(state.settings.DecodeWidth, 972);  // from 1018 to 1990 Hz
        // The centre is 1018 + 972 / 2 = 1504.
        EXPECT_EQ(state.settings.DecodeFreq, 1504);
        mouse(d, QEvent::MouseButtonPress, 100, 82, Qt::RightButton, Qt::RightButton);
        // A right press moves the centre to the clicked row, 3009 Hz.
        EXPECT_EQ(state.settings.DecodeFreq, 3009);
        mouse(d, QEvent::MouseButtonPress, 100, 140, Qt::LeftButton, Qt::LeftButton);  // outside
        EXPECT_EQ(state.settings.DecodeFreq, 3009);
        d->reject();
    });
    trigger(Cmd::DecodeSettings);
    // Cancel put back the values the dialog opened with.
    EXPECT_EQ(state.settings.DecodeFreq, 2000);
    EXPECT_EQ(state.settings.DecodeWidth, 1500);
}

TEST_F(DecodeDialogTest, OkKeepsTheBandInTheSettingsFile) {
    state.settings.DecodeFreq = 2000;
    state.settings.DecodeWidth = 1500;
    whenDecodeDialogOpens([](CDecodeDlg* d) {
        d->scrollBar(1104)->triggerAction(QAbstractSlider::SliderPageStepAdd);
        d->scrollBar(1105)->triggerAction(QAbstractSlider::SliderSingleStepSub);
        qobject_cast<QPushButton*>(d->control(1))->click();
    });
    click(Ctl::DecodeSettings);
    // A page step raised the frequency by 250 and a single step lowered the width by 50; control 1
    // is the OK button.
    EXPECT_EQ(state.settings.DecodeFreq, 2250);
    EXPECT_EQ(state.settings.DecodeWidth, 1450);
    Settings saved;
    // The values reached the settings file too, not only the settings held in memory.
    ASSERT_EQ(loadSettingsFile(dir.path(), saved, state.settingsLock), SettingsLoad::Read);
    EXPECT_EQ(saved.DecodeFreq, 2250);
    EXPECT_EQ(saved.DecodeWidth, 1450);
}

TEST_F(DecodeDialogTest, EmptyBufferShowsNoData) {
    window->selectBuffer(6);
    whenDecodeDialogOpens([this](CDecodeDlg* d) {
        d->OnTimer();
        const QImage& c = d->canvas();
        // The strip stays the background colour.
        EXPECT_EQ(c.pixel(100, 160), colorFromSetting(state.settings.WaveBk));
        // Without data the label loses its position part.
        EXPECT_EQ(d->label(1108)->text(), "Spectrum:");
    });
    trigger(Cmd::DecodeSettings);
}

TEST_F(DecodeDialogTest, BandStripIsTakenOncePerBandLikeTheSpectrogram) {
    state.settings.DecodeFreq = 2083;  // the row of y 62
    state.settings.DecodeWidth = 500;
    whenDecodeDialogOpens([this](CDecodeDlg* d) {
        d->OnTimer();
        auto strip = [d] { return d->canvas().copy(0, 144, 368, 31); };
        const QImage taken = strip();
        ASSERT_GT(qGray(taken.pixel(20, 16)), 100);  // the keyed tone
        // Redraws that keep the band keep the strip taken with the spectrogram.
        SampleBuffer& b = state.store.active();
        // With the samples zeroed, any freshly taken strip would be dark, so an unchanged strip
        // proves it was not taken again.
        std::fill(b.data.get(), b.data.get() + b.length, int8_t{0});
        // A right press at row 62 sets the same 2083 Hz, so the band does not change.
        mouse(d, QEvent::MouseButtonPress, 100, 62, Qt::RightButton, Qt::RightButton);
        mouse(d, QEvent::MouseButtonRelease, 100, 62, Qt::RightButton, Qt::NoButton);
        ASSERT_EQ(state.settings.DecodeFreq, 2083);
        EXPECT_EQ(strip(), taken);
        // A new band takes it afresh.
        d->scrollBar(1105)->triggerAction(QAbstractSlider::SliderSingleStepSub);
        EXPECT_EQ(qGray(strip().pixel(20, 16)), 0);
    });
    trigger(Cmd::DecodeSettings);
}
