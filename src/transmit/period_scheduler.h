#pragma once

#include <cstdint>

// The period scheduler's decision for one new second while Auto Period is
// on. Periods of `period` seconds are counted from the top of every hour, so
// two stations whose clocks agree turn round together.

enum class PeriodAction { None, Transmit, Receive };

struct SchedulerInput {
    int32_t minute, second;  // local time
    int32_t period;          // `Period` (<= 0: nothing happens)
    int32_t startFirst;      // the "Start first" box: 0 unchecked, 1 checked, 2 indeterminate
    int32_t recordState;     // `RecordState`
    int32_t autoSendIndex;   // `AutoSendIndex`
};

// Updates `lastPeriodIndex` (-1 before the first run, which only learns the
// period) and `lastActionSecond` (the debounce shared with Record and Send),
// and returns what the window must do. None also covers "recording and no
// text ticked". Transmit: stop a recording, then send text `autoSendIndex`.
// Receive: stop sending, stop a recording, then start recording.
PeriodAction runPeriodScheduler(const SchedulerInput& in, int32_t& lastPeriodIndex,
                                int32_t& lastActionSecond);

// Where the station stands in the current period, for the clock panel:
// the seconds left, and whether it is a transmit period. With Auto Period
// on, a text ticked and "Start first" checked or not, that is the period's
// parity; otherwise whether the station sends now.
struct PeriodProgress {
    int32_t secondsLeft = 0;
    int32_t length = 0;  // of this period (the hour's last may be cut short)
    bool transmit = false;
};
PeriodProgress periodProgress(int32_t minute, int32_t second, int32_t period, bool autoPeriod, int32_t startFirst,
                              int32_t autoSendIndex, bool sending);
