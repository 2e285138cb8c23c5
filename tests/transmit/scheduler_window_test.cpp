// The period scheduler in the main window, driven through its clock.
#include "transmit/transmit_window_fixture.h"

#include <QCheckBox>

namespace {

class SchedulerWindowTest : public TransmitWindowTest {
protected:
    // Period 60, Auto Period on, text 2 ticked, the window's clock at 12:03:30.
    bool startScheduled(Qt::CheckState startFirst, bool recording) {
        window->setClockSource([this] { return now; });
        now.hour = 12;
        setTime(3, 30);
        if (!startWith([](Settings& s) {
                s.Period = 60;
                s.AutoPeriod = 1;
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

}  // namespace
