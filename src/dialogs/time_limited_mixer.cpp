/*
 * Wraps another mixer so that each call runs through TimeLimitedCalls. When calls_ yields no
 * value, each method returns what an unreachable device gives: empty lists, false or nullopt.
 */
#include "dialogs/time_limited_mixer.h"

// The limit is handed to calls_; inner_ is shared with every call started.
TimeLimitedMixer::TimeLimitedMixer(std::shared_ptr<Mixer> inner, std::chrono::milliseconds limit)
    : inner_(std::move(inner)), calls_(limit) {}

std::vector<std::string> TimeLimitedMixer::deviceNames() {
    return ask<std::vector<std::string>>([](Mixer& m) { return m.deviceNames(); }).value_or(std::vector<std::string>{});
}

std::vector<std::string> TimeLimitedMixer::deviceIds() {
    return ask<std::vector<std::string>>([](Mixer& m) { return m.deviceIds(); }).value_or(std::vector<std::string>{});
}

std::vector<MixerElement> TimeLimitedMixer::elements(int device) {
    return ask<std::vector<MixerElement>>([device](Mixer& m) { return m.elements(device); }).value_or(std::vector<MixerElement>{});
}

bool TimeLimitedMixer::reachable(int device) {
    return ask<bool>([device](Mixer& m) { return m.reachable(device); }).value_or(false);
}

// value_or(nullopt) folds two absences into one: a call that gave no value and a volume the inner
// mixer could not read both come back as nullopt.
std::optional<MixerVolume> TimeLimitedMixer::volume(const MixerTarget& target) {
    return ask<std::optional<MixerVolume>>([target](Mixer& m) { return m.volume(target); })
        .value_or(std::nullopt);
}

bool TimeLimitedMixer::setVolume(const MixerTarget& target, long value) {
    return ask<bool>([target, value](Mixer& m) { return m.setVolume(target, value); }).value_or(false);
}

std::optional<bool> TimeLimitedMixer::switchOn(const MixerTarget& target) {
    return ask<std::optional<bool>>([target](Mixer& m) { return m.switchOn(target); }).value_or(std::nullopt);
}

bool TimeLimitedMixer::setSwitch(const MixerTarget& target, bool on) {
    return ask<bool>([target, on](Mixer& m) { return m.setSwitch(target, on); }).value_or(false);
}
