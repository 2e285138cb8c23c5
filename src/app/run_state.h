#pragma once

#include "sound/wake_signal.h"

#include <atomic>
#include <cstdint>

// A worker's run-state word: the window thread writes commands into it, the
// worker answers in it. Every write wakes the worker it is tied to, so a
// sleeping worker answers a command at once.
class RunState {
public:
    constexpr RunState(int32_t v = 0) noexcept : value_(v) {}
    RunState(const RunState&) = delete;
    RunState& operator=(const RunState&) = delete;

    int32_t load() const noexcept { return value_.load(); }
    operator int32_t() const noexcept { return load(); }
    void store(int32_t v) noexcept {
        value_.store(v);
        wake();
    }
    RunState& operator=(int32_t v) noexcept {
        store(v);
        return *this;
    }
    bool compare_exchange_strong(int32_t& expected, int32_t desired) noexcept {
        if (!value_.compare_exchange_strong(expected, desired)) return false;
        wake();
        return true;
    }

    // The worker's wake-up; set and cleared only while that worker is not running.
    void tieTo(WakeSignal* signal) noexcept { wake_ = signal; }

private:
    void wake() noexcept {
        if (wake_) wake_->notify();
    }

    std::atomic<int32_t> value_;
    WakeSignal* wake_ = nullptr;
};
