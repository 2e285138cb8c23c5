/*
 * Provides two Mixer implementations. PulseMixer presents the sound server's default sink and
 * default source as one device, "default", with a Master playback element and a Capture element.
 * Each read or write is a blocking request on a threaded main loop, and a lost connection is
 * retried only when needed, with at least two seconds between attempts. DefaultDeviceMixer sends
 * device 0 to the server mixer once that mixer has been reachable at least once. It sends
 * everything else, and all device names and ids, to the ALSA mixer. The two factories at the end
 * return these as shared pointers.
 */
#include "dialogs/pulse_mixer.h"

#include <pulse/pulseaudio.h>

#include <algorithm>
#include <chrono>
#include <cstring>

namespace {

constexpr const char* masterElement = "Master";
constexpr const char* captureElement = "Capture";
// Minimum gap between connection attempts after one has failed.
constexpr auto retryAfter = std::chrono::seconds(2);

// What a sink or source info call found.
struct LineInfo {
    bool found = false;
    pa_cvolume volume{};
    bool muted = false;
};

class PulseMixer : public Mixer {
public:
    // Drops the context while the loop thread still runs, then stops and frees the loop.
    ~PulseMixer() override {
        disconnect();
        if (loop_) {
            pa_threaded_mainloop_stop(loop_);
            pa_threaded_mainloop_free(loop_);
        }
    }

    // One device only, so device index 0 is the server's default sink and source.
    std::vector<std::string> deviceNames() override { return {"default"}; }
    std::vector<std::string> deviceIds() override { return {"default"}; }

    std::vector<MixerElement> elements(int device) override {
        // Empty for any device but 0, or while the server cannot be reached.
        if (device != 0 || !reachable(0)) return {};
        return {{masterElement, 0, true, false, true, false}, {captureElement, 0, false, true, false, true}};
    }

    bool reachable(int device) override { return device == 0 && connected(); }

    std::optional<MixerVolume> volume(const MixerTarget& t) override {
        const std::optional<LineInfo> info = read(t);
        if (!info) return std::nullopt;
        // pa_cvolume_max gives the loudest channel, so left 30000 and right 40000 report 40000.
        return MixerVolume{static_cast<long>(pa_cvolume_max(&info->volume)), 0, pulseMaximumVolume,
                           pulseNominalVolume};
    }

    bool setVolume(const MixerTarget& t, long value) override {
        // The current volume is read first, so the write keeps that read's channel count and map.
        std::optional<LineInfo> info = read(t);
        if (!info) return false;
        std::vector<long> channels(info->volume.values, info->volume.values + info->volume.channels);
        // A requested -5 is clamped to 0 before balancedVolumes spreads it over the current
        // channel values.
        const std::vector<long> wanted = balancedVolumes(channels, std::clamp(value, 0L, pulseMaximumVolume), 0);
        for (size_t c = 0; c < wanted.size(); ++c) info->volume.values[c] = static_cast<pa_volume_t>(wanted[c]);
        // Writes to the default source for Capture and to the default sink otherwise, addressed by
        // name.
        return run([&](pa_context* c, pa_context_success_cb_t done, void* me) {
            return t.side == MixerSide::Capture
                       ? pa_context_set_source_volume_by_name(c, "@DEFAULT_SOURCE@", &info->volume, done, me)
                       : pa_context_set_sink_volume_by_name(c, "@DEFAULT_SINK@", &info->volume, done, me);
        });
    }

    std::optional<bool> switchOn(const MixerTarget& t) override {
        const std::optional<LineInfo> info = read(t);
        if (!info) return std::nullopt;
        // Server mute is the inverse of a switch being on.
        return !info->muted;
    }

    bool setSwitch(const MixerTarget& t, bool on) override {
        // Unknown targets fail without contacting the server.
        if (!known(t)) return false;
        return run([&](pa_context* c, pa_context_success_cb_t done, void* me) {
            return t.side == MixerSide::Capture
                       ? pa_context_set_source_mute_by_name(c, "@DEFAULT_SOURCE@", on ? 0 : 1, done, me)
                       : pa_context_set_sink_mute_by_name(c, "@DEFAULT_SINK@", on ? 0 : 1, done, me);
        });
    }

private:
    static bool known(const MixerTarget& t) {
        // Only device 0, index 0, and the pairs Master with Playback or Capture with Capture are
        // served.
        return t.device == 0 && t.index == 0 &&
               ((t.element == masterElement && t.side == MixerSide::Playback) ||
                (t.element == captureElement && t.side == MixerSide::Capture));
    }

    std::optional<LineInfo> read(const MixerTarget& t) {
        if (!known(t) || !connected()) return std::nullopt;
        LineInfo info;
        // The callback can run only while finish waits and releases the lock, so setting found_
        // after starting the request is in time.
        pa_threaded_mainloop_lock(loop_);
        pa_operation* op = nullptr;
        if (t.side == MixerSide::Capture) {
            op = pa_context_get_source_info_by_name(context_, "@DEFAULT_SOURCE@", &PulseMixer::sourceInfo, this);
        } else {
            op = pa_context_get_sink_info_by_name(context_, "@DEFAULT_SINK@", &PulseMixer::sinkInfo, this);
        }
        found_ = &info;
        const bool ok = finish(op);
        // Cleared before unlocking, so no later callback writes into the local info.
        found_ = nullptr;
        pa_threaded_mainloop_unlock(loop_);
        // A failed request, or a reply without an entry, counts as unreadable.
        if (!ok || !info.found) return std::nullopt;
        return info;
    }

    template <class Start>
    bool run(Start start) {
        if (!connected()) return false;
        pa_threaded_mainloop_lock(loop_);
        // Cleared first, so a request that ends without a success callback reports false.
        succeeded_ = false;
        const bool ok = finish(start(context_, &PulseMixer::success, this)) && succeeded_;
        pa_threaded_mainloop_unlock(loop_);
        return ok;
    }

    // Waits, with the loop locked, until the operation is done or the
    // server has gone.
    bool finish(pa_operation* op) {
        // A null operation means the request could not even start.
        if (!op) return false;
        while (pa_operation_get_state(op) == PA_OPERATION_RUNNING &&
               PA_CONTEXT_IS_GOOD(pa_context_get_state(context_))) {
            // Releases the lock until one of the callbacks signals. The state callback also wakes
            // this wait when the server goes away.
            pa_threaded_mainloop_wait(loop_);
        }
        const bool done = pa_operation_get_state(op) == PA_OPERATION_DONE;
        // The operation's reference is released whatever its outcome.
        pa_operation_unref(op);
        return done;
    }

    bool connected() {
        if (context_) {
            pa_threaded_mainloop_lock(loop_);
            const bool good = pa_context_get_state(context_) == PA_CONTEXT_READY;
            pa_threaded_mainloop_unlock(loop_);
            // A ready context is used as it is; any other state is torn down before a new attempt.
            if (good) return true;
            disconnect();
        }
        const auto now = std::chrono::steady_clock::now();
        // After a failed attempt at time t, a call at t+1s returns false at once, and one at t+2s
        // tries again.
        if (triedAt_ && now - *triedAt_ < retryAfter) return false;
        triedAt_ = now;
        return connect();
    }

    // The loop thread is started once; a context is made for every
    // connection, since one that failed cannot connect again.
    bool connect() {
        // The loop thread is created and started once, then reused by every later connection.
        if (!loop_) {
            loop_ = pa_threaded_mainloop_new();
            if (!loop_) return false;
            if (pa_threaded_mainloop_start(loop_) < 0) {
                pa_threaded_mainloop_free(loop_);
                loop_ = nullptr;
                return false;
            }
        }
        pa_threaded_mainloop_lock(loop_);
        context_ = pa_context_new(pa_threaded_mainloop_get_api(loop_), "Pingvale mixer");
        bool ready = false;
        if (context_) {
            pa_context_set_state_callback(context_, &PulseMixer::stateChanged, this);
            // Connects to the default server and never starts one if none is running.
            if (pa_context_connect(context_, nullptr, PA_CONTEXT_NOAUTOSPAWN, nullptr) >= 0) {
                pa_context_state_t state;
                // stateChanged signals on each state change, so this wait ends at READY or at a
                // failed or terminated state.
                while ((state = pa_context_get_state(context_)) != PA_CONTEXT_READY && PA_CONTEXT_IS_GOOD(state))
                    pa_threaded_mainloop_wait(loop_);
                ready = state == PA_CONTEXT_READY;
            }
        }
        pa_threaded_mainloop_unlock(loop_);
        if (!ready) {
            // disconnect takes the lock itself, so it runs after the unlock above.
            disconnect();
            return false;
        }
        // A success clears the pause, so a later loss can retry at once.
        triedAt_.reset();
        return true;
    }

    void disconnect() {
        if (!loop_ || !context_) return;
        pa_threaded_mainloop_lock(loop_);
        // The callback is removed first, so tearing down the context does not call back into this
        // object.
        pa_context_set_state_callback(context_, nullptr, nullptr);
        pa_context_disconnect(context_);
        pa_context_unref(context_);
        context_ = nullptr;
        pa_threaded_mainloop_unlock(loop_);
    }

    static void stateChanged(pa_context*, void* me) {
        // Wakes the waits in connect and finish.
        pa_threaded_mainloop_signal(static_cast<PulseMixer*>(me)->loop_, 0);
    }

    static void success(pa_context*, int ok, void* me) {
        auto* self = static_cast<PulseMixer*>(me);
        // Records the server's answer for run before waking it.
        self->succeeded_ = ok != 0;
        pa_threaded_mainloop_signal(self->loop_, 0);
    }

    template <class Info>
    static void keep(void* me, const Info* i, int eol) {
        auto* self = static_cast<PulseMixer*>(me);
        // The list ends with a call whose eol is non-zero; only a real entry is copied, and only
        // while read has found_ set.
        if (eol == 0 && i && self->found_) {
            self->found_->found = true;
            self->found_->volume = i->volume;
            self->found_->muted = i->mute != 0;
        }
        // Signals on every call, including the end of the list, so finish rechecks the operation
        // state.
        pa_threaded_mainloop_signal(self->loop_, 0);
    }
    static void sinkInfo(pa_context*, const pa_sink_info* i, int eol, void* me) { keep(me, i, eol); }
    static void sourceInfo(pa_context*, const pa_source_info* i, int eol, void* me) { keep(me, i, eol); }

    pa_threaded_mainloop* loop_ = nullptr;
    pa_context* context_ = nullptr;
    std::optional<std::chrono::steady_clock::time_point> triedAt_;
    LineInfo* found_ = nullptr;
    bool succeeded_ = false;
};

class DefaultDeviceMixer : public Mixer {
public:
    DefaultDeviceMixer(std::shared_ptr<Mixer> alsa, std::shared_ptr<Mixer> server)
        : alsa_(std::move(alsa)), server_(std::move(server)) {}

    // Device names and ids always come from the ALSA mixer, whose device 0 is "default".
    std::vector<std::string> deviceNames() override { return alsa_->deviceNames(); }
    std::vector<std::string> deviceIds() override { return alsa_->deviceIds(); }
    std::vector<MixerElement> elements(int device) override { return of(device).elements(device); }
    bool reachable(int device) override { return of(device).reachable(device); }
    std::optional<MixerVolume> volume(const MixerTarget& t) override { return of(t.device).volume(t); }
    bool setVolume(const MixerTarget& t, long value) override { return of(t.device).setVolume(t, value); }
    std::optional<bool> switchOn(const MixerTarget& t) override { return of(t.device).switchOn(t); }
    bool setSwitch(const MixerTarget& t, bool on) override { return of(t.device).setSwitch(t, on); }

private:
    // Once the server has answered, "default" stays its mixer: while it is
    // away for a restart the device is unreachable, never ALSA's plugin on
    // another scale.
    Mixer& of(int device) {
        // Devices other than 0 never reach the server. Device 0 goes to ALSA until the server is
        // first reachable, and to the server from then on.
        if (device != 0) return *alsa_;
        if (server_->reachable(0)) serverSeen_ = true;
        return serverSeen_ ? *server_ : *alsa_;
    }

    std::shared_ptr<Mixer> alsa_;
    std::shared_ptr<Mixer> server_;
    bool serverSeen_ = false;
};

}  // namespace

std::shared_ptr<Mixer> makePulseMixer() { return std::make_shared<PulseMixer>(); }

std::shared_ptr<Mixer> makeDefaultDeviceMixer(std::shared_ptr<Mixer> alsa, std::shared_ptr<Mixer> server) {
    return std::make_shared<DefaultDeviceMixer>(std::move(alsa), std::move(server));
}
