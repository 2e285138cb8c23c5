#pragma once

#include <optional>
#include <string>
#include <vector>

// The sound card mixer as the program needs it: devices, their simple
// elements, and the volume and switch of one side of an element. Values are
// in the element's own units; mixer_control maps them to the program's
// 0..65535 scale, so that comparisons for write-when-different stay exact.

enum class MixerSide { Playback, Capture };

struct MixerElement {
    std::string name;
    int index = 0;  // tells apart elements of the same name ("Mic", "Mic,1")
    bool playbackVolume = false;
    bool captureVolume = false;
    bool playbackSwitch = false;
    bool captureSwitch = false;
};

// One side of one element of a device.
struct MixerTarget {
    int device = 0;
    std::string element;
    int index = 0;
    MixerSide side = MixerSide::Playback;
};

struct MixerVolume {
    long value = 0;
    long min = 0;
    long max = 65535;
};

class Mixer {
public:
    virtual ~Mixer() = default;

    // Names shown to the operator, in device order.
    virtual std::vector<std::string> deviceNames() = 0;
    // The simple elements of a device, in the mixer's order; empty when the
    // device cannot be opened.
    virtual std::vector<MixerElement> elements(int device) = 0;
    // The device answers now. A sound server that died takes its mixer with
    // it for a while; that is not a failing line.
    virtual bool reachable(int device) = 0;

    // The current volume (first channel) with the element's range; nothing
    // when it cannot be read.
    virtual std::optional<MixerVolume> volume(const MixerTarget& target) = 0;
    // Sets every channel; false when refused.
    virtual bool setVolume(const MixerTarget& target, long value) = 0;

    // Switch on = sound passes (not muted).
    virtual std::optional<bool> switchOn(const MixerTarget& target) = 0;
    virtual bool setSwitch(const MixerTarget& target, bool on) = 0;
};

#include <memory>

// A machine without a mixer: no devices, nothing to read or write.
class NoMixer : public Mixer {
public:
    std::vector<std::string> deviceNames() override { return {}; }
    std::vector<MixerElement> elements(int) override { return {}; }
    bool reachable(int) override { return false; }
    std::optional<MixerVolume> volume(const MixerTarget&) override { return std::nullopt; }
    bool setVolume(const MixerTarget&, long) override { return false; }
    std::optional<bool> switchOn(const MixerTarget&) override { return std::nullopt; }
    bool setSwitch(const MixerTarget&, bool) override { return false; }
};

// The ALSA simple mixer: device "default" (the sound server's mixer on
// PulseAudio and PipeWire) followed by the sound cards. Null when there is
// no mixer device at all.
std::unique_ptr<Mixer> makeAlsaMixer();
