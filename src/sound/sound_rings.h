#pragma once

#include <array>
#include <atomic>
#include <cstdint>
#include <string>

#include "sound/wake_signal.h"

// The rings between the sound device and the workers. The device side (an
// audio callback, or the test clock) and the worker side meet only through
// atomic cursors and flags: one writer each, no locks, no allocation.
//
// A stream that fails under the program (the sound server dies, a card is
// pulled, a callback runs far ahead of the clock) marks every ring on it
// failed, with the system's reason. From then on the device side moves
// nothing: a capture ring takes no samples, an output ring plays silence.
// Each worker checks `failed()` on its ring every round; when it is set the
// worker stops its ring, ends its recording, playback or sending with an
// "Error" message that carries `failureReason()`, and goes idle. The next
// command makes the buffer again (`createBuffer`), which reopens the stream
// and clears the failure.
//
// Each ring wakes its worker through `wake()` when there is work: a capture
// ring when a block has filled, an output ring when its play cursor enters
// the other half, either of them when it fails.

// The failure of the stream under a ring. Set once by the device side (an
// audio callback may set it: no allocation), read by the worker side.
class StreamFailure {
public:
    void set(const char* reason);  // the first reason stays
    bool failed() const { return state_.load(std::memory_order_acquire) == failedState; }
    std::string reason() const;  // empty while not failed
    void clear() { state_.store(clearState, std::memory_order_release); }

private:
    static constexpr int clearState = 0, writingState = 1, failedState = 2;
    std::atomic<int> state_{clearState};
    std::array<char, 256> reason_{};
};

// The looping capture ring. The device writes unsigned 8-bit samples at its
// cursor while capturing; the capture worker reads blocks behind it.
class CaptureRing {
public:
    static constexpr int32_t size = 12000;
    static constexpr int32_t blockSize = 4000;

    // Worker side.
    bool start();  // restarts at position 0; false when no capture buffer exists
    void stop();
    bool capturing() const { return capturing_.load(std::memory_order_acquire); }
    int32_t readPosition() const { return cursor_.load(std::memory_order_acquire); }
    // Copies `count` bytes from `offset` on, wrapping round the end.
    void read(int32_t offset, int32_t count, uint8_t* dest);

    // Blocks the device wrote over before the worker had taken them.
    int64_t overruns() const { return overruns_.load(std::memory_order_relaxed); }
    int64_t blocksTaken() const { return blocksTaken_.load(std::memory_order_relaxed); }
    int64_t samplesCaptured() const { return samplesCaptured_.load(std::memory_order_relaxed); }

    // Device side.
    void setAttached(bool attached);  // a capture buffer exists (a stream is open); clears a failure
    bool attached() const { return attached_.load(std::memory_order_acquire); }
    void deliver(const uint8_t* samples, int32_t count);

    WakeSignal& wake() { return wake_; }
    void fail(const char* reason) {
        failure_.set(reason);
        wake_.notify();
    }
    bool failed() const { return failure_.failed(); }
    std::string failureReason() const { return failure_.reason(); }
    void clearFailure() { failure_.clear(); }

private:
    StreamFailure failure_;
    WakeSignal wake_;
    uint8_t data_[size] = {};
    std::atomic<int32_t> cursor_{0};
    std::atomic<bool> capturing_{false};
    std::atomic<bool> attached_{false};
    std::atomic<uint32_t> generation_{0};  // bumped by every start
    std::atomic<int64_t> blocksTaken_{0};
    std::atomic<int64_t> overruns_{0};
    std::atomic<int64_t> samplesCaptured_{0};
    // Owned by the device side alone.
    uint32_t seenGeneration_ = 0;
    int64_t written_ = 0;  // samples since the last start
    int64_t lost_ = 0;     // blocks lost since the last start
};

// A looping output ring (playback or transmit). The worker writes samples and
// starts it; the device reads at the play cursor while it plays.
class OutputRing {
public:
    static constexpr int32_t size = 40000;
    static constexpr int32_t half = size / 2;

    enum Channel : int32_t { Left = 0, Right = 1 };

    // Worker side: where samples go from `offset` on; null when no output
    // buffer exists. `unlock` hands the `count` samples written there to the
    // device side.
    uint8_t* lock(int32_t offset);
    void unlock(int32_t count);
    void setPosition(int32_t position);
    void play() { playing_.store(true, std::memory_order_release); }
    void stop() { playing_.store(false, std::memory_order_release); }
    bool playing() const { return playing_.load(std::memory_order_acquire) && attached(); }
    int32_t position() const;
    void setChannel(Channel c) { channel_.store(c, std::memory_order_relaxed); }
    Channel channel() const { return static_cast<Channel>(channel_.load(std::memory_order_relaxed)); }

    // Device side: the next `count` samples, 128 (silence) while stopped or failed.
    void setAttached(bool attached);  // clears a failure
    bool attached() const { return attached_.load(std::memory_order_acquire); }
    void pull(uint8_t* out, int32_t count);

    // Halves the device entered again before the worker had refilled them:
    // the stale samples went out a second time.
    int64_t replays() const { return replays_.load(std::memory_order_relaxed); }

    WakeSignal& wake() { return wake_; }
    void fail(const char* reason) {
        failure_.set(reason);
        wake_.notify();
    }
    bool failed() const { return failure_.failed(); }
    std::string failureReason() const { return failure_.reason(); }
    void clearFailure() { failure_.clear(); }

private:
    StreamFailure failure_;
    WakeSignal wake_;
    std::atomic<uint32_t> written_{0};  // bumped by every unlock
    std::array<std::atomic<bool>, 2> refilled_{};  // half written since the device last entered it
    std::atomic<int64_t> replays_{0};
    int32_t lockedAt_ = 0;  // worker side: the offset of the last lock
    uint8_t data_[size] = {};
    std::atomic<int32_t> cursor_{0};
    std::atomic<int32_t> pendingPosition_{-1};
    std::atomic<bool> playing_{false};
    std::atomic<bool> attached_{false};
    std::atomic<int32_t> channel_{Left};
};

// Mixes `frames` stereo frames of signed 16-bit from both rings: each ring
// goes to its channel, two rings on one channel add up. `scratch` holds at
// least 2 x frames bytes.
void mixOutput(OutputRing& a, OutputRing& b, int16_t* frames, int32_t count, uint8_t* scratch);
