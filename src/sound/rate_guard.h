#pragma once

#include <chrono>
#include <cstdint>

// Notices a stream that runs far ahead of its device's clock: when the sound
// server is gone, a callback may be handed the same stale buffer as fast as
// it returns. A healthy stream never gets ahead by more than its buffers.
class RateGuard {
public:
    using Clock = std::chrono::steady_clock;

    void start(unsigned rate, Clock::time_point now) {
        rate_ = rate;
        frames_ = 0;
        started_ = now;
    }

    // Counts `frames` more; true once they exceed twice the elapsed time
    // plus a second.
    bool exceeded(unsigned frames, Clock::time_point now) {
        frames_ += frames;
        const double seconds = std::chrono::duration<double>(now - started_).count();
        return static_cast<double>(frames_) > rate_ * (2 * seconds + 1);
    }

private:
    unsigned rate_ = 0;
    uint64_t frames_ = 0;
    Clock::time_point started_{};
};
