/*
 * Decides, once per new second under Auto Period, whether the window should switch to transmitting
 * or receiving, and reports where the clock stands in the current period. runPeriodScheduler
 * splits the seconds since the hour into a period index and a remainder, takes the action for that
 * index from wanted, and acts only on the first second it sees of a new index. The caller keeps
 * lastPeriodIndex and lastActionSecond between calls. periodProgress works out the same index on
 * its own, for display.
 */
#include "transmit/period_scheduler.h"

#include <algorithm>

namespace {

// Boundaries seen within this many seconds still switch.
constexpr int32_t lateTolerance = 10;
// A start by hand this recently holds back the switch.
constexpr int32_t debounceSeconds = 5;
constexpr int32_t secondsPerHour = 3600;

// With startFirst 1 even periods transmit; with 0 odd ones do; with 2 a recording station turns to
// transmit and any other turns to receive; any other value gives None.
PeriodAction wanted(const SchedulerInput& in, int32_t periodIndex) {
    const bool even = periodIndex % 2 == 0;
    switch (in.startFirst) {
        case 1:
            return even ? PeriodAction::Transmit : PeriodAction::Receive;
        case 0:
            return even ? PeriodAction::Receive : PeriodAction::Transmit;
        case 2:
            return in.recordState == 1 ? PeriodAction::Transmit : PeriodAction::Receive;
        default:
            return PeriodAction::None;
    }
}

}  // namespace

PeriodAction runPeriodScheduler(const SchedulerInput& in, int32_t& lastPeriodIndex,
                                int32_t& lastActionSecond) {
    if (in.period <= 0) return PeriodAction::None;
    // Example: 2:15 with period 60 gives t 135, d 2, r 15.
    const int32_t t = in.minute * 60 + in.second;
    const int32_t d = t / in.period;
    const int32_t r = t - d * in.period;
    // Open in a period's first 10 seconds, or when the index went down because the hour turned; at
    // r 15 above nothing switches.
    const bool windowOpen = r <= lateTolerance || d < lastPeriodIndex;
    PeriodAction a = windowOpen ? wanted(in, d) : PeriodAction::None;
    // This overrides a closed window too; it becomes None again below while recording.
    if (in.autoSendIndex == 0) a = PeriodAction::Receive;
    if (lastPeriodIndex == -1) {
        lastPeriodIndex = d;
        return PeriodAction::None;
    }
    // Each period acts at most once, on the first second seen of it.
    if (d == lastPeriodIndex) return PeriodAction::None;
    // Counted across the hour turn: a start late in the last hour is long past,
    // not in the future.
    int32_t sinceAction = t - lastActionSecond;
    // Example: a start at 3598 and now t 2 gives -3596 + 3600 = 4, within the 5 seconds, so the
    // switch is held back.
    if (sinceAction < 0) sinceAction += secondsPerHour;
    // The top of the hour, t 0, always passes the debounce.
    if (sinceAction > debounceSeconds || t == 0) {
        lastActionSecond = t;
    } else {
        a = PeriodAction::None;
    }
    // Recorded even when the debounce held the switch back, so the period does not try again.
    lastPeriodIndex = d;
    if (in.recordState == 1 && in.autoSendIndex == 0) return PeriodAction::None;
    return a;
}

PeriodProgress periodProgress(int32_t minute, int32_t second, int32_t period, bool autoPeriod, int32_t startFirst,
                              int32_t autoSendIndex, bool sending) {
    PeriodProgress p;
    p.transmit = sending;
    if (period <= 0) return p;
    const int32_t t = minute * 60 + second;
    const int32_t d = t / period;
    const int32_t start = d * period;
    // The hour's last period is cut at 3600: period 420 at t 3500 gives d 8, start 3360, end 3600,
    // length 240 and 100 seconds left.
    const int32_t end = std::min(start + period, 3600);
    p.length = end - start;
    p.secondsLeft = end - t;
    if (autoPeriod && autoSendIndex != 0 && (startFirst == 0 || startFirst == 1))
        p.transmit = (d % 2 == 0) == (startFirst == 1);
    return p;
}
