#pragma once

#include "sound/sound_rings.h"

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

    CaptureRing& captureRing() { return capture_; }
    OutputRing& outputRing(SoundPair pair) { return pair == SoundPair::Transmit ? transmit_ : playback_; }
    OutputRing& playbackRing() { return playback_; }
    OutputRing& transmitRing() { return transmit_; }

protected:
    CaptureRing capture_;
    OutputRing playback_;
    OutputRing transmit_;
};
