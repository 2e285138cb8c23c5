/*
 * Reads the kernel's clock state without changing it, turns it into a health record, and holds the
 * tooltip text shown with a warning.
 */
#include "app/clock_status.h"

#include <sys/timex.h>

namespace {

class KernelClockStatus : public ClockStatus {
public:
    std::optional<ClockHealth> read() override {
        timex t{};
        t.modes = 0;  // read only; needs no privilege
        const int state = ntp_adjtime(&t);
        // A failed call gives no reading at all, rather than a health guessed from empty fields.
        if (state == -1) return std::nullopt;
        ClockHealth h;
        // Either a TIME_ERROR state or the unsync flag counts as not synchronised. esterror is
        // given in microseconds.
        h.synchronised = state != TIME_ERROR && (t.status & STA_UNSYNC) == 0;
        h.estimatedErrorSeconds = static_cast<double>(t.esterror) / 1e6;
        return h;
    }
};

}  // namespace

const char* clockWarningTooltip() {
    return "The computer's clock is not synchronised, or it may be off by more than half a second.\n"
           "Periods are counted from the clock, so they may not match the other station's.\n"
           "Let a time service set it from the internet: chrony or systemd-timesyncd.";
}

std::unique_ptr<ClockStatus> makeKernelClockStatus() { return std::make_unique<KernelClockStatus>(); }
