// Send, Tune and Stop on the main window: captions, the PTT lines on fake
// serial lines, the line-in level, half duplex, and what reaches the card.
#include "transmit/keyer.h"
#include "transmit/transmit_window_fixture.h"

#include <QAbstractButton>
#include <QScrollBar>
#include <chrono>
#include <thread>

namespace {

// Adds to the window fixture a start on a given TX port.
class TransmitControlTest : public TransmitWindowTest {
protected:
    bool startOnPort(const std::string& port, const std::function<void(Settings&)>& more = {}) {
        // TXPort is set before `more` runs, so a case's own changes can still override it.
        return startWith([&](Settings& s) {
            s.TXPort = port;
            if (more) more(s);
        });
    }
};

// Send n sets TxState to n and ticks auto-send box n. Only that button is pressed and wrapped in
// asterisks, and the keyer gets that box's text. Tune is TxState 10, and Stop returns to 0 with
// every caption plain.
TEST_F(TransmitControlTest, SendShowsItsButtonPressedAndStopPutsEveryCaptionBack) {
    ASSERT_TRUE(startOnPort("None"));
    for (int n = 1; n <= 6; ++n) {
        SCOPED_TRACE(n);
        click(sendButton(n));
        EXPECT_EQ(state.TxState, n);
        EXPECT_EQ(state.AutoSendIndex, n);
        EXPECT_TRUE(window->button(autoSendBox(n))->isChecked());
        for (int k = 1; k <= 6; ++k) {
            EXPECT_EQ(caption(sendButton(k)),
                      k == n ? QString("*Send &%1*").arg(k) : QString("Send &%1").arg(k));
            EXPECT_EQ(pressed(sendButton(k)), k == n);
        }
        EXPECT_EQ(std::string(state.keyer.txText), edit(txBox(n))->text().toStdString());
    }
    click(Ctl::Tune);
    EXPECT_EQ(state.TxState, 10);
    EXPECT_EQ(caption(Ctl::Tune), "*&Tune*");
    EXPECT_TRUE(pressed(Ctl::Tune));
    EXPECT_EQ(caption(sendButton(6)), "Send &6");
    EXPECT_FALSE(pressed(sendButton(6)));

    click(Ctl::SendStop);
    EXPECT_EQ(state.TxState, 0);
    EXPECT_EQ(caption(Ctl::Tune), "&Tune");
    EXPECT_FALSE(pressed(Ctl::Tune));
    for (int k = 1; k <= 6; ++k) EXPECT_EQ(caption(sendButton(k)), QString("Send &%1").arg(k));
    EXPECT_TRUE(sleeps.empty());  // "None" waits for nothing
}

TEST_F(TransmitControlTest, LinesGoUpAndTxDelayPassesBeforeTheAudioStarts) {
    // The fixture records waits instead of sleeping, and onSleep looks at the state during the 320
    // ms one.
    ASSERT_TRUE(startOnPort("ttyUSB0", [](Settings& s) { s.TXDelay = 320; }));
    EXPECT_TRUE(serial.calls.empty()) << "start-up touched the port";
    bool upDuringDelay = false;
    // The sentinel shows whether the hook ran: seeing 0 afterwards means TxState was read during
    // the wait.
    int32_t txStateDuringDelay = -5;
    onSleep = [&](int ms) {
        if (ms != 320) return;
        upDuringDelay = serial.held();
        txStateDuringDelay = state.TxState;
    };
    click(sendButton(1));
    EXPECT_EQ(sleeps, std::vector<int>{320});
    EXPECT_TRUE(upDuringDelay);
    // The lines are up during the delay while TxState is still 0, so the order is key, wait, then
    // start the transmission.
    EXPECT_EQ(txStateDuringDelay, 0);
    EXPECT_EQ(state.TxState, 1);
    EXPECT_TRUE(serial.held());
    EXPECT_EQ(lastRaisedPort(), "ttyUSB0");

    click(Ctl::SendStop);
    EXPECT_FALSE(serial.held());
    EXPECT_EQ(linesLowered(), 1);
    EXPECT_TRUE(prompts.messages.empty());
}

// However TXDelay came to hold it (a value a dialog has not yet refused), the
// window waits no longer than Options allows while the transmitter is keyed.
TEST_F(TransmitControlTest, TheTxDelayWaitStaysWithinTheOptionsRange) {
    ASSERT_TRUE(startOnPort("ttyUSB0"));
    struct Case {
        int32_t txDelay;
        int waited;
    };
    // The wait is clamped to the range 0 to 5000 ms: 99999999 and 5001 give 5000, and -40 gives 0.
    // Each Send records exactly one wait.
    for (const Case c :
         {Case{99999999, 5000}, Case{5001, 5000}, Case{5000, 5000}, Case{0, 0}, Case{-40, 0}}) {
        state.settings.TXDelay = c.txDelay;
        sleeps.clear();
        click(sendButton(1));
        EXPECT_EQ(sleeps, std::vector<int>{c.waited}) << c.txDelay;
    }
}

// A repeated Send lowers once and raises again, waiting the fixture's 250 ms each time. The keyer
// ends at the same position as after the first start, so the restart begins from the text's start.
TEST_F(TransmitControlTest, ANewSendLowersAndRaisesTheLinesAndWaitsAgain) {
    ASSERT_TRUE(startOnPort("COM2"));
    // The worker keys the first ring's worth at once; the second send must
    // leave the keyer where the first one's start left it.
    click(sendButton(2));
    ASSERT_TRUE(waitFor([&] { return audio.transmitRing().playing(); }));
    const int32_t afterFirstFill = state.keyer.txTextPos;
    click(sendButton(2));
    ASSERT_TRUE(waitFor([&] { return audio.transmitRing().playing(); }));
    EXPECT_EQ(linesRaised(), 2);
    EXPECT_EQ(linesLowered(), 1);
    EXPECT_EQ(sleeps, (std::vector<int>{250, 250}));
    EXPECT_TRUE(serial.held());
    EXPECT_EQ(state.keyer.txTextPos, afterFirstFill);
}

TEST_F(TransmitControlTest, WithPortNoneOrNoSerialSupportNothingIsTouched) {
    ASSERT_TRUE(startOnPort("None"));
    click(sendButton(3));
    click(Ctl::Tune);
    click(Ctl::SendStop);
    EXPECT_EQ(linesRaised() + linesLowered(), 0);
    // With port "None" the PTT box is disabled and names the port in its caption.
    EXPECT_EQ(caption(Ctl::PttActive), "PTT Acti&ve is OFF (None)");
    EXPECT_FALSE(enabled(Ctl::PttActive));
}

TEST_F(TransmitControlTest, APortThatCannotBeOpenedBecomesNoneAndTheSendGoesOn) {
    // The fake fails every raise of ttyUSB7 with the default reason.
    failPort("ttyUSB7");
    ASSERT_TRUE(startOnPort("ttyUSB7", [](Settings& s) {
        s.PTTActive = 1;
        s.TXDelay = 90;
    }));
    EXPECT_EQ(caption(Ctl::PttActive), "PTT Acti&ve is ON (ttyUSB7)");
    // While the box is open the port is already "None": nothing tries it again.
    std::string portDuringBox;
    QString captionDuringBox;
    // The hook runs while the message box is shown, capturing the port and caption at that moment.
    prompts.whileShown = [&](const ScriptedPrompts::Shown&) {
        portDuringBox = state.settings.TXPort;
        captionDuringBox = caption(Ctl::PttActive);
    };
    click(sendButton(4));
    EXPECT_EQ(portDuringBox, "None");
    EXPECT_EQ(captionDuringBox, "PTT Acti&ve is OFF (None)");
    EXPECT_EQ(prompts.texts(),
              std::vector<std::string>{"Cannot open >ttyUSB7< port, TXPort will be NONE now"});
    // The system's reason is read in the box, as with the other devices.
    EXPECT_EQ(prompts.messages[0].detail, "No such file or directory");
    EXPECT_EQ(state.settings.TXPort, "None");
    EXPECT_EQ(caption(Ctl::PttActive), "PTT Acti&ve is OFF (None)");
    EXPECT_FALSE(enabled(Ctl::PttActive));
    // Ten failed raises each wait 10 ms, as in raiseWithRetries, and then the send still waits its
    // TXDelay of 90.
    std::vector<int> expected(10, 10);
    expected.push_back(90);
    EXPECT_EQ(sleeps, expected);
    // The send goes on unkeyed after the port is dropped.
    EXPECT_EQ(state.TxState, 4);
    EXPECT_FALSE(serial.held());

    Settings saved;
    ASSERT_EQ(loadSettingsFile(dir.path(), saved, state.settingsLock), SettingsLoad::Read);
    // The fallback to "None" is written to the settings file, not only kept in memory.
    EXPECT_EQ(saved.TXPort, "None");
    // Later sends touch no port and say nothing more.
    click(sendButton(4));
    EXPECT_EQ(prompts.messages.size(), 1u);
}

// PTT Active toggles only its flag and caption. Keying follows the port whatever the flag says.
TEST_F(TransmitControlTest, PttActiveOnlyShowsItsFlag) {
    ASSERT_TRUE(startOnPort("COM3"));
    EXPECT_EQ(caption(Ctl::PttActive), "PTT Acti&ve is OFF (COM3)");
    EXPECT_TRUE(enabled(Ctl::PttActive));
    click(Ctl::PttActive);
    EXPECT_EQ(state.settings.PTTActive, 1);
    EXPECT_EQ(caption(Ctl::PttActive), "PTT Acti&ve is ON (COM3)");
    click(sendButton(1));
    EXPECT_TRUE(serial.held());
    click(Ctl::PttActive);
    EXPECT_EQ(caption(Ctl::PttActive), "PTT Acti&ve is OFF (COM3)");
    EXPECT_TRUE(serial.held());  // keyed whatever the flag says

    EXPECT_EQ(caption(Ctl::AutoPeriod), "&Auto Period is OFF");
    click(Ctl::AutoPeriod);
    EXPECT_EQ(state.settings.AutoPeriod, 1);
    EXPECT_EQ(caption(Ctl::AutoPeriod), "&Auto Period is ON");
}

TEST_F(TransmitControlTest, ShutdownWhileSendingUnkeysAndGivesTheLineInLevelBack) {
    // With MixerLineIn 1, sending sets PlayVol to 0. A shutdown during the send must unkey and
    // save the operator's 6500 rather than the muted 0.
    ASSERT_TRUE(startOnPort("ttyS1", [](Settings& s) {
        s.MixerLineIn = 1;
        s.PlayVol = 6500;
    }));
    click(sendButton(1));
    EXPECT_TRUE(serial.held());
    EXPECT_EQ(state.settings.PlayVol, 0);
    window->shutdown(1);
    EXPECT_FALSE(serial.held());
    EXPECT_EQ(state.TxState, 0);
    Settings saved;
    ASSERT_EQ(loadSettingsFile(dir.path(), saved, state.settingsLock), SettingsLoad::Read);
    EXPECT_EQ(saved.PlayVol, 6500);
}

// With MixerLineIn 2 the slider follows the muting. savedLineInLevel holds the level to restore,
// and -1 means nothing is saved.
TEST_F(TransmitControlTest, TheLineInIsMutedWhileSendingThroughItsSlider) {
    ASSERT_TRUE(startOnPort("None", [](Settings& s) {
        s.MixerLineIn = 2;
        s.PlayVol = 4000;
    }));
    auto* slider = qobject_cast<QScrollBar*>(window->control(Ctl::RecVolSlider));
    EXPECT_EQ(slider->value(), 4000);
    click(Ctl::Tune);
    EXPECT_EQ(state.settings.PlayVol, 0);
    EXPECT_EQ(state.savedLineInLevel, 4000);
    EXPECT_EQ(slider->value(), 0);
    // A second transmission while muted must not overwrite the saved 4000 with the muted 0.
    click(sendButton(2));  // the level saved is the operator's, not the muted one
    EXPECT_EQ(state.savedLineInLevel, 4000);
    click(Ctl::SendStop);
    EXPECT_EQ(state.settings.PlayVol, 4000);
    EXPECT_EQ(state.savedLineInLevel, -1);
    EXPECT_EQ(slider->value(), 4000);
}

// Send ends a recording and Record ends a send, unkeying the lines.
TEST_F(TransmitControlTest, RecordAndSendEndEachOther) {
    ASSERT_TRUE(startOnPort("COM1"));
    click(Ctl::Record);
    ASSERT_EQ(state.RecordState, 1);
    click(sendButton(5));
    EXPECT_EQ(state.RecordState, 0);
    EXPECT_EQ(caption(Ctl::Record), "&Record");
    EXPECT_EQ(state.TxState, 5);
    click(Ctl::Record);
    EXPECT_EQ(state.RecordState, 1);
    EXPECT_EQ(state.TxState, 0);
    EXPECT_EQ(caption(sendButton(5)), "Send &5");
    EXPECT_FALSE(serial.held());
}

TEST_F(TransmitControlTest, HalfDuplexMakesTheOutputForEachTransmission) {
    // With no duplex rates, start-up ends in half duplex even though the fixture asked for full
    // duplex. The transmit buffer then exists only during each transmission, and Tune creates it a
    // second time.
    audio.duplexRates.clear();
    ASSERT_TRUE(startOnPort("None"));
    ASSERT_EQ(state.settings.FullDuplex, 0);
    const auto tx = TestAudioBackend::index(SoundPair::Transmit);
    EXPECT_FALSE(audio.bufferExists(SoundPair::Transmit));
    click(sendButton(1));
    EXPECT_TRUE(audio.bufferExists(SoundPair::Transmit));
    click(Ctl::SendStop);
    EXPECT_FALSE(audio.bufferExists(SoundPair::Transmit));
    EXPECT_FALSE(audio.deviceExists(SoundPair::Transmit));
    click(Ctl::Tune);
    EXPECT_EQ(audio.buffersCreated[tx], 2);
    EXPECT_TRUE(prompts.messages.empty());
}

// A missing sound server is shown and nothing is keyed; once it is back, the
// next Send goes out.
TEST_F(TransmitControlTest, HalfDuplexDeviceFailureKeysNothingAndTheNextSendWorks) {
    // The device failure is shown with its reason and nothing is keyed. Clearing the failure lets
    // the next Send key the lines.
    audio.duplexRates.clear();
    ASSERT_TRUE(startOnPort("ttyUSB0"));
    audio.deviceFailure[TestAudioBackend::index(SoundPair::Transmit)] = "busy";
    click(sendButton(1));
    ASSERT_FALSE(prompts.messages.empty());
    EXPECT_EQ(prompts.messages[0].text, "Cannot open the output device (TX2)");
    EXPECT_EQ(prompts.messages[0].detail, "busy");
    EXPECT_FALSE(window->hasShutDown());
    EXPECT_EQ(state.TxState, 0);
    EXPECT_FALSE(serial.held());
    EXPECT_EQ(caption(sendButton(1)), "Send &1");

    audio.deviceFailure[TestAudioBackend::index(SoundPair::Transmit)].clear();
    click(sendButton(1));
    EXPECT_EQ(state.TxState, 1);
    EXPECT_TRUE(serial.held());
}

TEST_F(TransmitControlTest, AnOutputFailureWhileSendingUnkeysAndPutsTheCaptionBack) {
    ASSERT_TRUE(startOnPort("ttyUSB0"));
    click(sendButton(2));
    ASSERT_TRUE(waitFor([&] { return audio.transmitRing().playing(); }));
    // The buffer is released under the worker, and the audio is advanced 5000 frames per poll
    // until the caption is restored.
    audio.releaseBuffer(SoundPair::Transmit);  // the device goes away under the worker
    ASSERT_TRUE(waitFor([&] {
        audio.advance(5000);
        return caption(sendButton(2)) == "Send &2";
    }));
    EXPECT_EQ(state.TxState, 0);
    EXPECT_FALSE(pressed(sendButton(2)));
    EXPECT_FALSE(serial.held());
    ASSERT_FALSE(prompts.messages.empty());
    EXPECT_EQ(prompts.messages[0].caption, "Error");
}

// What the card plays on the transmit ring is the keyer's output for the box's text.
TEST_F(TransmitControlTest, SendPutsTheKeyersSamplesOnTheTransmitRing) {
    // At the fixture's 8000 Hz, the played bytes are compared with a reference keyer that is given
    // the same text and settings.
    ASSERT_TRUE(startOnPort("None", [](Settings& s) {
        s.TXSpeed = 2000;
        s.TXTone = 1000;
    }));
    click(sendButton(4));  // "R <"
    ASSERT_TRUE(waitFor([&] { return audio.transmitRing().playing(); }));
    // The samples already played before the ring started are dropped, so 16000 fresh ones are
    // compared.
    audio.played[1].clear();
    audio.advance(16000);
    click(Ctl::SendStop);

    KeyerState k;
    loadTxText(k, "R <");
    const KeyerSettings ks{8000, 2000, 1000};
    // The reference keyer goes through the same calls as the worker, so its next 16000 bytes must
    // equal what the card played.
    fillTransmit(k, 4, ks, nullptr, 0);
    std::vector<uint8_t> expected(16000);
    fillTransmit(k, 4, ks, expected.data(), 16000);
    ASSERT_GE(audio.played[1].size(), 16000u);
    EXPECT_TRUE(std::equal(expected.begin(), expected.end(), audio.played[1].begin()));
}

}  // namespace
