#pragma once

#include "app/app_state.h"
#include "sound/audio_backend.h"
#include "sound/capture_worker.h"
#include "sound/playback_worker.h"
#include "sound/sound_events.h"
#include "transmit/transmit_worker.h"

#include <atomic>
#include <thread>
#include <vector>

// The real-time priority asked for the workers (SCHED_FIFO).
inline constexpr int workerPriority = 10;

// The worker threads of the sound engine, started once and ended at shutdown.
class SoundEngine {
public:
    SoundEngine(AppState& app, AudioBackend& audio, SoundEvents& events);
    ~SoundEngine();
    SoundEngine(const SoundEngine&) = delete;
    SoundEngine& operator=(const SoundEngine&) = delete;

    // Playback, transmit and capture workers, in that order, each with its
    // state word at 0.
    void startWorkers();
    // Asks every worker to quit, waits for each answer, joins the threads.
    void quitWorkers();
    bool workersRunning() const { return started_; }
    // Each running worker's real-time priority, 0 for an ordinary thread.
    std::vector<int> workerPriorities();
    // Rounds each worker has run (capture, playback, transmit): an idle
    // worker sleeps, so these stay nearly still.
    std::vector<int64_t> workerRounds() const {
        return {capture_.rounds(), playback_.rounds(), transmit_.rounds()};
    }

    // Waits until the worker owning `runState` has answered 0. Answers itself
    // when no worker runs, so a stop never hangs.
    void waitForAnswer(RunState& runState) const;

    AudioBackend& audio() { return audio_; }

private:
    AppState& app_;
    AudioBackend& audio_;
    CaptureWorker capture_;
    PlaybackWorker playback_;
    TransmitWorker transmit_;
    std::thread captureThread_;
    std::thread playbackThread_;
    std::thread transmitThread_;
    bool started_ = false;
};
