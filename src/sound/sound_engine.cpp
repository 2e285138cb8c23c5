#include "sound/sound_engine.h"

#include <pthread.h>
#include <sched.h>

#include <algorithm>
#include <chrono>

SoundEngine::SoundEngine(AppState& app, AudioBackend& audio, SoundEvents& events)
    : app_(app),
      audio_(audio),
      capture_(app, audio, events),
      playback_(app, audio, events),
      transmit_(app, audio, events) {}

SoundEngine::~SoundEngine() { quitWorkers(); }

namespace {

// A modest real-time priority: above ordinary programs so a busy desktop
// does not starve the rings, far below the system's own real-time threads,
// so a worker gone wrong cannot freeze the machine. Refused, the thread keeps
// its ordinary priority.
void nameThread(const char* name) { pthread_setname_np(pthread_self(), name); }

void raiseToTimeCritical() {
    sched_param param{};
    param.sched_priority =
        std::clamp(workerPriority, sched_get_priority_min(SCHED_FIFO), sched_get_priority_max(SCHED_FIFO));
    pthread_setschedparam(pthread_self(), SCHED_FIFO, &param);
}

}  // namespace

void SoundEngine::startWorkers() {
    if (started_) return;
    // Tied before the threads start and untied after they end: a command
    // wakes the worker that answers it.
    app_.RecordState.tieTo(&audio_.captureRing().wake());
    app_.PlayState.tieTo(&audio_.playbackRing().wake());
    app_.TxState.tieTo(&audio_.transmitRing().wake());
    app_.PlayState.store(0);
    playbackThread_ = std::thread([this] {
        nameThread("playback");
        raiseToTimeCritical();
        playback_.run();
    });
    app_.TxState.store(0);
    transmitThread_ = std::thread([this] {
        nameThread("transmit");
        raiseToTimeCritical();
        transmit_.run();
    });
    app_.RecordState.store(0);
    captureThread_ = std::thread([this] {
        nameThread("capture");
        raiseToTimeCritical();
        capture_.run();
    });
    started_ = true;
}

std::vector<int> SoundEngine::workerPriorities() {
    std::vector<int> priorities;
    for (std::thread* t : {&playbackThread_, &transmitThread_, &captureThread_}) {
        if (!t->joinable()) continue;
        int policy = 0;
        sched_param param{};
        pthread_getschedparam(t->native_handle(), &policy, &param);
        priorities.push_back(policy == SCHED_FIFO || policy == SCHED_RR ? param.sched_priority : 0);
    }
    return priorities;
}

void SoundEngine::quitWorkers() {
    if (!started_) return;
    app_.PlayState.store(-100);
    app_.TxState.store(-100);
    app_.RecordState.store(-100);
    waitForAnswer(app_.PlayState);
    waitForAnswer(app_.TxState);
    waitForAnswer(app_.RecordState);
    playbackThread_.join();
    transmitThread_.join();
    captureThread_.join();
    for (RunState* s : {&app_.RecordState, &app_.PlayState, &app_.TxState}) s->tieTo(nullptr);
    started_ = false;
}

void SoundEngine::waitForAnswer(RunState& runState) const {
    if (!started_) {
        runState.store(0);
        return;
    }
    while (runState.load() != 0) std::this_thread::sleep_for(std::chrono::milliseconds(1));
}
