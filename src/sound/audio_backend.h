#pragma once

#include "sound/sound_rings.h"

#include <chrono>
#include <cstdint>
#include <string>

// The three pairs of sound objects: a device and the buffer (ring) on it.
enum class SoundPair { Capture, Playback, Transmit };

// The outcome of a device call; `reason` is the system's own explanation.
struct DeviceResult {
    bool ok = true;
    std::string reason;

    static DeviceResult failure(std::string why) { return {false, std::move(why)}; }
};

// The sound card as the program sees it: 8-bit mono at the program's rate, a
// capture ring and two output rings on one stereo output. Implementations
// move samples between the device and the rings; all logic lives above.
// Device calls may come from the window thread and from the workers.
class AudioBackend {
public:
    virtual ~AudioBackend() = default;

    // The device of a pair can be had (the sound server answers and has a
    // default device in that direction). Nothing stays open.
    virtual DeviceResult probeDevice(SoundPair pair) = 0;
    // A capture buffer can be made at `rate` beside whatever else is open.
    virtual bool probeCaptureRate(int32_t rate) = 0;

    // Objects kept while in use. A buffer needs its device first.
    virtual DeviceResult createDevice(SoundPair pair) = 0;
    virtual DeviceResult createBuffer(SoundPair pair, int32_t rate) = 0;
    virtual void releaseBuffer(SoundPair pair) = 0;
    virtual void releaseDevice(SoundPair pair) = 0;
    virtual bool deviceExists(SoundPair pair) const = 0;

    // A buffer's stream runs only while a worker uses it: the worker starts
    // it before its first samples and stops it when it goes idle, so an idle
    // station moves no audio. A buffer is made with its stream running; an
    // output stream stops once neither output pair uses it. A start that
    // fails marks the rings failed, so the next command makes the pair again.
    virtual DeviceResult startStream(SoundPair) { return {}; }
    virtual void stopStream(SoundPair) {}

    // The rings; a backend that hands the calls to another passes on its rings.
    virtual CaptureRing& captureRing() { return capture_; }
    virtual OutputRing& playbackRing() { return playback_; }
    virtual OutputRing& transmitRing() { return transmit_; }
    OutputRing& outputRing(SoundPair pair) { return pair == SoundPair::Transmit ? transmitRing() : playbackRing(); }

    // Both output rings are one stream: an output that stopped taking samples
    // fails them together, so that the next command opens it afresh.
    void failOutputStream(const char* reason) {
        playbackRing().fail(reason);
        transmitRing().fail(reason);
    }

    // Milliseconds of the clock by which a device that stopped moving is
    // noticed; the test backend's runs only when a test moves it.
    virtual int64_t steadyMs() const {
        using namespace std::chrono;
        return duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count();
    }

protected:
    CaptureRing capture_;
    OutputRing playback_;
    OutputRing transmit_;
};
