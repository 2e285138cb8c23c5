// The program against Hamlib's dummy rig behind a rigctld of the test's own:
// PTT by CAT command, the dial in the title, and a rigctld killed while the
// transmitter is keyed.
#include "rigctld_server.h"
#include "support/tcp_peer.h"
#include "transmit/ptt_keying.h"
#include "transmit/rig_controller.h"
#include "transmit/transmit_window_fixture.h"

#include <QElapsedTimer>
#include <QTimer>
#include <cstdio>

namespace {

std::string firstLine(const std::string& text) { return text.substr(0, text.find('\n')); }

class RigEndToEndTest : public TransmitWindowTest {
protected:
    void SetUp() override {
        if (!rigctld.start()) GTEST_SKIP() << "needs rigctld and rigctl (Debian libhamlib-utils)";
        window->rig().setRigControl(makeHamlibRigControl());
    }

    bool startOnRig(int32_t txDelay) {
        return startWith([&](Settings& s) {
            s.RigModel = netRigctlModel;
            s.RigPort = rigctld.address();
            s.PttMethod = static_cast<int32_t>(PttKeying::Cat);
            s.TXDelay = txDelay;
        });
    }
    std::string pttOfRig() const { return firstLine(rigctld.rigctl({"t"}).out); }

    RigctldServer rigctld;
};

TEST_F(RigEndToEndTest, SendKeysTheRigBeforeTheTxDelayAndStopUnkeysIt) {
    ASSERT_TRUE(startOnRig(400));
    ASSERT_EQ(pttOfRig(), "0");
    std::string duringDelay;
    onSleep = [&](int ms) {
        if (ms == 400) duringDelay = pttOfRig();
    };
    click(sendButton(1));
    EXPECT_EQ(duringDelay, "1");
    EXPECT_EQ(state.TxState, 1);
    EXPECT_EQ(pttOfRig(), "1");
    click(Ctl::SendStop);
    EXPECT_EQ(pttOfRig(), "0");
    EXPECT_TRUE(prompts.messages.empty()) << prompts.messages[0].text;
}

TEST_F(RigEndToEndTest, TheDialSetOnTheRigShowsInTheTitle) {
    ASSERT_TRUE(startOnRig(0));
    ASSERT_EQ(rigctld.rigctl({"F", "144360000", "M", "USB", "2400"}).exitCode, 0);
    QElapsedTimer shown;
    shown.start();
    ASSERT_TRUE(waitFor([&] { return window->windowTitle().endsWith(" 144.360.000 USB"); }))
        << window->windowTitle().toStdString();
    // The dial is read every second: what the rig shows is in the title
    // within two.
    EXPECT_LE(shown.elapsed(), 2000);
    std::printf("[ figures  ] the frequency reached the title %lld ms after rigctl set it\n",
                static_cast<long long>(shown.elapsed()));
    ASSERT_EQ(rigctld.rigctl({"F", "7010000", "M", "CW", "500"}).exitCode, 0);
    ASSERT_TRUE(waitFor([&] { return window->windowTitle().endsWith(" 7.010.000 CW"); }))
        << window->windowTitle().toStdString();
}

// Restarting rigctld between two sendings is routine; the next one keys
// through the new rigctld instead of failing on the old connection.
TEST_F(RigEndToEndTest, ARigctldRestartedBetweenSendingsKeysTheNextOne) {
    ASSERT_TRUE(startOnRig(0));
    click(sendButton(1));
    ASSERT_EQ(pttOfRig(), "1");
    click(Ctl::SendStop);
    ASSERT_TRUE(rigctld.restart());
    click(sendButton(1));
    EXPECT_EQ(pttOfRig(), "1");
    EXPECT_TRUE(prompts.messages.empty()) << prompts.messages[0].text << "\n" << prompts.messages[0].detail;
    click(Ctl::SendStop);
    EXPECT_EQ(pttOfRig(), "0");
}

TEST_F(RigEndToEndTest, ARigctldKilledWhileKeyedGivesTheMessageAndTheWindowGoesOn) {
    ASSERT_TRUE(startOnRig(0));
    click(sendButton(1));
    ASSERT_EQ(pttOfRig(), "1");

    // How long the window thread is ever away from its events meanwhile.
    QElapsedTimer sinceLast;
    sinceLast.start();
    qint64 longestAway = 0;
    QTimer beat;
    QObject::connect(&beat, &QTimer::timeout, [&] { longestAway = std::max(longestAway, sinceLast.restart()); });
    beat.start(10);

    rigctld.kill();
    ASSERT_TRUE(waitFor([&] { return !prompts.messages.empty(); }));
    EXPECT_EQ(prompts.texts(), std::vector<std::string>{rigLostMessage});
    EXPECT_NE(prompts.messages[0].detail.find(mayStillBeKeyed), std::string::npos);
    EXPECT_EQ(state.TxState, 0);
    EXPECT_EQ(caption(Ctl::PttActive), "PTT Acti&ve is OFF (None)");
    // Still the operator's: recording, sending without keying, and the end.
    click(Ctl::Record);
    EXPECT_EQ(state.RecordState, 1);
    click(sendButton(2));
    EXPECT_EQ(state.TxState, 2);
    click(Ctl::SendStop);
    beat.stop();
    std::printf("[ figures  ] longest the window was away from its events: %lld ms\n",
                static_cast<long long>(longestAway));
    // The window waits for the rig at most a second (an unkey), never longer.
    EXPECT_LT(longestAway, 1500);
    window->shutdown(1);
    EXPECT_TRUE(window->hasShutDown());
    EXPECT_EQ(prompts.messages.size(), 1u);
}

// Another kind of server at the rigctld address (a typing slip, a port
// taken by something else) answered, but Hamlib only timed out on it: the
// operator was told the rig did not answer.
TEST_F(RigEndToEndTest, AServerThatIsNoRigctldIsNamedAsSuch) {
    TcpPeer ssh([](const std::string&) { return std::string(); }, "SSH-2.0-OpenSSH_9.2\r\n");
    ASSERT_TRUE(startWith([&](Settings& s) {
        s.RigModel = netRigctlModel;
        s.RigPort = ssh.address();
        s.PttMethod = static_cast<int32_t>(PttKeying::Cat);
    }));
    click(sendButton(1));
    ASSERT_EQ(prompts.texts(), std::vector<std::string>{catKeyFailedMessage});
    EXPECT_EQ(prompts.messages[0].detail,
              ssh.address() + " answers, but not as Hamlib's rigctld does (it said \"SSH-2.0-OpenSSH_9.2\")");
    EXPECT_EQ(caption(Ctl::PttActive), "PTT Acti&ve is OFF (None)");
}

}  // namespace
