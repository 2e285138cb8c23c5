#pragma once

#include <linux/futex.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <climits>
#include <cstdint>
#include <ctime>

// Wakes a sleeping worker: the audio callback or a command bumps the word,
// the worker sleeps on it until it changes or a safety-net timeout passes.
// `notify` takes no lock and allocates nothing (one futex call, and none
// while nobody sleeps), so an audio callback may call it.
class WakeSignal {
public:
    uint32_t value() const { return word_.load(std::memory_order_seq_cst); }

    void notify() noexcept {
        word_.fetch_add(1, std::memory_order_seq_cst);
        if (sleepers_.load(std::memory_order_seq_cst) > 0) futex(FUTEX_WAKE_PRIVATE, INT_MAX, nullptr);
    }

    // Returns once the word differs from `seen` (at once if it already
    // does), or after `timeout`.
    void wait(uint32_t seen, std::chrono::milliseconds timeout) {
        const auto ms = timeout.count();
        const timespec limit{static_cast<time_t>(ms / 1000), static_cast<long>(ms % 1000) * 1000000L};
        sleepers_.fetch_add(1, std::memory_order_seq_cst);
        // The kernel compares the word with `seen` before sleeping, so a
        // notify between the caller's reading and this call is not lost.
        if (word_.load(std::memory_order_seq_cst) == seen) futex(FUTEX_WAIT_PRIVATE, seen, &limit);
        sleepers_.fetch_sub(1, std::memory_order_seq_cst);
    }

private:
    static_assert(sizeof(std::atomic<uint32_t>) == sizeof(uint32_t) && std::atomic<uint32_t>::is_always_lock_free);

    void futex(int op, uint32_t value, const timespec* timeout) noexcept {
        syscall(SYS_futex, reinterpret_cast<uint32_t*>(&word_), op, value, timeout, nullptr, 0);
    }

    std::atomic<uint32_t> word_{0};
    std::atomic<int32_t> sleepers_{0};
};
