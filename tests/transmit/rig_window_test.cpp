// Keying by CAT command through a fake rig and by a CM108 GPIO on a stand-in
// character device, beside the TX port's lines; the rig's dial in the title.
#include "support/fake_rig.h"
#include "support/hidraw_stand_in.h"
#include "transmit/fake_rig_control.h"
#include "transmit/ptt_keying.h"
#include "transmit/rig_controller.h"
#include "transmit/rig_worker.h"
#include "transmit/transmit_window_fixture.h"

#include <QAbstractButton>
#include <QElapsedTimer>

namespace {

using Kind = FakeRigControl::Call::Kind;

class RigWindowTest : public TransmitWindowTest {
protected:
    RigWindowTest() {
        rig = fitFakeRig(window->rig());
        window->rig().setDeviceFolder(dir / "dev");
        window->rig().setHidrawClassRoot(dir / "hidraw");
        std::filesystem::create_directories(dir / "dev");
    }
    ~RigWindowTest() override { rig->release(); }

    bool startKeyedBy(PttKeying keying, const std::function<void(Settings&)>& more = {}) {
        return startWith([&](Settings& s) {
            s.TXPort = "ttyUSB0";
            s.PttMethod = static_cast<int32_t>(keying);
            if (keying == PttKeying::Cat) {
                s.RigModel = netRigctlModel;
                s.RigPort = "localhost:4532";
            }
            if (keying == PttKeying::Cm108) s.PttDevice = "hidraw1";
            if (more) more(s);
        });
    }

    std::string title() const { return window->windowTitle().toStdString(); }
    static std::string gpioBytes(HidrawStandIn& device) {
        std::string out;
        for (unsigned char c : device.written()) out += std::to_string(c) + " ";
        return out;
    }
    Settings savedSettings() {
        Settings saved;
        EXPECT_EQ(loadSettingsFile(dir.path(), saved, state.settingsLock), SettingsLoad::Read);
        return saved;
    }

    FakeRigControl* rig = nullptr;  // owned by the window's rig thread
};

TEST_F(RigWindowTest, CatKeysBeforeTheTxDelayAndEveryEndOfSendingUnkeys) {
    ASSERT_TRUE(startKeyedBy(PttKeying::Cat, [](Settings& s) { s.TXDelay = 300; }));
    EXPECT_EQ(caption(Ctl::PttActive), "PTT Acti&ve is OFF (CAT)");
    // A run that ended keyed left nothing keyed for long: the start unkeys.
    ASSERT_TRUE(waitFor([&] { return !rig->pttCalls().empty(); }));
    EXPECT_EQ(rig->pttCalls(), std::vector<bool>{false});

    struct End {
        const char* name;
        std::function<void()> run;
    };
    const std::vector<End> ends = {
        {"Send Stop", [&] { click(Ctl::SendStop); }},
        {"Record", [&] {
             click(Ctl::Record);
             click(Ctl::Record);
         }},
        {"shutdown", [&] { window->shutdown(1); }},
    };
    for (const End& end : ends) {
        SCOPED_TRACE(end.name);
        bool keyedDuringDelay = false;
        onSleep = [&](int ms) {
            if (ms == 300) keyedDuringDelay = rig->keyed();
        };
        click(sendButton(1));
        EXPECT_TRUE(keyedDuringDelay);
        EXPECT_EQ(state.TxState, 1);
        end.run();
        EXPECT_FALSE(rig->keyed());
        EXPECT_FALSE(serial.held());  // the TX port is not what keys
    }
    EXPECT_TRUE(serial.calls.empty());
    for (const auto& m : prompts.messages) EXPECT_EQ(m.caption, "Error") << m.text;
}

// On a window of its own: the send after an output that went away is not
// what this watches.
TEST_F(RigWindowTest, CatUnkeysWhenTheOutputFails) {
    ASSERT_TRUE(startKeyedBy(PttKeying::Cat, [](Settings& s) { s.TXDelay = 300; }));
    ASSERT_TRUE(waitFor([&] { return !rig->pttCalls().empty(); }));
    bool keyedDuringDelay = false;
    onSleep = [&](int ms) {
        if (ms == 300) keyedDuringDelay = rig->keyed();
    };
    click(sendButton(1));
    EXPECT_TRUE(keyedDuringDelay);
    ASSERT_TRUE(waitFor([&] { return audio.transmitRing().playing(); }));
    audio.releaseBuffer(SoundPair::Transmit);
    ASSERT_TRUE(waitFor([&] {
        audio.advance(5000);
        return state.TxState == 0;
    }));
    EXPECT_FALSE(rig->keyed());
    EXPECT_FALSE(serial.held());
}

TEST_F(RigWindowTest, ARigThatWillNotKeyFallsBackToNoneWithItsError) {
    rig->failPtt("Feature not available");
    ASSERT_TRUE(startKeyedBy(PttKeying::Cat, [](Settings& s) { s.TXDelay = 80; }));
    ASSERT_TRUE(waitFor([&] { return !rig->pttCalls().empty(); }));
    int32_t methodDuringBox = -1;
    prompts.whileShown = [&](const ScriptedPrompts::Shown&) { methodDuringBox = state.settings.PttMethod; };
    click(sendButton(2));
    ASSERT_EQ(prompts.texts(), std::vector<std::string>{catKeyFailedMessage});
    EXPECT_EQ(prompts.messages[0].detail, "Feature not available");
    EXPECT_EQ(methodDuringBox, static_cast<int32_t>(PttKeying::None));
    EXPECT_EQ(caption(Ctl::PttActive), "PTT Acti&ve is OFF (None)");
    EXPECT_EQ(sleeps, std::vector<int>{80});  // the sending goes on without keying
    EXPECT_EQ(state.TxState, 2);
    EXPECT_EQ(savedSettings().PttMethod, static_cast<int32_t>(PttKeying::None));

    // The next period keys nothing and says nothing.
    const size_t pttCalls = rig->pttCalls().size();
    click(sendButton(2));
    EXPECT_EQ(rig->pttCalls().size(), pttCalls);
    EXPECT_EQ(prompts.messages.size(), 1u);
}

// A rig that stops answering costs the window a bounded wait, not the program.
TEST_F(RigWindowTest, ARigThatHangsCostsABoundedWaitAndKeysNothingLater) {
    ASSERT_TRUE(startKeyedBy(PttKeying::Cat));
    ASSERT_TRUE(waitFor([&] { return !rig->pttCalls().empty(); }));
    rig->hang();
    click(sendButton(1));
    ASSERT_EQ(prompts.texts(), std::vector<std::string>{catKeyFailedMessage});
    EXPECT_EQ(prompts.messages[0].detail, rigSilentReason);
    EXPECT_EQ(state.TxState, 1);
    click(Ctl::SendStop);
    EXPECT_EQ(state.TxState, 0);
    rig->release();
    // The key the window gave up on is taken back on the rig thread.
    ASSERT_TRUE(waitFor([&] { return rig->pttCalls().size() >= 3; }));
    EXPECT_FALSE(rig->keyed());
}

TEST_F(RigWindowTest, ARigLostWhileSendingEndsTheSendingAndSaysTheTransmitterMayBeKeyed) {
    ASSERT_TRUE(startKeyedBy(PttKeying::Cat));
    click(sendButton(3));
    ASSERT_TRUE(rig->keyed());
    rig->lose("IO error");
    ASSERT_TRUE(waitFor([&] { return !prompts.messages.empty(); }));
    ASSERT_EQ(prompts.texts(), std::vector<std::string>{rigLostMessage});
    EXPECT_EQ(prompts.messages[0].detail, std::string("IO error\n") + mayStillBeKeyed);
    EXPECT_EQ(state.TxState, 0);
    EXPECT_EQ(caption(sendButton(3)), "Send &3");
    EXPECT_EQ(state.settings.PttMethod, static_cast<int32_t>(PttKeying::None));
    // The rig back later is unkeyed, in case it was keyed all along.
    rig->back();
    ASSERT_TRUE(waitFor([&] { return rig->pttCalls().back() == false && !rig->keyed(); }));
    EXPECT_EQ(prompts.messages.size(), 1u);
}

TEST_F(RigWindowTest, AnUnkeyThatFailsSaysSoAndFallsBack) {
    ASSERT_TRUE(startKeyedBy(PttKeying::Cat));
    click(sendButton(1));
    rig->failPtt("Command rejected by the rig");
    click(Ctl::SendStop);
    ASSERT_EQ(prompts.texts(), std::vector<std::string>{unkeyFailedMessage});
    EXPECT_EQ(prompts.messages[0].detail, std::string("Command rejected by the rig\n") + mayStillBeKeyed);
    EXPECT_EQ(state.settings.PttMethod, static_cast<int32_t>(PttKeying::None));
}

TEST_F(RigWindowTest, Cm108KeysTheGpioBeforeTheTxDelayAndStopLowersIt) {
    HidrawStandIn device(dir / "hidraw");
    ASSERT_TRUE(device.ready());
    window->rig().setDeviceFolder(device.folder);
    ASSERT_TRUE(startKeyedBy(PttKeying::Cm108, [&](Settings& s) {
        s.TXDelay = 200;
        s.PttDevice = device.name;
    }));
    EXPECT_EQ(caption(Ctl::PttActive), "PTT Acti&ve is OFF (CM108)");
    EXPECT_EQ(gpioBytes(device), "0 0 0 4 0 ");  // the start lowers what a killed run left high
    std::string duringDelay;
    onSleep = [&](int ms) {
        if (ms == 200) duringDelay = gpioBytes(device);
    };
    click(sendButton(1));
    EXPECT_EQ(duringDelay, "0 0 4 4 0 ");
    click(Ctl::SendStop);
    EXPECT_EQ(gpioBytes(device), "0 0 0 4 0 ");
    EXPECT_TRUE(serial.calls.empty());
    EXPECT_TRUE(rig->calls().empty()) << "no rig is chosen";
    EXPECT_TRUE(prompts.messages.empty());
}

// The keying that failed is the PTT method, and the message says so.
TEST_F(RigWindowTest, ACm108DeviceThatIsMissingGetsThePortMessageAndFallsBack) {
    ASSERT_TRUE(startKeyedBy(PttKeying::Cm108));
    click(sendButton(1));
    ASSERT_EQ(prompts.texts(), std::vector<std::string>{"Cannot open >hidraw1< port, PTT will be NONE now"});
    EXPECT_EQ(prompts.messages[0].detail, "No such file or directory");
    EXPECT_EQ(state.settings.PttMethod, static_cast<int32_t>(PttKeying::None));
    EXPECT_EQ(state.settings.TXPort, "ttyUSB0");  // the TX port was not what failed
    EXPECT_EQ(savedSettings().PttMethod, static_cast<int32_t>(PttKeying::None));
    EXPECT_EQ(caption(Ctl::PttActive), "PTT Acti&ve is OFF (None)");
}

// A regular file in /dev (or a disk) named as the CM108 device took five
// bytes at the start and at every key and unkey.
TEST_F(RigWindowTest, ACm108DeviceThatIsNoHidrawDeviceIsRefusedAtTheStartAndNeverWritten) {
    writeFile(dir / "dev" / "hidraw1", "");
    ASSERT_TRUE(startKeyedBy(PttKeying::Cm108));
    ASSERT_EQ(prompts.texts(), std::vector<std::string>{"Cannot open >hidraw1< port, PTT will be NONE now"});
    EXPECT_EQ(prompts.messages[0].detail, "Not a hidraw device but a file");
    EXPECT_EQ(state.settings.PttMethod, static_cast<int32_t>(PttKeying::None));
    EXPECT_EQ(caption(Ctl::PttActive), "PTT Acti&ve is OFF (None)");
    EXPECT_EQ(savedSettings().PttMethod, static_cast<int32_t>(PttKeying::None));
    click(sendButton(1));
    click(Ctl::SendStop);
    EXPECT_EQ(readFile(dir / "dev" / "hidraw1"), "");
    EXPECT_EQ(prompts.messages.size(), 1u);
}

// A file of an older copy: the 56 lines only. It keys through the TX port,
// as before, and talks to no rig.
TEST_F(RigWindowTest, AFiftySixLineFileKeysThroughTheTxPortAsBefore) {
    Settings s;
    setDefaultSettingValues(s, dir.path().string());
    s.TXPort = "COM2";
    s.TXDelay = 150;
    for (int n = 0; n < 6; ++n) s.TX[n] = "QRZ <";
    std::string file = formatSettingsFile(s);
    size_t end = 0;
    for (int line = 0; line < 56; ++line) end = file.find("\r\n", end) + 2;
    writeFile(dir / "pingvale.ini", file.substr(0, end));
    window->setSerialLines(serial);
    window->setSleepFunction([this](int ms) { sleeps.push_back(ms); });
    ASSERT_TRUE(start());
    EXPECT_EQ(state.settings.RigModel, 0);
    EXPECT_EQ(state.settings.PttMethod, 0);
    EXPECT_EQ(caption(Ctl::PttActive), "PTT Acti&ve is OFF (COM2)");
    click(sendButton(1));
    EXPECT_EQ(lastRaisedPort(), "COM2");
    EXPECT_TRUE(serial.held());
    EXPECT_EQ(sleeps, std::vector<int>{150});
    click(Ctl::SendStop);
    EXPECT_FALSE(serial.held());
    EXPECT_EQ(title(), "Pingvale 2000 (01.07.2000) by QZ7XK ");
    // Longer than the rig's reading period: any reading would have come.
    QElapsedTimer waited;
    waited.start();
    waitFor([&] { return waited.elapsed() > 1500; });
    EXPECT_TRUE(rig->calls().empty());
}

TEST_F(RigWindowTest, TheTitleShowsTheRigsDialWhileItAnswers) {
    ASSERT_TRUE(startKeyedBy(PttKeying::SerialLines, [](Settings& s) {
        s.RigModel = 3073;
        s.RigPort = "ttyUSB1";
        s.RigSpeed = 19200;
    }));
    ASSERT_TRUE(waitFor([&] { return title() == "Pingvale 2000 (01.07.2000) by QZ7XK 144.360.000 USB"; }))
        << title();
    ASSERT_FALSE(rig->calls().empty());
    EXPECT_TRUE(rig->calls()[0].config == (RigConfig{3073, "ttyUSB1", 19200}));
    rig->tune(7010000, "CW");
    ASSERT_TRUE(waitFor([&] { return title().ends_with("QZ7XK 7.010.000 CW"); })) << title();
    rig->lose("Communication timed out");
    ASSERT_TRUE(waitFor([&] { return title().ends_with("QZ7XK "); })) << title();
    EXPECT_TRUE(prompts.messages.empty()) << "not keyed by the rig: nothing to say";
    // A buffer's name stays where it was, the dial after it.
    rig->back();
    ASSERT_TRUE(waitFor([&] { return title().ends_with("QZ7XK 7.010.000 CW"); })) << title();
}

}  // namespace
