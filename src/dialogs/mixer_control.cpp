#include "dialogs/mixer_control.h"

#include <algorithm>

namespace {

enum class Step { Done, ReadFailed, WriteFailed };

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
    return elementToRaw(v->value, v->min, v->max);
}

// Writing a value the mixer already holds would make every client of the
// sound server redraw ten times a second.
Step writeVolume(Mixer& mixer, const MixerTarget& target, int32_t raw) {
    const std::optional<MixerVolume> v = mixer.volume(target);
    if (!v) return Step::ReadFailed;
    const long wanted = rawToElement(raw, v->min, v->max);
    if (v->value == wanted) return Step::Done;
    return mixer.setVolume(target, wanted) ? Step::Done : Step::WriteFailed;
}

Step writeMute(Mixer& mixer, const MixerLine& line, const MixerTarget& target, bool muted) {
    if (!line.hasMute) return Step::ReadFailed;
    const std::optional<bool> on = mixer.switchOn(target);
    if (!on) return Step::ReadFailed;
    if (*on == !muted) return Step::Done;
    return mixer.setSwitch(target, !muted) ? Step::Done : Step::WriteFailed;
}

bool containsAny(const std::string& text, std::initializer_list<const char*> words) {
    return std::any_of(words.begin(), words.end(),
                       [&](const char* w) { return text.find(w) != std::string::npos; });
}

}  // namespace

int32_t levelToRaw(int32_t level) { return static_cast<int32_t>(int64_t{level} * 65535 / 10000); }

int32_t rawToLevel(int32_t raw) { return static_cast<int32_t>(int64_t{raw} * 10000 / 65536); }

long rawToElement(int32_t raw, long min, long max) {
    if (max <= min) return min;
    const int64_t span = int64_t{max} - min;
    const int64_t r = std::clamp<int64_t>(raw, 0, 65535);
    return static_cast<long>(min + (r * span + 65535 / 2) / 65535);
}

int32_t elementToRaw(long value, long min, long max) {
    if (max <= min) return 0;
    const int64_t span = int64_t{max} - min;
    const int64_t v = std::clamp<int64_t>(value, min, max) - min;
    return static_cast<int32_t>((v * 65535 + span / 2) / span);
}

void scanMixerLines(Mixer& mixer, int device, MixerState& state) {
    state.lines.clear();
    state.device = device;
    for (const MixerElement& e : mixer.elements(device)) {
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
        if (!line.capture && containsAny(line.element, {"Master", "PCM"})) s.MixerWaveOut = k;
        // A line without a switch would fail the next apply and end the program.
        if (withMute && !line.capture && line.hasMute && containsAny(line.element, {"Line", "Mic"}))
            s.MixerMute = k;
        if (line.capture && containsAny(line.element, {"Capture", "Line", "Mic"})) s.MixerLineIn = k;
    }
}

std::string applyMixer(Mixer& mixer, MixerState& state, Settings& s) {
    struct VolumeLine {
        LiveInt Settings::*number;
        int32_t level;
        const char* getFailed;
        const char* setFailed;
    };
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
        const Step step = writeVolume(mixer, targetOf(*line, device), levelToRaw(v.level));
        if (step == Step::Done) continue;
        s.*(v.number) = 0;
        return step == Step::ReadFailed ? v.getFailed : v.setFailed;
    }
    if (const MixerLine* line = lineOf(state, s.MixerMute)) {
        const Step step = writeMute(mixer, *line, targetOf(*line, device), state.muted != 0);
        if (step != Step::Done) {
            s.MixerMute = 0;
            return step == Step::ReadFailed ? muteGetFailed : muteSetFailed;
        }
    }
    return {};
}

void rememberMixerLevels(Mixer& mixer, MixerState& state, Settings& s) {
    struct Remembered {
        LiveInt Settings::*number;
        int32_t MixerState::*raw;
    };
    for (const Remembered& r : {Remembered{&Settings::MixerLineIn, &MixerState::rememberedLineIn},
                                Remembered{&Settings::MixerWaveOut, &MixerState::rememberedWaveOut}}) {
        const MixerLine* line = lineOf(state, s.*(r.number));
        if (!line) continue;
        const std::optional<int32_t> raw = readRaw(mixer, targetOf(*line, state.device));
        if (!raw) {
            s.*(r.number) = 0;
            return;
        }
        state.*(r.raw) = *raw;
    }
}

void restoreMixer(Mixer& mixer, MixerState& state, Settings& s) {
    const int32_t playVol = s.PlayVol;
    const int32_t recVol = s.RecVol;
    s.PlayVol = rawToLevel(state.rememberedLineIn);
    s.RecVol = rawToLevel(state.rememberedWaveOut);
    if (s.MuteOnExit == 1) state.muted = 1;
    applyMixer(mixer, state, s);
    s.PlayVol = playVol;
    s.RecVol = recVol;
}
