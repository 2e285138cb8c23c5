/*
 * Tests runPeriodScheduler, which decides Transmit, Receive or None from the time within the hour,
 * period length, start-first box state, record state and ticked text. It updates lastPeriodIndex
 * and lastActionSecond through its reference arguments. Table cases check single calls. Station
 * carries out each answer second by second as the window does, so sequences across boundaries and
 * the hour turn can be checked.
 */
#include "transmit/period_scheduler.h"

#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

// Lets gtest print actions by name in failure messages.
void PrintTo(PeriodAction a, std::ostream* os) {
    *os << (a == PeriodAction::Transmit ? "Transmit" : a == PeriodAction::Receive ? "Receive" : "None");
}

namespace {

constexpr auto None = PeriodAction::None;
constexpr auto Transmit = PeriodAction::Transmit;
constexpr auto Receive = PeriodAction::Receive;

// A station as the window runs it: the scheduler's answer carried out, with
// Record and Send noting their start second as they do.
struct Station {
    int32_t period = 60;
    // As the cases use it: 1 is checked, 0 is unchecked, 2 is indeterminate; 3 is an unknown state
    // that does nothing.
    int32_t startFirst = 1;
    // 0 means no text is ticked.
    int32_t autoSendIndex = 2;
    int32_t recordState = 1;
    int32_t txState = 0;
    // -1 means no period seen yet; the first call only learns the current one.
    int32_t lastPeriodIndex = -1;
    int32_t lastActionSecond = 0;

    PeriodAction tick(int32_t minute, int32_t second) {
        const PeriodAction a =
            runPeriodScheduler({minute, second, period, startFirst, recordState, autoSendIndex},
                               lastPeriodIndex, lastActionSecond);
        // Transmit stops recording, sends the ticked text and notes the second of the hour.
        if (a == Transmit) {
            recordState = 0;
            txState = autoSendIndex;
            lastActionSecond = minute * 60 + second;
        } else if (a == Receive) {
            txState = 0;
            recordState = 1;
            lastActionSecond = minute * 60 + second;
        }
        return a;
    }

    // Every second from `from` for `seconds` seconds (times past the hour,
    // turning round at 3600); "T:action" for each switch.
    std::vector<std::string> run(int32_t from, int32_t seconds) {
        std::vector<std::string> log;
        for (int32_t i = 0; i < seconds; ++i) {
            // The time wraps at 3600, so runs can cross the top of the hour.
            const int32_t t = (from + i) % 3600;
            const PeriodAction a = tick(t / 60, t % 60);
            if (a != None) log.push_back(std::to_string(t) + (a == Transmit ? ":tx" : ":rx"));
        }
        return log;
    }
};

}  // namespace

TEST(PeriodScheduler, DecisionAtANewPeriod) {
    struct Case {
        const char* name;
        int32_t minute, second, period, startFirst, recordState, autoSendIndex, lastPeriodIndex,
            lastActionSecond;
        PeriodAction action;
        int32_t lastActionAfter;
    };
    // Worked cases. At 4:00 with 60 s periods the index is 4, even, so a checked box sends. At
    // 4:10 a switch still happens; at 4:11 only lastActionSecond moves, to 251. A manual Record 3
    // s before the boundary (297) holds off the switch, but one 6 s before (294) does not. At 0:02
    // the 3598 start is 4 s earlier across the hour turn, so nothing happens.
    for (const Case& c : std::vector<Case>{
             {"checked, even period sends", 4, 0, 60, 1, 1, 2, 3, 100, Transmit, 240},
             {"checked, odd period records", 5, 0, 60, 1, 0, 2, 4, 240, Receive, 300},
             {"unchecked, even period records", 4, 0, 60, 0, 0, 2, 3, 100, Receive, 240},
             {"unchecked, odd period sends", 5, 0, 60, 0, 1, 2, 4, 240, Transmit, 300},
             {"indeterminate while recording sends", 5, 0, 60, 2, 1, 2, 4, 240, Transmit, 300},
             {"indeterminate while sending records", 6, 0, 60, 2, 0, 2, 5, 300, Receive, 360},
             {"unknown box state does nothing", 4, 0, 60, 3, 1, 2, 3, 100, None, 240},
             {"no text ticked records", 4, 0, 60, 1, 0, 0, 3, 100, Receive, 240},
             {"no text ticked while recording", 4, 0, 60, 1, 1, 0, 3, 100, None, 240},
             {"10 s late still switches", 4, 10, 60, 1, 1, 2, 3, 100, Transmit, 250},
             {"11 s late only learns", 4, 11, 60, 1, 1, 2, 3, 100, None, 251},
             {"11 s late, no text ticked, records", 4, 11, 60, 1, 0, 0, 3, 100, Receive, 251},
             {"Record pressed at 12:04:57", 5, 0, 60, 1, 1, 2, 4, 297, None, 297},
             {"Record pressed at 12:04:54", 5, 0, 60, 1, 1, 2, 4, 294, Receive, 300},
             {"hour turn at second 0", 0, 0, 60, 1, 1, 2, 59, 3599, Transmit, 0},
             {"hour turn seen 12 s late", 0, 12, 60, 1, 1, 2, 59, 3540, Transmit, 12},
             {"hour turn seen late after a start at 59:58", 0, 2, 60, 1, 1, 2, 59, 3598, None, 3598},
         }) {
        int32_t lastPeriodIndex = c.lastPeriodIndex;
        int32_t lastActionSecond = c.lastActionSecond;
        const PeriodAction a =
            runPeriodScheduler({c.minute, c.second, c.period, c.startFirst, c.recordState, c.autoSendIndex},
                               lastPeriodIndex, lastActionSecond);
        EXPECT_EQ(a, c.action) << c.name;
        EXPECT_EQ(lastActionSecond, c.lastActionAfter) << c.name;
        // lastPeriodIndex always ends as the current index, for example (4 × 60 + 0) / 60 = 4.
        EXPECT_EQ(lastPeriodIndex, (c.minute * 60 + c.second) / c.period) << c.name;
    }
}

TEST(PeriodScheduler, WithinAPeriodAndOnTheFirstRunNothingHappens) {
    struct Case {
        const char* name;
        int32_t period, lastPeriodIndex, lastPeriodIndexAfter;
    };
    // A period of zero or less changes nothing. A first run, with index -1, learns index 4 without
    // acting, and lastActionSecond stays 17 in every case.
    for (const Case& c : std::vector<Case>{{"first run learns the period", 60, -1, 4},
                                           {"same period", 60, 4, 4},
                                           {"no period", 0, 3, 3},
                                           {"negative period", -60, 3, 3}}) {
        int32_t lastPeriodIndex = c.lastPeriodIndex;
        int32_t lastActionSecond = 17;
        EXPECT_EQ(runPeriodScheduler({4, 0, c.period, 1, 1, 2}, lastPeriodIndex, lastActionSecond), None)
            << c.name;
        EXPECT_EQ(lastPeriodIndex, c.lastPeriodIndexAfter) << c.name;
        EXPECT_EQ(lastActionSecond, 17) << c.name;
    }
}

TEST(PeriodScheduler, StationsAlternateMinuteByMinute) {
    // 12:03:30 to 12:06:30.
    Station checked;
    // From 210 to 390, boundaries fall at 240, 300 and 360, periods 4, 5 and 6. Checked sends on
    // the even periods, and the first second only learns period 3.
    EXPECT_EQ(checked.run(210, 181), (std::vector<std::string>{"240:tx", "300:rx", "360:tx"}));
    EXPECT_EQ(checked.txState, 2);
    Station unchecked;
    unchecked.startFirst = 0;
    EXPECT_EQ(unchecked.run(210, 181), (std::vector<std::string>{"240:rx", "300:tx", "360:rx"}));
}

TEST(PeriodScheduler, IndeterminateTurnsRoundAtEveryBoundary) {
    for (int32_t recording : {0, 1}) {
        Station s;
        s.startFirst = 2;
        s.recordState = recording;
        const char* first = recording ? "240:tx" : "240:rx";
        const char* second = recording ? "300:rx" : "300:tx";
        // Indeterminate does the opposite of the current state at each boundary, so it alternates
        // from whichever state it starts in.
        EXPECT_EQ(s.run(210, 121), (std::vector<std::string>{first, second})) << recording;
    }
}

TEST(PeriodScheduler, WithoutATextAStationStartsRecordingAndStays) {
    Station s;
    s.autoSendIndex = 0;
    s.recordState = 0;
    s.txState = 3;
    // With no text the station records at the first boundary and stays recording, and the leftover
    // txState of 3 is cleared.
    EXPECT_EQ(s.run(210, 300), std::vector<std::string>{"240:rx"});
    EXPECT_EQ(s.txState, 0);
}

TEST(PeriodScheduler, PeriodsCountFromTheTopOfTheHour) {
    struct Case {
        int32_t period;
        std::vector<std::string> lastMinutes;  // from 58:00 to 00:59
    };
    // With 45 s periods, 3510 / 45 = 78 (even, send) and 3555 / 45 = 79 (receive), then 0 restarts
    // at index 0. With 70 s periods the indices are 50 and 51, and the last period is cut to 30 s
    // by the hour turn.
    for (const Case& c : std::vector<Case>{
             // 45: periods start at 58:30 (78) and 59:15 (79), the last 45 s long.
             {45, {"3510:tx", "3555:rx", "0:tx", "45:rx"}},
             // 70: 58:20 (50) and 59:30 (51), the last cut to 30 s.
             {70, {"3500:tx", "3570:rx", "0:tx"}},
         }) {
        Station s;
        s.period = c.period;
        EXPECT_EQ(s.run(3480, 180), c.lastMinutes) << c.period;
        // Same station from the top of the hour: 0:45, 1:30, ... for 45.
        Station early;
        early.period = c.period;
        // Starting at 59:59 only learns that period, so the first switch is at 0:00 and the next
        // one is one period later.
        const std::vector<std::string> log = early.run(3599, 200);
        EXPECT_EQ(log.front(), "0:tx") << c.period;
        EXPECT_EQ(log.at(1), std::to_string(c.period) + ":rx") << c.period;
    }
}
