#pragma once

#include <cstdint>

// Notices an output whose play cursor stands still while it plays: a sound
// server stopped under the program (SIGSTOP, a hung machine) takes no more
// samples and reports nothing, so only the cursor tells. A stream that was
// idle may take its first samples only after the server's buffering (about
// two seconds on a PulseAudio null sink), so the first move gets longer.
class StallWatch {
public:
    static constexpr int64_t limitMs = 1000;
    static constexpr int64_t firstMoveLimitMs = 5000;
    static constexpr const char* reason = "the sound device took no samples for a second";

    void start(int64_t nowMs) {
        last_ = -1;
        moved_ = false;
        since_ = nowMs;
    }

    // True once `position` has not moved for the limit.
    bool stalled(int32_t position, int64_t nowMs) {
        if (position != last_) {
            moved_ = last_ != -1;
            last_ = position;
            since_ = nowMs;
            return false;
        }
        return nowMs - since_ >= (moved_ ? limitMs : firstMoveLimitMs);
    }

private:
    int32_t last_ = -1;
    bool moved_ = false;
    int64_t since_ = 0;
};
