#pragma once

#include <string>

#include "app/app_state.h"
#include "sound/audio_backend.h"
#include "sound/sound_events.h"
#include "sound/worker_loop.h"
#include "sound/stall_watch.h"

// The transmit worker: keeps the 40000-sample transmit ring filled from the
// keyer, one half at a time, while `TxState` is 1..10. An output that takes
// no samples for a second ends the transmission as a failed one: a keyed
// transmitter must not stay on the air without audio.
class TransmitWorker {
public:
    TransmitWorker(AppState& app, AudioBackend& audio, SoundEvents& events);

    // One round of the worker's loop; false once it has quit.
    bool poll();
    // Rounds until quit, asleep between them until there is work.
    void run();
    int64_t rounds() const { return loop_.rounds(); }

private:
    bool startOutput();
    bool refillDueHalves();
    void fill(uint8_t* block, int32_t count);
    void fail(const char* text, const std::string& reason);

    AppState& app_;
    AudioBackend& audio_;
    SoundEvents& events_;
    WorkerLoop loop_;
    bool running_ = false;
    bool firstHalfNext_ = true;
    StallWatch stall_;
};
