#pragma once

#include <algorithm>
#include <cmath>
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

    bool operator==(const MixerTarget&) const = default;
};

struct MixerVolume {
    long value = 0;
    long min = 0;
    long max = 65535;
    // The element's 0 dB level where its range goes above it (a sound
    // server's volume); below 0 for a plain range.
    long nominal = -1;
};

class Mixer {
public:
    virtual ~Mixer() = default;

    // Names shown to the operator, in device order.
    virtual std::vector<std::string> deviceNames() = 0;
    // The devices' own names ("default", "hw:CARD=PCH"), in the same order:
    // what the settings keep, since positions change as cards come and go.
    virtual std::vector<std::string> deviceIds() = 0;
    // The simple elements of a device, in the mixer's order; empty when the
    // device cannot be opened.
    virtual std::vector<MixerElement> elements(int device) = 0;
    // The device answers now. A sound server that died takes its mixer with
    // it for a while; that is not a failing line.
    virtual bool reachable(int device) = 0;

    // The current volume of the loudest channel with the element's range;
    // nothing when it cannot be read.
    virtual std::optional<MixerVolume> volume(const MixerTarget& target) = 0;
    // Sets the loudest channel to `value` and the others in proportion, so
    // the operator's balance stays (balancedVolumes); false when refused.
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
    std::vector<std::string> deviceIds() override { return {}; }
    std::vector<MixerElement> elements(int) override { return {}; }
    bool reachable(int) override { return false; }
    std::optional<MixerVolume> volume(const MixerTarget&) override { return std::nullopt; }
    bool setVolume(const MixerTarget&, long) override { return false; }
    std::optional<bool> switchOn(const MixerTarget&) override { return std::nullopt; }
    bool setSwitch(const MixerTarget&, bool) override { return false; }
};

// Channel volumes with the loudest set to `loudest` and each other one in
// proportion above `min`; channels all at `min` hold no balance and all
// become `loudest`.
inline std::vector<long> balancedVolumes(const std::vector<long>& channels, long loudest, long min) {
    long top = min;
    for (long c : channels) top = std::max(top, c);
    std::vector<long> out;
    for (long c : channels) {
        if (top == min) {
            out.push_back(loudest);
        } else {
            const double share = static_cast<double>(c - min) / static_cast<double>(top - min);
            out.push_back(min + std::lround(share * static_cast<double>(loudest - min)));
        }
    }
    return out;
}

// The ALSA simple mixer: device "default" (the sound server's mixer on
// PulseAudio and PipeWire), listed even while it does not open (the server
// may start later), followed by the sound cards by their ALSA names. Its
// calls are time-limited (TimeLimitedMixer).
std::unique_ptr<Mixer> makeAlsaMixer();
