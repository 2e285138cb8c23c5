/*
 * Maps the program's 0..10000 levels through a raw 0..65535 scale onto each element's own range,
 * builds the playback and capture lines of one device, and writes, remembers and restores levels
 * and mute on them. Callers run scanMixerLines, then findMixerDevice and pickMixerLines or the
 * stored settings, rememberMixerLevels, then applyMixer repeatedly and restoreMixer at exit.
 * state.remembered holds each target's level from before the program touched it, and restoreMixer
 * writes back only those marked set by a write.
 */
#include "dialogs/mixer_control.h"

#include <algorithm>

namespace {

// ReadFailed also covers a mute line without a switch, so both give the get-failed text.
enum class Step { Done, ReadFailed, WriteFailed };

// Setting numbers are 1-based; 0 or a number past the list means no line.
const MixerLine* lineOf(const MixerState& state, int32_t number) {
    if (number < 1 || number > static_cast<int32_t>(state.lines.size())) return nullptr;
    return &state.lines[static_cast<size_t>(number - 1)];
}

MixerTarget targetOf(const MixerLine& line, int device) {
    return {device, line.element, line.index, line.capture ? MixerSide::Capture : MixerSide::Playback};
}

std::optional<int32_t> readRaw(Mixer& mixer, const MixerTarget& target) {
    const std::optional<MixerVolume> v = mixer.volume(target);
    if (!v) return std::nullopt;
    return elementToRaw(v->value, *v);
}

// Matches device, element, index and side exactly, so the same element on another device is a
// separate entry.
RememberedLevel* rememberedFor(MixerState& state, const MixerTarget& target) {
    for (RememberedLevel& r : state.remembered) {
        if (r.target == target) return &r;
    }
    return nullptr;
}

// Writing a value the mixer already holds would make every client of the
// sound server redraw ten times a second.
Step writeVolume(Mixer& mixer, MixerState& state, const MixerTarget& target, int32_t raw) {
    const std::optional<MixerVolume> v = mixer.volume(target);
    if (!v) return Step::ReadFailed;
    RememberedLevel* found = rememberedFor(state, target);
    // A target not remembered at start keeps the level it held just before this first write.
    if (!found) found = &state.remembered.emplace_back(RememberedLevel{target, elementToRaw(v->value, *v)});
    // Marked before the write is tried, so a refused write still has its level put back at exit.
    found->set = true;
    const long wanted = rawToElement(raw, *v);
    if (v->value == wanted) return Step::Done;
    return mixer.setVolume(target, wanted) ? Step::Done : Step::WriteFailed;
}

Step writeMute(Mixer& mixer, const MixerLine& line, const MixerTarget& target, bool muted) {
    if (!line.hasMute) return Step::ReadFailed;
    const std::optional<bool> on = mixer.switchOn(target);
    if (!on) return Step::ReadFailed;
    // on means sound passes, so the switch is already right when on equals !muted.
    if (*on == !muted) return Step::Done;
    return mixer.setSwitch(target, !muted) ? Step::Done : Step::WriteFailed;
}

bool containsAny(const std::string& text, std::initializer_list<const char*> words) {
    return std::any_of(words.begin(), words.end(),
                       [&](const char* w) { return text.find(w) != std::string::npos; });
}

}  // namespace

// Truncates: level 5000 gives 32767, which is rawMiddle, and 10000 gives 65535.
int32_t levelToRaw(int32_t level) { return static_cast<int32_t>(int64_t{level} * 65535 / 10000); }

// Dividing by 65536 makes 65535 give 9999 and 32767 give 4999, so a round trip can lose one step.
int32_t rawToLevel(int32_t raw) { return static_cast<int32_t>(int64_t{raw} * 10000 / 65536); }

long rawToElement(int32_t raw, long min, long max) {
    // An empty or inverted range maps every raw value to min.
    if (max <= min) return min;
    const int64_t span = int64_t{max} - min;
    const int64_t r = std::clamp<int64_t>(raw, 0, 65535);
    // Rounds to nearest: raw 32767 on 0..100 gives (3276700 + 32767) / 65535 = 50.
    return static_cast<long>(min + (r * span + 65535 / 2) / 65535);
}

int32_t elementToRaw(long value, long min, long max) {
    if (max <= min) return 0;
    const int64_t span = int64_t{max} - min;
    const int64_t v = std::clamp<int64_t>(value, min, max) - min;
    // Rounds to nearest: value 50 on 0..100 gives (3276750 + 50) / 100 = 32768.
    return static_cast<int32_t>((v * 65535 + span / 2) / span);
}

namespace {

constexpr int32_t rawMiddle = 32767;  // levelToRaw(5000)
constexpr int32_t rawTop = 65535;

// The nominal must lie strictly inside the range; -1 or an end value falls back to the linear
// mapping.
bool hasNominal(const MixerVolume& v) { return v.nominal > v.min && v.nominal < v.max; }

long scaled(int64_t part, int64_t whole, int64_t span) { return static_cast<long>((part * span + whole / 2) / whole); }

}  // namespace

long rawToElement(int32_t raw, const MixerVolume& v) {
    if (!hasNominal(v)) return rawToElement(raw, v.min, v.max);
    const int32_t r = std::clamp(raw, 0, rawTop);
    // Example with min 0, nominal 65536, max 98304: raw 32767 gives 65536 exactly, and raw 65535
    // gives 65536 + 32768 = 98304.
    if (r <= rawMiddle) return v.min + scaled(r, rawMiddle, v.nominal - v.min);
    return v.nominal + scaled(r - rawMiddle, rawTop - rawMiddle, v.max - v.nominal);
}

int32_t elementToRaw(long value, const MixerVolume& v) {
    if (!hasNominal(v)) return elementToRaw(value, v.min, v.max);
    const long e = std::clamp(value, v.min, v.max);
    if (e <= v.nominal) return static_cast<int32_t>(scaled(e - v.min, v.nominal - v.min, rawMiddle));
    return rawMiddle + static_cast<int32_t>(scaled(e - v.nominal, v.max - v.nominal, rawTop - rawMiddle));
}

void scanMixerLines(Mixer& mixer, int device, MixerState& state) {
    state.lines.clear();
    state.device = device;
    for (const MixerElement& e : mixer.elements(device)) {
        // Index 0 shows the bare name, others read like "Mic,1"; one element can give both a
        // playback and a capture line.
        const std::string name = e.index == 0 ? e.name : e.name + "," + std::to_string(e.index);
        if (e.playbackVolume)
            state.lines.push_back({false, e.name, e.index, "[Playback] " + name, e.playbackSwitch});
        if (e.captureVolume)
            state.lines.push_back({true, e.name, e.index, "[Capture] " + name, e.captureSwitch});
    }
}

void pickMixerLines(const MixerState& state, Settings& s, bool withMute) {
    s.MixerLineIn = 0;
    s.MixerWaveOut = 0;
    if (!withMute) s.MixerMute = 0;
    int32_t k = 0;
    for (const MixerLine& line : state.lines) {
        ++k;
        // Matches are substrings, and each later match overwrites the earlier one, so the last
        // matching line is kept.
        if (!line.capture && containsAny(line.element, {"Master", "PCM"})) s.MixerWaveOut = k;
        // A line without a switch would fail the next apply and end the program.
        if (withMute && !line.capture && line.hasMute && containsAny(line.element, {"Line", "Mic"}))
            s.MixerMute = k;
        if (line.capture && containsAny(line.element, {"Capture", "Line", "Mic"})) s.MixerLineIn = k;
    }
}

int32_t findMixerDevice(Mixer& mixer, Settings& s) {
    const std::vector<std::string> ids = mixer.deviceIds();
    // Without a name, the stored number is returned as it is, even out of range; only an in-range
    // number gets a name.
    if (s.MixerDeviceName.empty()) {
        if (s.MixerDevice >= 0 && s.MixerDevice < static_cast<int32_t>(ids.size()))
            s.MixerDeviceName = ids[static_cast<size_t>(s.MixerDevice)];
        return s.MixerDevice;
    }
    const auto at = std::find(ids.begin(), ids.end(), s.MixerDeviceName);
    // MixerDevice keeps its old number when the named device is absent.
    if (at == ids.end()) return -1;
    s.MixerDevice = static_cast<int32_t>(at - ids.begin());
    return s.MixerDevice;
}

std::string applyMixer(Mixer& mixer, MixerState& state, Settings& s) {
    struct VolumeLine {
        LiveInt Settings::*number;
        int32_t level;
        const char* getFailed;
        const char* setFailed;
    };
    // MixerLineIn is driven by PlayVol and MixerWaveOut by RecVol, the same pairing
    // reapplyMixerLevels uses for its sliders.
    const VolumeLine volumes[] = {
        {&Settings::MixerLineIn, s.PlayVol, lineInGetFailed, lineInSetFailed},
        {&Settings::MixerWaveOut, s.RecVol, waveOutGetFailed, waveOutSetFailed},
    };
    const int device = state.device;
    // Nothing to set while the device is gone; the next tick tries again.
    if (!mixer.reachable(device)) return {};
    for (const VolumeLine& v : volumes) {
        const MixerLine* line = lineOf(state, s.*(v.number));
        if (!line) continue;
        const Step step = writeVolume(mixer, state, targetOf(*line, device), levelToRaw(v.level));
        if (step == Step::Done) continue;
        // A server that stopped answering in between is no failing line either.
        if (!mixer.reachable(device)) return {};
        // Zeroing the number keeps later applies from retrying this line; the caller ends the
        // program on the returned text.
        s.*(v.number) = 0;
        return step == Step::ReadFailed ? v.getFailed : v.setFailed;
    }
    if (const MixerLine* line = lineOf(state, s.MixerMute)) {
        const MixerTarget target = targetOf(*line, device);
        const Step step = writeMute(mixer, *line, target, state.muted != 0);
        if (step == Step::Done) {
            // Kept as a target, so restoreMixer still reaches this switch after line numbers or
            // the device change.
            state.muteLineSet = target;
        } else {
            if (!mixer.reachable(device)) return {};
            s.MixerMute = 0;
            return step == Step::ReadFailed ? muteGetFailed : muteSetFailed;
        }
    }
    return {};
}

void rememberMixerLevels(Mixer& mixer, MixerState& state, Settings& s) {
    for (LiveInt Settings::*number : {&Settings::MixerLineIn, &Settings::MixerWaveOut}) {
        const MixerLine* line = lineOf(state, s.*number);
        if (!line) continue;
        const MixerTarget target = targetOf(*line, state.device);
        // A target already remembered keeps its first reading, so calling this again at start-up
        // does not replace the level from before the program.
        if (rememberedFor(state, target)) continue;
        const std::optional<int32_t> raw = readRaw(mixer, target);
        if (!raw) {
            // While the device is gone the number is kept for a later try; either way the
            // remaining line is skipped.
            if (mixer.reachable(state.device)) s.*number = 0;
            return;
        }
        state.remembered.push_back({target, *raw});
    }
}

RememberedLevel* rememberedLevelOfLine(MixerState& state, int32_t number) {
    const MixerLine* line = lineOf(state, number);
    return line ? rememberedFor(state, targetOf(*line, state.device)) : nullptr;
}

void restoreMixer(Mixer& mixer, MixerState& state, const Settings& s) {
    for (const RememberedLevel& r : state.remembered) {
        if (!r.set) continue;
        const std::optional<MixerVolume> v = mixer.volume(r.target);
        if (!v) continue;
        // Back through the 0..10000 scale, as the program keeps levels.
        const long wanted = rawToElement(levelToRaw(rawToLevel(r.raw)), *v);
        if (v->value != wanted) mixer.setVolume(r.target, wanted);
    }
    // MuteOnExit 1 forces muting even when the operator had unmuted.
    if (s.MuteOnExit == 1) state.muted = 1;
    if (state.muteLineSet) {
        const std::optional<bool> on = mixer.switchOn(*state.muteLineSet);
        // Writes only when the switch disagrees with the wanted state, that is when on equals
        // muted.
        if (on && *on == (state.muted != 0)) mixer.setSwitch(*state.muteLineSet, state.muted == 0);
    }
}
