// ALSA simple mixer behind the Mixer interface. Handles stay open while the
// program runs: on PulseAudio every open is a new server connection.
#include "dialogs/mixer.h"
#include "dialogs/pulse_mixer.h"
#include "dialogs/time_limited_mixer.h"

#include <alsa/asoundlib.h>

#include <cstdarg>
#include <map>

namespace {

// Installed as ALSA's error handler. It ignores every argument and prints nothing, so library
// errors do not reach the terminal.
void quietAlsaErrors(const char*, int, const char*, int, const char*, ...) {}

// Deleter that closes the mixer whenever a MixerHandle is dropped, whether it is erased from
// handles_ or abandoned on an early return.
struct HandleCloser {
    void operator()(snd_mixer_t* h) const { snd_mixer_close(h); }
};
using MixerHandle = std::unique_ptr<snd_mixer_t, HandleCloser>;

// Open, attach to the card, register the simple elements, then load them. Each step that fails
// returns an empty handle, and since h already owns raw, the partly set-up mixer is closed on
// those returns.
MixerHandle openMixer(const std::string& card) {
    snd_mixer_t* raw = nullptr;
    if (snd_mixer_open(&raw, 0) < 0) return {};
    MixerHandle h(raw);
    if (snd_mixer_attach(raw, card.c_str()) < 0) return {};
    if (snd_mixer_selem_register(raw, nullptr, nullptr) < 0) return {};
    if (snd_mixer_load(raw) < 0) return {};
    return h;
}

// cards_ and names_ run in parallel, so device n is cards_[n] with display name names_[n].
// handles_ holds only the handles opened so far, keyed by device index.
class AlsaMixer : public Mixer {
public:
    void addDevice(std::string card, std::string name) {
        cards_.push_back(std::move(card));
        names_.push_back(std::move(name));
    }

    std::vector<std::string> deviceNames() override { return names_; }
    std::vector<std::string> deviceIds() override { return cards_; }

    // Lists only active simple elements, in the mixer's own order; a device that cannot be opened
    // gives an empty list.
    std::vector<MixerElement> elements(int device) override {
        std::vector<MixerElement> list;
        snd_mixer_t* h = handle(device);
        if (!h) return list;
        for (snd_mixer_elem_t* e = snd_mixer_first_elem(h); e; e = snd_mixer_elem_next(e)) {
            if (!snd_mixer_selem_is_active(e)) continue;
            list.push_back(
                {snd_mixer_selem_get_name(e), static_cast<int>(snd_mixer_selem_get_index(e)),
                 snd_mixer_selem_has_playback_volume(e) != 0, snd_mixer_selem_has_capture_volume(e) != 0,
                 snd_mixer_selem_has_playback_switch(e) != 0, snd_mixer_selem_has_capture_switch(e) != 0});
        }
        return list;
    }

    // A failure while handling events counts as a dead handle: it is erased and one fresh open is
    // tried, and the result says whether that open worked.
    bool reachable(int device) override {
        snd_mixer_t* h = handle(device);
        if (h && snd_mixer_handle_events(h) >= 0) return true;
        handles_.erase(device);
        return handle(device) != nullptr;
    }

    // The loudest channel stands for the element: channels at 40 and 60 report 60, with min and
    // max taken from the element's range.
    std::optional<MixerVolume> volume(const MixerTarget& t) override {
        snd_mixer_elem_t* e = find(t);
        if (!e) return std::nullopt;
        MixerVolume v;
        const std::optional<std::vector<long>> channels = channelVolumes(e, t.side, v.min, v.max);
        if (!channels || channels->empty()) return std::nullopt;
        v.value = *std::max_element(channels->begin(), channels->end());
        return v;
    }

    bool setVolume(const MixerTarget& t, long value) override {
        return retried(t, [&](snd_mixer_elem_t* e) {
            const bool capture = t.side == MixerSide::Capture;
            long min = 0, max = 0;
            const std::optional<std::vector<long>> channels = channelVolumes(e, t.side, min, max);
            if (!channels) return false;
            // wanted is read with i in the same present-channel order that channelVolumes walked,
            // so its i-th entry goes to the i-th present channel.
            const std::vector<long> wanted = balancedVolumes(*channels, value, min);
            size_t i = 0;
            for (int c = 0; c <= SND_MIXER_SCHN_LAST; ++c) {
                const auto channel = static_cast<snd_mixer_selem_channel_id_t>(c);
                if (!hasChannel(e, capture, channel)) continue;
                const long v = wanted[i++];
                if ((capture ? snd_mixer_selem_set_capture_volume(e, channel, v)
                             : snd_mixer_selem_set_playback_volume(e, channel, v)) < 0)
                    return false;
            }
            return true;
        });
    }

    // Only the front-left channel's switch is read as the element's state.
    std::optional<bool> switchOn(const MixerTarget& t) override {
        snd_mixer_elem_t* e = find(t);
        if (!e) return std::nullopt;
        const bool capture = t.side == MixerSide::Capture;
        if (capture ? !snd_mixer_selem_has_capture_switch(e) : !snd_mixer_selem_has_playback_switch(e))
            return std::nullopt;
        int on = 0;
        const int ok = capture ? snd_mixer_selem_get_capture_switch(e, SND_MIXER_SCHN_FRONT_LEFT, &on)
                               : snd_mixer_selem_get_playback_switch(e, SND_MIXER_SCHN_FRONT_LEFT, &on);
        if (ok < 0) return std::nullopt;
        return on != 0;
    }

    bool setSwitch(const MixerTarget& t, bool on) override {
        return retried(t, [&](snd_mixer_elem_t* e) {
            // The switch is set on every channel at once.
            return (t.side == MixerSide::Capture
                        ? snd_mixer_selem_set_capture_switch_all(e, on ? 1 : 0)
                        : snd_mixer_selem_set_playback_switch_all(e, on ? 1 : 0)) >= 0;
        });
    }

private:
    static bool hasChannel(snd_mixer_elem_t* e, bool capture, snd_mixer_selem_channel_id_t c) {
        // Only a positive result counts as having the channel.
        return (capture ? snd_mixer_selem_has_capture_channel(e, c) : snd_mixer_selem_has_playback_channel(e, c)) >
               0;
    }

    // Every channel's volume, in channel order, with the element's range.
    static std::optional<std::vector<long>> channelVolumes(snd_mixer_elem_t* e, MixerSide side, long& min,
                                                           long& max) {
        const bool capture = side == MixerSide::Capture;
        if (capture ? !snd_mixer_selem_has_capture_volume(e) : !snd_mixer_selem_has_playback_volume(e))
            return std::nullopt;
        if ((capture ? snd_mixer_selem_get_capture_volume_range(e, &min, &max)
                     : snd_mixer_selem_get_playback_volume_range(e, &min, &max)) < 0)
            return std::nullopt;
        std::vector<long> volumes;
        for (int c = 0; c <= SND_MIXER_SCHN_LAST; ++c) {
            const auto channel = static_cast<snd_mixer_selem_channel_id_t>(c);
            if (!hasChannel(e, capture, channel)) continue;
            long v = 0;
            if ((capture ? snd_mixer_selem_get_capture_volume(e, channel, &v)
                         : snd_mixer_selem_get_playback_volume(e, channel, &v)) < 0)
                return std::nullopt;
            volumes.push_back(v);
        }
        return volumes;
    }

    snd_mixer_t* handle(int device) {
        // An index outside cards_ gives null. A failed open is not cached, so the next call tries
        // again.
        if (device < 0 || device >= static_cast<int>(cards_.size())) return nullptr;
        auto it = handles_.find(device);
        if (it == handles_.end()) {
            MixerHandle h = openMixer(cards_[static_cast<size_t>(device)]);
            if (!h) return nullptr;
            it = handles_.emplace(device, std::move(h)).first;
        }
        return it->second.get();
    }

    // A sound server that restarted leaves the open handle dead: the write
    // is tried once more on a fresh one.
    template <class Write>
    bool retried(const MixerTarget& t, Write write) {
        // A failed first write erases the handle, so the second call to find opens a fresh one.
        // Any failure causes this, including an element that is simply missing.
        for (int attempt = 0; attempt < 2; ++attempt) {
            snd_mixer_elem_t* e = find(t);
            if (e && write(e)) return true;
            handles_.erase(t.device);
        }
        return false;
    }

    // Takes in what other programs changed since the last look, so that
    // reads see the mixer as it is now; a handle whose events fail is opened
    // afresh.
    snd_mixer_elem_t* find(const MixerTarget& t) {
        snd_mixer_t* h = handle(t.device);
        if (!h) return nullptr;
        if (snd_mixer_handle_events(h) < 0) {
            handles_.erase(t.device);
            h = handle(t.device);
            if (!h) return nullptr;
        }
        snd_mixer_selem_id_t* id = nullptr;
        // The id is allocated on the stack and is valid only until this function returns.
        snd_mixer_selem_id_alloca(&id);
        snd_mixer_selem_id_set_name(id, t.element.c_str());
        snd_mixer_selem_id_set_index(id, static_cast<unsigned>(t.index));
        return snd_mixer_find_selem(h, id);
    }

    std::vector<std::string> cards_;
    std::vector<std::string> names_;
    std::map<int, MixerHandle> handles_;
};

// A card by its ALSA name, which stays when other cards come or go.
std::string cardId(int card) {
    snd_ctl_t* ctl = nullptr;
    const std::string hw = "hw:" + std::to_string(card);
    // When the control cannot be opened, the numeric "hw:N" is used instead.
    if (snd_ctl_open(&ctl, hw.c_str(), SND_CTL_NONBLOCK) < 0) return hw;
    snd_ctl_card_info_t* info = nullptr;
    snd_ctl_card_info_alloca(&info);
    std::string id = hw;
    // The card's id string replaces the number, giving a name of the form "hw:CARD=<id>".
    if (snd_ctl_card_info(ctl, info) >= 0) id = std::string("hw:CARD=") + snd_ctl_card_info_get_id(info);
    snd_ctl_close(ctl);
    return id;
}

}  // namespace

std::unique_ptr<Mixer> makeAlsaMixer() {
    // Set before any other ALSA call, so enumerating the cards prints nothing either.
    snd_lib_error_set_handler(quietAlsaErrors);
    // Nothing is opened here: a sound server that is not up yet, or that
    // does not answer, must not move the cards to other numbers or hold
    // the start.
    auto mixer = std::make_shared<AlsaMixer>();
    // Device 0 is always "default"; the cards follow in the order snd_card_next gives them.
    mixer->addDevice("default", "default");
    // Starting from -1 gives the first card, and -1 is set again after the last one.
    for (int card = -1; snd_card_next(&card) == 0 && card >= 0;) {
        char* name = nullptr;
        // A card whose name cannot be read is left out of the list.
        if (snd_card_get_name(card, &name) < 0) continue;
        const std::string id = cardId(card);
        mixer->addDevice(id, std::string(name) + " (" + id + ")");
        // snd_card_get_name returns a malloc'd string, which is released once it has been copied.
        free(name);
    }
    // The sound server's "default" through libpulse: ALSA's plugin stops at 100 %.
    return std::make_unique<TimeLimitedMixer>(makeDefaultDeviceMixer(std::move(mixer), makePulseMixer()));
}
