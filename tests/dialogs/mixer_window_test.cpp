// The mixer through the real main window, on a fake mixer: start-up, the
// level sliders, the timer, the mute box, the Mixer setting dialog and exit.
#include "app/settings_file.h"
#include "dialogs/fake_mixer.h"
#include "dialogs/mixer_control.h"
#include "dialogs/mixer_dialog.h"
#include "settings_on_disk.h"
#include "support/main_window_fixture.h"
#include "view/request_scroll_bar.h"
#include "view/scroll_request.h"

#include <QAbstractButton>
#include <QApplication>
#include <QComboBox>
#include <QLabel>
#include <QTimer>
#include <functional>

namespace {

Settings savedSettingsIn(const TempDir& dir) {
    Settings s;
    // loadSettingsFile takes a lock; a local one is enough here because this copy is read from the
    // disk and not from state.settings.
    std::mutex lock;
    loadSettingsFile(dir.path(), s, lock);
    return s;
}

// Added to each mixer failure text when the program ends because of that failure.
constexpr const char* exitSuffix = " Program will exit and mixer will be disabled.";

MixerElement element(const std::string& name, bool playback, bool capture, bool withSwitch) {
    // A switch is given only for a side the element has; for example, element("Master", true,
    // false, true) gets a playback switch and no capture switch.
    return {name, 0, playback, capture, playback && withSwitch, capture && withSwitch};
}

// The sound server's mixer as device 0 ([Playback] Master, [Capture]
// Capture), a card as device 1 ([Playback] PCM, [Playback] Line without a
// switch, [Capture] Line).
class MixerWindowTest : public MainWindowTest {
protected:
    MixerWindowTest() {
        mixer.devices = {
            {"default", {element("Master", true, false, true), element("Capture", false, true, true)}},
            {"Card (hw:0)", {element("PCM", true, false, true), {"Line", 0, true, true, false, true}}},
        };
        // 1000 and 2000 are the levels "found at start", which exit is expected to put back.
        master() = 1000;
        captureLevel() = 2000;
        window->setMixer(mixer);
    }
    ~MixerWindowTest() override {
        if (!window->hasShutDown()) window->shutdown(0);
    }

    // These are references into the fake's storage, so a test can read what the window wrote and
    // also change a level as another program would.
    long& master() { return mixer.value(0, "Master", MixerSide::Playback); }
    long& captureLevel() { return mixer.value(0, "Capture", MixerSide::Capture); }
    bool& captureMuted() { return mixer.isMuted(0, "Capture", MixerSide::Capture); }

    // Starts with a settings file of the defaults the mixer picks, changed.
    bool startWith(const std::function<void(Settings&)>& change = {}) {
        writeSettingsFile(dir, [&](Settings& s) {
            s.MixerLineIn = 2;
            s.MixerWaveOut = 1;
            if (change) change(s);
        });
        return start();
    }

    Settings savedSettings() { return savedSettingsIn(dir); }

    FakeMixer mixer;
};

TEST_F(MixerWindowTest, DefaultsPickTheServersLinesAndStartAppliesTheLevels) {
    // Set to 3 first, to show that setDefaultSettings resets the mute line to 0, meaning none.
    state.settings.MixerMute = 3;
    window->setDefaultSettings();
    EXPECT_EQ(state.settings.MixerWaveOut, 1);
    EXPECT_EQ(state.settings.MixerLineIn, 2);
    EXPECT_EQ(state.settings.MixerMute, 0);

    ASSERT_TRUE(startWith());
    // PlayVol drives the capture line and RecVol drives Master; here both are written at their
    // default levels.
    EXPECT_EQ(captureLevel(), 32767);
    EXPECT_EQ(master(), 32767);
    EXPECT_TRUE(enabled(Ctl::RecVolSlider));
    EXPECT_TRUE(enabled(Ctl::VolSlider));
    // The mute box stays disabled because no mute line is chosen.
    EXPECT_FALSE(enabled(Ctl::Mute));

    window->shutdown(1);
    // 2000 and 1000 come back as 1998 and 996 after the round trip through the 0..10000 scale.
    EXPECT_EQ(captureLevel(), 1998) << "the level found at start, within the 0..10000 rounding";
    EXPECT_EQ(master(), 996);
    EXPECT_FALSE(captureMuted()) << "no mute line chosen";
    EXPECT_EQ(savedSettings().MixerLineIn, 2);
}

TEST_F(MixerWindowTest, SlidersSetTheLevelsAndTheTimerSetsBackWhatOthersChanged) {
    ASSERT_TRUE(startWith());
    // One LineRight step moves PlayVol and the horizontal slider to 5500.
    window->OnHScroll(static_cast<int>(ScrollRequest::LineRight), 0, Ctl::RecVolSlider);
    EXPECT_EQ(state.settings.PlayVol, 5500);
    EXPECT_EQ(window->scrollBar(Ctl::RecVolSlider)->value(), 5500);
    EXPECT_EQ(captureLevel(), levelToRaw(5500));
    // On the vertical slider, position 2000 gives RecVol 8000.
    window->OnVScroll(static_cast<int>(ScrollRequest::ThumbTrack), 2000, Ctl::VolSlider);
    EXPECT_EQ(state.settings.RecVol, 8000);
    EXPECT_EQ(master(), levelToRaw(8000));

    // writes counts every write to the fake; two ticks with the levels already in place must add
    // none.
    const int writes = mixer.writes;
    window->onMainTimer();
    window->onMainTimer();
    EXPECT_EQ(mixer.writes, writes) << "levels already in place are not written again";

    // Another program changes both lines, and one tick writes both back.
    captureLevel() = 5;
    master() = 6;
    window->onMainTimer();
    EXPECT_EQ(captureLevel(), levelToRaw(5500));
    EXPECT_EQ(master(), levelToRaw(8000));
}

TEST_F(MixerWindowTest, WithoutAMuteLineTheBoxStaysDisabled) {
    ASSERT_TRUE(startWith());
    EXPECT_FALSE(enabled(Ctl::Mute));
    // OnMuteToggle is the M key's handler.
    window->OnMuteToggle();
    EXPECT_FALSE(enabled(Ctl::Mute)) << "the M key only keeps it disabled";
    EXPECT_FALSE(window->button(Ctl::Mute)->isChecked());
    window->shutdown(1);
    EXPECT_FALSE(captureMuted());
}

TEST_F(MixerWindowTest, MuteBoxSwitchesTheMuteLineAndExitMutesIt) {
    ASSERT_TRUE(startWith([](Settings& s) {
        s.MixerMute = 2;
        s.MuteOnExit = 1;
    }));
    EXPECT_TRUE(enabled(Ctl::Mute));
    EXPECT_FALSE(captureMuted());
    click(Ctl::Mute);
    EXPECT_TRUE(window->button(Ctl::Mute)->isChecked());
    EXPECT_TRUE(captureMuted());
    click(Ctl::Mute);
    EXPECT_FALSE(window->button(Ctl::Mute)->isChecked());
    EXPECT_FALSE(captureMuted());
    window->shutdown(1);
    EXPECT_TRUE(captureMuted()) << "MuteOnExit";
}

TEST_F(MixerWindowTest, AFailingLineEndsTheProgramAndIsSavedAsNone) {
    ASSERT_TRUE(startWith());
    // Writes to Capture now fail. The next slider step then shuts the window down, shows
    // lineInSetFailed with the exit suffix, and saves the failing line as 0 while the wave-out
    // line is kept.
    mixer.unwritable.insert("Capture");
    window->OnHScroll(static_cast<int>(ScrollRequest::LineLeft), 0, Ctl::RecVolSlider);
    EXPECT_TRUE(window->hasShutDown());
    ASSERT_FALSE(prompts.messages.empty());
    EXPECT_EQ(prompts.messages.back().text, std::string(lineInSetFailed) + exitSuffix);
    EXPECT_EQ(savedSettings().MixerLineIn, 0);
    EXPECT_EQ(savedSettings().MixerWaveOut, 1);
}

TEST_F(MixerWindowTest, AFailingLineAtStartEndsTheStart) {
    // Reading Master fails at start, so start returns false and the wave-out line is saved as 0.
    mixer.unreadable.insert("Master");
    // Remembering the levels fails silently and zeroes the defaults' line, but
    // the settings file names it again.
    EXPECT_FALSE(startWith());
    EXPECT_TRUE(window->hasShutDown());
    ASSERT_FALSE(prompts.messages.empty());
    EXPECT_EQ(prompts.messages.back().text, std::string(waveOutGetFailed) + exitSuffix);
    EXPECT_EQ(savedSettings().MixerWaveOut, 0);
}

TEST_F(MixerWindowTest, LinesOfTheSettingsFileAreTheOnesRestoredAtExit) {
    mixer.value(1, "Line", MixerSide::Capture) = 1234;
    mixer.value(1, "PCM", MixerSide::Playback) = 4321;
    ASSERT_TRUE(startWith([](Settings& s) {
        s.MixerDevice = 1;
        s.MixerLineIn = 3;
        s.MixerWaveOut = 1;
    }));
    EXPECT_EQ(mixer.value(1, "Line", MixerSide::Capture), 32767);
    window->shutdown(1);
    EXPECT_EQ(mixer.value(1, "Line", MixerSide::Capture), 1232);  // level 188
    EXPECT_EQ(mixer.value(1, "PCM", MixerSide::Playback), 4318);  // level 659
    // Only the lines named in the file are remembered and restored; device 0 keeps its levels.
    EXPECT_EQ(captureLevel(), 2000) << "the defaults' device is left alone";
    EXPECT_EQ(master(), 1000);
}

TEST_F(MixerWindowTest, ExitGivesBackALineInLevelHeldByATransmission) {
    ASSERT_TRUE(startWith());
    state.settings.PlayVol = 0;
    // A transmission holds the line-in at 0 and keeps the operator's level aside; exit saves the
    // kept 7000 rather than the 0.
    state.savedLineInLevel = 7000;
    window->shutdown(1);
    EXPECT_EQ(savedSettings().PlayVol, 7000);
}

// The last run ended (killed) while a transmission held the line-in at 0:
// that 0 is its mute, not the operator's level, and is not given back at exit.
TEST_F(MixerWindowTest, ALineInLeftMutedByARunThatEndedWhileSendingGetsTheHeldLevelBack) {
    // foundAtStart is the raw capture level when the run starts, and heldByLastRun is the level
    // the last run recorded as held, with -1 for none. atExit is the expected raw level after
    // shutdown. Only a 0 found together with a held level is replaced: the first case gets 6500
    // back, through the raw-to-level rounding; the second keeps its 0; and the third keeps the
    // 3000 it found.
    struct Case {
        const char* name;
        long foundAtStart;
        int32_t heldByLastRun;
        long atExit;
    };
    for (const Case& c : std::initializer_list<Case>{
             {"muted by the last run", 0, 6500, levelToRaw(rawToLevel(levelToRaw(6500)))},
             {"the operator's own zero", 0, -1, 0},
             {"set again since", 3000, 6500, levelToRaw(rawToLevel(3000))},
         }) {
        SCOPED_TRACE(c.name);
        // The mixer state is cleared, so the levels remembered by the previous case's run do not
        // carry over.
        state.mixer = {};  // each case is a run of its own
        captureLevel() = c.foundAtStart;
        state.lineInHeldByLastRun = c.heldByLastRun;
        ASSERT_TRUE(startWith([](Settings& s) { s.PlayVol = 4000; }));
        EXPECT_EQ(captureLevel(), levelToRaw(4000));
        window->shutdown(1);
        EXPECT_EQ(captureLevel(), c.atExit);
        // A new window on the same state stands for the next run, and it needs the mixer set again
        // before it starts.
        window = std::make_unique<CMainDlg>(state, prompts, audio);
        window->setMixer(mixer);
    }
}

// Runs `act` on the Mixer setting dialog once it is open, then closes it
// with OK or Cancel.
void whenMixerDialogOpens(std::function<void(CMixerDlg*)> act, bool ok) {
    // A zero-time single shot runs once the event loop turns, which is inside the dialog's modal
    // loop, so it must be armed before trigger(). A failed ASSERT here returns only from the
    // lambda.
    QTimer::singleShot(0, [act, ok] {
        auto* dialog = qobject_cast<CMixerDlg*>(QApplication::activeModalWidget());
        ASSERT_NE(dialog, nullptr);
        act(dialog);
        if (ok) {
            dialog->accept();
        } else {
            dialog->reject();
        }
    });
}

void choose(QComboBox* list, int index) {
    // setCurrentIndex does not emit activated, which Qt emits only for user interaction, so the
    // signal is emitted by hand to run the dialog's handler.
    list->setCurrentIndex(index);
    emit list->activated(index);
}

QStringList entries(QComboBox* list) {
    QStringList texts;
    for (int i = 0; i < list->count(); ++i) texts << list->itemText(i);
    return texts;
}

// A disabled box beside a caption in full black reads as live: each caption
// of a mixer control looks as its control does.
TEST_F(MixerWindowTest, MixerCaptionsAreGreyedWithTheirControls) {
    // A caption is looked up by its exact text; a caption that is missing fails the test and
    // counts as disabled.
    const auto captionEnabled = [this](const QString& text) {
        for (const QLabel* label : window->findChildren<QLabel*>()) {
            if (label->text() == text) return label->isEnabled();
        }
        ADD_FAILURE() << text.toStdString();
        return false;
    };
    ASSERT_TRUE(startWith());
    ASSERT_FALSE(enabled(Ctl::Mute));
    EXPECT_FALSE(captionEnabled("mute"));
    EXPECT_TRUE(captionEnabled("RecVol:"));
    EXPECT_TRUE(captionEnabled("Vol"));

    whenMixerDialogOpens(
        [](CMixerDlg* d) {
            // 1114 is the line-in list, 1118 the wave-out list, 1119 the mute list and 1116 the
            // device list. After OK both level lines are None and the mute line is [Capture]
            // Capture.
            choose(d->list(1114), 0);
            choose(d->list(1118), 0);
            choose(d->list(1119), 2);
        },
        true);
    trigger(Cmd::Mixer);
    ASSERT_TRUE(enabled(Ctl::Mute));
    EXPECT_TRUE(captionEnabled("mute"));
    EXPECT_FALSE(captionEnabled("RecVol:"));
    EXPECT_FALSE(captionEnabled("Vol"));
}

TEST_F(MixerWindowTest, DialogShowsTheLinesAndRefusesALineWithoutMute) {
    ASSERT_TRUE(startWith());
    whenMixerDialogOpens(
        [this](CMixerDlg* d) {
            EXPECT_EQ(d->windowTitle(), "Mixer setting");
            EXPECT_EQ(entries(d->list(1116)), (QStringList{"default", "Card (hw:0)"}));
            EXPECT_EQ(d->list(1116)->currentIndex(), 0);
            for (int id : {1114, 1118, 1119})
                EXPECT_EQ(entries(d->list(id)),
                          (QStringList{"None", "[Playback] Master", "[Capture] Capture"}));
            EXPECT_EQ(d->list(1114)->currentIndex(), 2);
            EXPECT_EQ(d->list(1118)->currentIndex(), 1);
            EXPECT_EQ(d->list(1119)->currentIndex(), 0);

            // Choosing another device clears each list's shown choice, but choice() keeps the old
            // numbers until a line is picked.
            choose(d->list(1116), 1);  // the card
            EXPECT_EQ(entries(d->list(1119)),
                      (QStringList{"None", "[Playback] PCM", "[Playback] Line", "[Capture] Line"}));
            EXPECT_EQ(d->list(1114)->currentIndex(), -1) << "a new device's lists show no choice yet";
            EXPECT_EQ(d->choice().MixerLineIn, 2) << "the numbers stay until chosen";
            choose(d->list(1119), 3);
            EXPECT_EQ(d->choice().MixerMute, 3);
            // A line without a switch is refused with a message, and both the list and MixerMute
            // go back to the previous choice, 3.
            choose(d->list(1119), 2);  // [Playback] Line has no switch
            EXPECT_EQ(prompts.messages.back().text, "This slider does not have mute control.");
            EXPECT_EQ(d->choice().MixerMute, 3);
            EXPECT_EQ(d->list(1119)->currentIndex(), 3);

            // Choosing the device that is already shown picks that device's lines again: PCM for
            // wave-out and [Capture] Line for line-in.
            choose(d->list(1116), 1);  // the shown device again: Default
            EXPECT_EQ(d->choice().MixerWaveOut, 1);
            EXPECT_EQ(d->choice().MixerLineIn, 3);
            EXPECT_EQ(d->choice().MixerMute, 3) << "kept: no playback line with a switch matches";
            EXPECT_EQ(d->list(1114)->currentIndex(), 3);
            choose(d->list(1119), 0);
            EXPECT_EQ(d->choice().MixerMute, 0);
        },
        true);
    trigger(Cmd::Mixer);
    // OK saves the card and its line, and with the mute line at None the box is disabled.
    EXPECT_EQ(savedSettings().MixerDevice, 1);
    EXPECT_EQ(savedSettings().MixerLineIn, 3);
    EXPECT_FALSE(enabled(Ctl::Mute));

    // The card's lines are set on the next tick.
    window->onMainTimer();
    EXPECT_EQ(mixer.value(1, "Line", MixerSide::Capture), levelToRaw(state.settings.PlayVol));
}

TEST_F(MixerWindowTest, DialogCancelRestoresTheLinesAndTheSliders) {
    ASSERT_TRUE(startWith());
    whenMixerDialogOpens(
        [this](CMixerDlg* d) {
            choose(d->list(1114), 0);
            choose(d->list(1118), 0);
            choose(d->list(1119), 2);
            EXPECT_EQ(d->choice().MixerLineIn, 0);
            EXPECT_EQ(d->choice().MixerMute, 2);
        },
        true);
    trigger(Cmd::Mixer);
    EXPECT_FALSE(enabled(Ctl::RecVolSlider));
    EXPECT_FALSE(enabled(Ctl::VolSlider));
    EXPECT_TRUE(enabled(Ctl::Mute));

    whenMixerDialogOpens(
        [](CMixerDlg* d) {
            choose(d->list(1116), 1);
            choose(d->list(1114), 3);
        },
        false);
    trigger(Cmd::Mixer);
    EXPECT_EQ(state.settings.MixerDevice, 0);
    EXPECT_EQ(state.settings.MixerLineIn, 0);
    EXPECT_EQ(state.mixer.device, 0);
    ASSERT_EQ(state.mixer.lines.size(), 2u);
    EXPECT_EQ(state.mixer.lines[1].text, "[Capture] Capture");
}

TEST_F(MixerWindowTest, BrowsingInTheDialogSetsNothingThereAndCancelLeavesTheMixerAsItWas) {
    ASSERT_TRUE(startWith());
    mixer.value(1, "Line", MixerSide::Capture) = 1234;
    mixer.value(1, "PCM", MixerSide::Playback) = 4321;
    whenMixerDialogOpens(
        [this](CMixerDlg* d) {
            choose(d->list(1116), 1);
            choose(d->list(1114), 3);
            choose(d->list(1118), 1);
            // The timer and a transmission go on while the dialog is open.
            captureLevel() = 5;
            window->onMainTimer();
            window->OnHScroll(static_cast<int>(ScrollRequest::ThumbTrack), 7000, Ctl::RecVolSlider);
            EXPECT_EQ(captureLevel(), levelToRaw(7000)) << "the confirmed device is still served";
        },
        false);
    trigger(Cmd::Mixer);
    // After Cancel, neither the next tick nor exit touches the card that was only browsed.
    window->onMainTimer();
    EXPECT_EQ(mixer.value(1, "Line", MixerSide::Capture), 1234) << "only browsed, never chosen";
    EXPECT_EQ(mixer.value(1, "PCM", MixerSide::Playback), 4321);
    window->shutdown(1);
    EXPECT_EQ(mixer.value(1, "Line", MixerSide::Capture), 1234);
    EXPECT_EQ(captureLevel(), 1998) << "the level found at start";
}

TEST_F(MixerWindowTest, AStartThatEndsEarlyTouchesNoLine) {
    // 65535 on Master stands for a level that an early end must leave alone.
    master() = 65535;
    // The file's numbers belong to the card; the start ends at the sound
    // devices, before the mixer's turn.
    audio.bufferFailure[TestAudioBackend::index(SoundPair::Transmit)] = "gone";
    EXPECT_FALSE(startWith([](Settings& s) {
        s.MixerDevice = 1;
        s.MixerLineIn = 3;
        s.MixerWaveOut = 2;
        s.MixerMute = 3;
    }));
    EXPECT_EQ(prompts.texts().front(), "CreateSoundBuffer failed (Tx)");
    EXPECT_EQ(mixer.writes, 0);
    EXPECT_EQ(master(), 65535);
    EXPECT_EQ(captureLevel(), 2000);
    EXPECT_FALSE(captureMuted());
}

TEST_F(MixerWindowTest, TheFilesDeviceIsFoundByItsNameWhenTheNumbersMoved) {
    // Devices now carry ids. The dongle inserted at index 1 moves the saved card to index 2.
    mixer.devices[1].id = "hw:CARD=PCH";
    // A USB card came in before the card the file was saved with.
    mixer.devices.insert(mixer.devices.begin() + 1,
                         {"Dongle (hw:CARD=Dongle)", {element("PCM", true, false, true), element("Line", false, true, true)},
                          "hw:CARD=Dongle"});
    mixer.value(1, "Line", MixerSide::Capture) = 111;
    ASSERT_TRUE(startWith([](Settings& s) {
        s.MixerDevice = 1;
        s.MixerDeviceName = "hw:CARD=PCH";
        s.MixerLineIn = 3;
        s.MixerWaveOut = 1;
    }));
    // The start finds MixerDeviceName among the ids and renumbers MixerDevice to 2, so only that
    // card's line gets the level.
    EXPECT_EQ(state.settings.MixerDevice, 2);
    EXPECT_EQ(mixer.value(2, "Line", MixerSide::Capture), levelToRaw(5000));
    EXPECT_EQ(mixer.value(1, "Line", MixerSide::Capture), 111) << "another card";
    window->shutdown(1);
    EXPECT_EQ(savedSettings().MixerDevice, 2);
    EXPECT_EQ(savedSettings().MixerDeviceName, "hw:CARD=PCH");
}

TEST_F(MixerWindowTest, ADeviceThatIsNotThereGetsNothingAndKeepsItsLines) {
    ASSERT_TRUE(startWith([](Settings& s) {
        s.MixerDevice = 1;
        s.MixerDeviceName = "hw:CARD=Gone";
        s.MixerLineIn = 3;
        s.MixerWaveOut = 1;
    }));
    window->onMainTimer();
    window->OnHScroll(static_cast<int>(ScrollRequest::ThumbTrack), 7000, Ctl::RecVolSlider);
    // No device carries the saved id, so the timer and the slider write nothing.
    EXPECT_EQ(mixer.writes, 0);
    // The dialog shows no device chosen, not the card now at its old number.
    whenMixerDialogOpens([](CMixerDlg* d) { EXPECT_EQ(d->list(1116)->currentIndex(), -1); }, true);
    trigger(Cmd::Mixer);
    window->onMainTimer();
    window->shutdown(1);
    EXPECT_EQ(mixer.writes, 0);
    // Exit keeps the saved name and line number for when the device comes back.
    EXPECT_EQ(savedSettings().MixerDeviceName, "hw:CARD=Gone");
    EXPECT_EQ(savedSettings().MixerLineIn, 3);
}

// This fixture never calls setMixer, so the window runs without a mixer.
TEST_F(MainWindowTest, WithoutAMixerNothingIsSetAndNothingReported) {
    writeSettingsFile(dir, [](Settings& s) {
        s.MixerLineIn = 2;
        s.MixerWaveOut = 1;
        s.MixerMute = 2;
    });
    ASSERT_TRUE(start());
    // Line numbers from a machine that had a mixer are kept for it.
    const size_t shown = prompts.messages.size();
    // The slider still changes the setting without any mixer to write to.
    window->OnHScroll(static_cast<int>(ScrollRequest::LineRight), 0, Ctl::RecVolSlider);
    EXPECT_EQ(state.settings.PlayVol, 5500);
    whenMixerDialogOpens(
        [](CMixerDlg* d) {
            EXPECT_EQ(d->list(1116)->count(), 0);
            EXPECT_EQ(entries(d->list(1114)), QStringList{"None"});
        },
        true);
    trigger(Cmd::Mixer);
    window->OnMuteToggle();
    window->onMainTimer();
    window->shutdown(1);
    // No message is shown, and the line numbers from the file are saved unchanged.
    EXPECT_EQ(prompts.messages.size(), shown);
    EXPECT_EQ(savedSettingsIn(dir).MixerLineIn, 2);
}

}  // namespace
