#pragma once

#include "app/app_state.h"
#include "sound/audio_backend.h"
#include "sound/sound_events.h"
#include "sound/worker_loop.h"

#include <string>

// The playback worker: keeps the 40000-sample playback ring filled from
// `fillPlayback`, one half at a time, while `PlayState` is 1 or 2.
class PlaybackWorker {
public:
    PlaybackWorker(AppState& app, AudioBackend& audio, SoundEvents& events);

    // One round of the worker's loop; false once it has quit.
    bool poll();
    // Rounds until quit, asleep between them until there is work.
    void run();
    int64_t rounds() const { return loop_.rounds(); }

private:
    bool startOutput();
    bool refillDueHalves();
    void fail(const char* text, const std::string& reason);

    AppState& app_;
    AudioBackend& audio_;
    SoundEvents& events_;
    WorkerLoop loop_;
    bool running_ = false;
    bool firstHalfNext_ = true;
};
