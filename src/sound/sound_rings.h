#pragma once

#include <atomic>
#include <cstdint>

// The rings between the sound device and the workers. The device side (an
// audio callback, or the test clock) and the worker side meet only through
// atomic cursors and flags: one writer each, no locks, no allocation.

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
    void setAttached(bool attached);  // a capture buffer exists (a stream is open)
    bool attached() const { return attached_.load(std::memory_order_acquire); }
    void deliver(const uint8_t* samples, int32_t count);

private:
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
    // buffer exists.
    uint8_t* lock(int32_t offset);
    void setPosition(int32_t position);
    void play() { playing_.store(true, std::memory_order_release); }
    void stop() { playing_.store(false, std::memory_order_release); }
    bool playing() const { return playing_.load(std::memory_order_acquire) && attached(); }
    int32_t position() const;
    void setChannel(Channel c) { channel_.store(c, std::memory_order_relaxed); }
    Channel channel() const { return static_cast<Channel>(channel_.load(std::memory_order_relaxed)); }

    // Device side: the next `count` samples, 128 (silence) while stopped.
    void setAttached(bool attached) { attached_.store(attached, std::memory_order_release); }
    bool attached() const { return attached_.load(std::memory_order_acquire); }
    void pull(uint8_t* out, int32_t count);

private:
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
