#pragma once

#include <sys/types.h>

#include <chrono>
#include <cstdint>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

// What a PulseAudio sink plays, as a listener hears it: `parec` (a process
// of its own, so none of its work counts as the program's) records the
// sink's monitor with 20 ms of latency, and each read is stamped with the
// moment it arrived. Shared by the end-to-end tests and the power benchmark,
// which time a click against the sound it brings.
class SinkMonitor {
public:
    using Clock = std::chrono::steady_clock;

    // Records `device` (for example "radio.monitor") in 16-bit stereo at `rate`.
    SinkMonitor(const std::string& device, int32_t rate);
    ~SinkMonitor();
    SinkMonitor(const SinkMonitor&) = delete;
    SinkMonitor& operator=(const SinkMonitor&) = delete;

    // Empty while parec runs, else why it does not.
    std::string failure() const;
    // Frames heard so far.
    size_t frames() const;
    // When frame `frame` was heard: the arrival of the read that brought
    // it. It passed the sink at most parec's latency earlier; the sink
    // renders ahead in bursts, so an estimate from the frames' count could
    // put a sound before the click that made it. Nothing while it has not
    // been heard.
    std::optional<Clock::time_point> timeOf(size_t frame) const;
    // The first frame whose sample on `channel` (0 left, 1 right) is not
    // silence and which was heard in [from, until).
    std::optional<size_t> firstSound(int channel, Clock::time_point from, Clock::time_point until) const;
    // Some frame from `frame` on has sound on `channel`.
    bool soundFrom(int channel, size_t frame) const;
    // Everything heard on one channel.
    std::vector<int16_t> channel(int c) const;
    // Waits until `frames` frames have been heard or `limit` has passed.
    bool waitForFrames(size_t frames, std::chrono::milliseconds limit) const;

    // Ends the recording; what was heard stays.
    void stop();

private:
    struct Read {
        size_t endFrame;          // frames heard after this read
        Clock::time_point at;     // when it arrived
    };
    void listen(int fd);
    Clock::time_point timeOfLocked(size_t frame) const;

    pid_t pid_ = -1;
    std::string failure_;
    std::thread reader_;
    mutable std::mutex lock_;
    std::vector<int16_t> samples_;  // left, right, left, ...
    std::vector<Read> reads_;
};
