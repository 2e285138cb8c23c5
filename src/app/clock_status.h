#pragma once

#include <memory>
#include <optional>

// The kernel's view of the computer's clock: whether a time service keeps it
// synchronised, and how far off it may be. The periods of two stations only
// line up when both clocks are right.
struct ClockHealth {
    bool synchronised = true;
    double estimatedErrorSeconds = 0;
};

// Beyond this the other station's periods may no longer match ours.
inline constexpr double clockErrorLimitSeconds = 0.5;

// True when the operator must be told: not synchronised, or off by more than
// the limit.
inline bool clockNeedsWarning(const ClockHealth& h) {
    return !h.synchronised || h.estimatedErrorSeconds > clockErrorLimitSeconds;
}

// The short text on the clock panel and the tooltip that explains it.
inline constexpr const char* clockWarningText = "clock not synced";
const char* clockWarningTooltip();

class ClockStatus {
public:
    virtual ~ClockStatus() = default;
    // Nothing when the kernel cannot tell.
    virtual std::optional<ClockHealth> read() = 0;
};

// ntp_adjtime without changing anything: STA_UNSYNC and the estimated error.
std::unique_ptr<ClockStatus> makeKernelClockStatus();

