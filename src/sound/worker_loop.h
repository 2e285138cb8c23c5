#pragma once

#include "sound/wake_signal.h"

#include <atomic>
#include <chrono>
#include <cstdint>

// A worker's rounds until it quits. Between rounds it sleeps until its ring
// or a command wakes it; the timeout is only a safety net (and the pace of
// what a worker shows while it runs).
class WorkerLoop {
public:
    static constexpr std::chrono::milliseconds idleTimeout{1000};

    // `round` returns false once the worker has quit; `timeout` gives the
    // longest sleep after each round.
    template <typename Round, typename Timeout>
    void run(WakeSignal& wake, Round round, Timeout timeout) {
        for (;;) {
            // Read before the round: a wake-up during it cuts the sleep after it.
            const uint32_t seen = wake.value();
            rounds_.fetch_add(1, std::memory_order_relaxed);
            if (!round()) return;
            wake.wait(seen, timeout());
        }
    }

    // Rounds run so far, for a test that the worker sleeps when idle.
    int64_t rounds() const { return rounds_.load(std::memory_order_relaxed); }

private:
    std::atomic<int64_t> rounds_{0};
};
