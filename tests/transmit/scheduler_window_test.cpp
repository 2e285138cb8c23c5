// The period scheduler in the main window, driven through its clock.
#include "transmit/transmit_window_fixture.h"

#include <QCheckBox>
#include <QKeyEvent>

namespace {

class SchedulerWindowTest : public TransmitWindowTest {
protected:
    // Period 60, Auto Period on, text 2 ticked, the window's clock at 12:03:30.
    bool startScheduled(Qt::CheckState startFirst, bool recording, const std::string& port = "None") {
        window->setClockSource([this] { return now; });
        now.hour = 12;
        setTime(3, 30);
        if (!startWith([&](Settings& s) {
                s.Period = 60;
                s.AutoPeriod = 1;
                s.TXPort = port;
            }))
            return false;
        static_cast<QCheckBox*>(window->control(Ctl::StartFirst))->setCheckState(startFirst);
        click(autoSendBox(2));
        if (recording) click(Ctl::Record);
        return true;
    }

    void setTime(int minute, int second) {
        now.minute = minute;
        now.second = second;
    }
    // The clock runs on: the second before is seen first (the same second
    // twice in a row would count as no new second).
    void tickAt(int minute, int second) {
        const int before = minute * 60 + second - 1;
        setTime(before / 60, before % 60);
        window->secondTick(1);
        setTime(minute, second);
        window->secondTick(1);
    }
    bool sending() const { return state.TxState == 2; }
    bool recording() const { return state.RecordState == 1; }

    LocalTime now;
};

TEST_F(SchedulerWindowTest, StartFirstDecidesWhichMinutesSend) {
    struct Case {
        const char* name;
        Qt::CheckState box;
        bool sendsInEvenMinutes;
    };
    const Case cases[] = {{"checked", Qt::Checked, true}, {"unchecked", Qt::Unchecked, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        window = std::make_unique<CMainDlg>(state, prompts, audio);
        ASSERT_TRUE(startScheduled(c.box, true));
        tickAt(3, 59);  // the first run only learns the period
        EXPECT_TRUE(recording());
        EXPECT_EQ(state.TxState, 0);

        tickAt(4, 0);
        EXPECT_EQ(sending(), c.sendsInEvenMinutes);
        EXPECT_EQ(recording(), !c.sendsInEvenMinutes);
        EXPECT_EQ(pressed(sendButton(2)), c.sendsInEvenMinutes);
        tickAt(4, 30);
        EXPECT_EQ(sending(), c.sendsInEvenMinutes);

        tickAt(5, 0);
        EXPECT_EQ(sending(), !c.sendsInEvenMinutes);
        EXPECT_EQ(recording(), c.sendsInEvenMinutes);
        EXPECT_EQ(state.LastActionSecond, 300);
        window->shutdown(0);
    }
}

TEST_F(SchedulerWindowTest, IndeterminateTurnsTheStationRoundAtEveryBoundary) {
    ASSERT_TRUE(startScheduled(Qt::PartiallyChecked, true));
    tickAt(3, 59);
    tickAt(4, 0);
    EXPECT_TRUE(sending());
    tickAt(5, 0);
    EXPECT_TRUE(recording());
    EXPECT_EQ(state.TxState, 0);
    tickAt(6, 0);
    EXPECT_TRUE(sending());
}

TEST_F(SchedulerWindowTest, WithoutATickedTextTheStationOnlyRecords) {
    ASSERT_TRUE(startScheduled(Qt::Checked, false));
    click(autoSendBox(2));  // unticked again
    ASSERT_EQ(state.AutoSendIndex, 0);
    tickAt(3, 59);
    EXPECT_FALSE(recording());
    tickAt(4, 0);
    EXPECT_TRUE(recording());
    ASSERT_TRUE(waitFor([&] {
        audio.advance(1000);
        return state.CaptureWritePos > 0;
    }));
    tickAt(5, 0);
    EXPECT_TRUE(recording());
    EXPECT_GT(state.CaptureWritePos, 0);  // left alone, not restarted
    EXPECT_EQ(state.TxState, 0);
}

TEST_F(SchedulerWindowTest, ASendByHandJustBeforeTheBoundaryHoldsTheSchedulerBack) {
    ASSERT_TRUE(startScheduled(Qt::Checked, true));
    tickAt(4, 0);  // learns period 4
    setTime(4, 57);
    click(sendButton(3));
    EXPECT_EQ(state.LastActionSecond, 297);
    tickAt(5, 0);
    EXPECT_EQ(state.TxState, 3);
    EXPECT_FALSE(recording());
}

TEST_F(SchedulerWindowTest, NothingSwitchesWhileAutoPeriodIsOff) {
    ASSERT_TRUE(startScheduled(Qt::Checked, true));
    click(Ctl::AutoPeriod);
    tickAt(3, 59);
    tickAt(4, 0);
    EXPECT_TRUE(recording());
    EXPECT_EQ(state.TxState, 0);
}

// A message box runs a nested event loop in which the timer goes on. A
// boundary there waits until the send that showed the box has ended, then
// switches at the next tick: never recording and sending at once, never a
// second send to the port that just failed.
TEST_F(SchedulerWindowTest, ABoundaryDuringAPortMessageWaitsForTheSendThatShowedIt) {
    struct Boundary {
        int minute;
    };
    struct Case {
        const char* name;
        std::vector<Boundary> inTheBox;
        bool sendsAfterwards;
    };
    const Case cases[] = {
        {"a receive boundary", {{5}}, false},
        {"a receive and then a transmit boundary", {{5}, {6}}, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        window = std::make_unique<CMainDlg>(state, prompts, audio);
        prompts.messages.clear();
        serial.calls.clear();
        failPort("ttyUSB7");
        ASSERT_TRUE(startScheduled(Qt::Checked, true, "ttyUSB7"));
        tickAt(3, 59);
        prompts.whileShown = [&](const ScriptedPrompts::Shown&) {
            if (prompts.messages.size() > 1) return;
            for (const Boundary& b : c.inTheBox) tickAt(b.minute, 0);
        };
        tickAt(4, 0);  // stops recording and sends text 2: the port fails
        prompts.whileShown = nullptr;
        EXPECT_EQ(prompts.texts(),
                  std::vector<std::string>{"Cannot open >ttyUSB7< port, TXPort will be NONE now"});
        EXPECT_EQ(serial.calls.size(), 10u);  // one series of attempts
        EXPECT_TRUE(sending());
        EXPECT_FALSE(recording());

        window->onMainTimer();  // the switch that waited
        EXPECT_EQ(sending(), c.sendsAfterwards);
        EXPECT_EQ(recording(), !c.sendsAfterwards);
        EXPECT_EQ(prompts.messages.size(), 1u);
        window->onMainTimer();  // and only once
        EXPECT_EQ(sending(), c.sendsAfterwards);
        EXPECT_EQ(recording(), !c.sendsAfterwards);
        window->shutdown(0);
    }
}

// Keys pressed while a box of the program is open reach no command.
TEST_F(SchedulerWindowTest, HotkeysDoNothingWhileAMessageIsOpen) {
    failPort("ttyUSB7");
    ASSERT_TRUE(startScheduled(Qt::Checked, false, "ttyUSB7"));
    if (!activate()) GTEST_SKIP() << "no active window on this platform";
    window->registerHotkeys();
    ASSERT_TRUE(window->hotkeysRegistered());
    auto pressF3 = [this] {
        QKeyEvent press(QEvent::KeyPress, Qt::Key_F3, Qt::NoModifier);
        QApplication::sendEvent(window->control(Ctl::ViewLabel), &press);
    };
    prompts.whileShown = [&](const ScriptedPrompts::Shown&) { pressF3(); };
    click(sendButton(1));
    prompts.whileShown = nullptr;
    ASSERT_EQ(prompts.messages.size(), 1u);
    EXPECT_EQ(state.store.activeIndex, 0);
    pressF3();  // the box closed: the key acts again
    EXPECT_EQ(state.store.activeIndex, 3);
}

}  // namespace
