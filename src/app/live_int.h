#pragma once

#include <atomic>
#include <cstdint>

// A 32-bit value that the window thread writes and the workers read while they
// run. Relaxed atomics make those unlocked reads well-defined without costing
// anything on the audio paths; the value still copies and compares like an int.
class LiveInt {
public:
    constexpr LiveInt(int32_t v = 0) noexcept : value_(v) {}
    LiveInt(const LiveInt& other) noexcept : value_(other.get()) {}
    LiveInt& operator=(const LiveInt& other) noexcept {
        set(other.get());
        return *this;
    }
    LiveInt& operator=(int32_t v) noexcept {
        set(v);
        return *this;
    }

    int32_t get() const noexcept { return value_.load(std::memory_order_relaxed); }
    void set(int32_t v) noexcept { value_.store(v, std::memory_order_relaxed); }
    operator int32_t() const noexcept { return get(); }

    LiveInt& operator+=(int32_t d) noexcept {
        set(get() + d);
        return *this;
    }
    LiveInt& operator-=(int32_t d) noexcept {
        set(get() - d);
        return *this;
    }

private:
    std::atomic<int32_t> value_;
};
