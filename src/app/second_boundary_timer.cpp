/*
 * Keeps per-second work aligned to the clock by arming a single-shot timer for the time left until
 * just past the next whole second, read from an injected clock. After each firing the timer is
 * aimed again from a fresh reading, so any lateness in one firing is not carried into the next.
 */
#include "app/second_boundary_timer.h"

#include <algorithm>

namespace {
constexpr int pastTheSecondMs = 1;
}

// The clamp keeps a bad millisecond reading from giving a negative or over-long wait. For example,
// millisecond 250 gives 1000 - 250 + 1 = 751, and millisecond 999 gives 2.
int msToNextSecond(const LocalTime& now) { return 1000 - std::clamp(now.millisecond, 0, 999) + pastTheSecondMs; }

SecondBoundaryTimer::SecondBoundaryTimer(QObject* parent, std::function<bool()> onSecond,
                                         std::function<LocalTime()> now)
    : QObject(parent), onSecond_(std::move(onSecond)), now_(std::move(now)) {
    // Single-shot, so each period is measured again from the clock instead of repeating a fixed
    // 1000 ms that would drift.
    timer_.setSingleShot(true);
    timer_.setTimerType(Qt::PreciseTimer);
    connect(&timer_, &QTimer::timeout, this, [this] {
        // A false return leaves the timer stopped; nothing re-arms it until aim() is called again.
        if (onSecond_()) aim();
    });
}

void SecondBoundaryTimer::aim() { timer_.start(msToNextSecond(now_())); }
