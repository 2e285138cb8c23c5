#pragma once

#include "app/time_limited_calls.h"
#include "dialogs/mixer.h"

#include <memory>

// Another mixer whose calls are each waited for at most a time limit: the
// ALSA mixer of a sound server that stopped answering (SIGSTOP) waits for
// good. A call that overran, or one made while an earlier one still hangs,
// answers as an unreachable device does, which the mixer logic leaves alone
// until it answers again.
class TimeLimitedMixer : public Mixer {
public:
    // Opening the sound server's mixer on a busy machine takes a good part of it.
    static constexpr std::chrono::milliseconds defaultLimit{1000};

    explicit TimeLimitedMixer(std::shared_ptr<Mixer> inner, std::chrono::milliseconds limit = defaultLimit);

    std::vector<std::string> deviceNames() override;
    std::vector<std::string> deviceIds() override;
    std::vector<MixerElement> elements(int device) override;
    bool reachable(int device) override;
    std::optional<MixerVolume> volume(const MixerTarget& target) override;
    bool setVolume(const MixerTarget& target, long value) override;
    std::optional<bool> switchOn(const MixerTarget& target) override;
    bool setSwitch(const MixerTarget& target, bool on) override;

private:
    // Each call holds the other mixer, so a hung one keeps it alive.
    template <class R, class Call>
    std::optional<R> ask(Call call) {
        return calls_.value<R>([inner = inner_, call] { return call(*inner); });
    }

    std::shared_ptr<Mixer> inner_;
    TimeLimitedCalls calls_;
};
