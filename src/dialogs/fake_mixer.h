/*
 * Stands in for a Mixer in tests: the public devices list supplies each device's elements, and
 * reads and writes go through maps keyed by device, element name and side, so a test can set a
 * value as another program would and then check what the code under test wrote. A read fails while
 * answering is false, when the element is missing or its name is in unreadable, or when that side
 * lacks the volume or switch asked for. A write first needs the matching read to succeed, then
 * also fails for names in unwritable; each accepted write adds one to writes.
 */
#pragma once

#include "dialogs/mixer.h"

#include <map>
#include <set>
#include <tuple>

// A mixer in memory for tests: devices with their elements, values kept per
// element side, refusals on demand, and a count of the writes.
class FakeMixer : public Mixer {
public:
    struct Device {
        std::string name;
        std::vector<MixerElement> elements;
        std::string id = {};  // empty: the name
    };

    std::vector<Device> devices;
    // Every element reports this same range, and stored values are not clamped to it.
    long min = 0;
    long max = 65535;
    std::set<std::string> unreadable;  // element names whose reads fail
    std::set<std::string> unwritable;  // element names whose writes fail
    int writes = 0;
    bool answering = true;  // false: the device is gone for now (its server died)

    std::vector<std::string> deviceNames() override {
        std::vector<std::string> names;
        for (const Device& d : devices) names.push_back(d.name);
        return names;
    }

    std::vector<std::string> deviceIds() override {
        std::vector<std::string> ids;
        for (const Device& d : devices) ids.push_back(d.id.empty() ? d.name : d.id);
        return ids;
    }

    std::vector<MixerElement> elements(int device) override {
        if (device < 0 || device >= static_cast<int>(devices.size())) return {};
        return devices[static_cast<size_t>(device)].elements;
    }

    bool reachable(int device) override {
        return answering && device >= 0 && device < static_cast<int>(devices.size());
    }

    std::optional<MixerVolume> volume(const MixerTarget& t) override {
        const MixerElement* e = find(t);
        if (!answering || !e || unreadable.count(t.element) || !(capture(t) ? e->captureVolume : e->playbackVolume))
            return std::nullopt;
        // A side never written reads as 0, because the map lookup inserts a default entry.
        return MixerVolume{value(t), min, max};
    }

    bool setVolume(const MixerTarget& t, long v) override {
        // Going through volume() applies every read refusal to writes as well, including answering
        // being false.
        if (!volume(t) || unwritable.count(t.element)) return false;
        ++writes;
        values[key(t)] = v;
        return true;
    }

    std::optional<bool> switchOn(const MixerTarget& t) override {
        const MixerElement* e = find(t);
        if (!answering || !e || unreadable.count(t.element) || !(capture(t) ? e->captureSwitch : e->playbackSwitch))
            return std::nullopt;
        // A side never written reads as switched on, since the map's default bool is false.
        return !muted[key(t)];
    }

    bool setSwitch(const MixerTarget& t, bool on) override {
        if (!switchOn(t) || unwritable.count(t.element)) return false;
        ++writes;
        muted[key(t)] = !on;
        return true;
    }

    // The value of an element side as another program would set it.
    long& value(int device, const std::string& element, MixerSide side) {
        // Returns a reference into the map, creating the entry as 0 when absent, so a test can
        // assign through it.
        return values[{device, element, side == MixerSide::Capture}];
    }
    bool& isMuted(int device, const std::string& element, MixerSide side) {
        return muted[{device, element, side == MixerSide::Capture}];
    }

private:
    using Key = std::tuple<int, std::string, bool>;
    static bool capture(const MixerTarget& t) { return t.side == MixerSide::Capture; }
    // The key leaves out the element index, so two elements of the same name share one value and
    // one switch state, even though find tells them apart.
    static Key key(const MixerTarget& t) { return {t.device, t.element, capture(t)}; }
    long value(const MixerTarget& t) { return values[key(t)]; }
    const MixerElement* find(const MixerTarget& t) const {
        if (t.device < 0 || t.device >= static_cast<int>(devices.size())) return nullptr;
        for (const MixerElement& e : devices[static_cast<size_t>(t.device)].elements)
            if (e.name == t.element && e.index == t.index) return &e;
        return nullptr;
    }

    std::map<Key, long> values;
    std::map<Key, bool> muted;
};
