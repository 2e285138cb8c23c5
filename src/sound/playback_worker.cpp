/*
 * Keeps the playback ring fed while `PlayState` is 1 or 2: `run` calls `poll` on each ring wake-up
 * or timeout. A round without output starts it by filling the whole ring, then starting ring and
 * stream; a running round refills the halves that are due and publishes the heard position. Other
 * states or a stopped ring tear the output down, and -100 also ends the loop. `fail` stops
 * everything and resets a playing state to 0.
 */
#include "sound/playback_worker.h"

#include "sound/output_halves.h"
#include "sound/playback_generator.h"

#include <chrono>

namespace {

bool isPlaying(int32_t state) { return state == 1 || state == 2; }

}  // namespace

PlaybackWorker::PlaybackWorker(AppState& app, AudioBackend& audio, SoundEvents& events)
    : app_(app), audio_(audio), events_(events) {}

void PlaybackWorker::run() {
    // While playing, the ring wakes the worker for each half; the view's
    // position of what is heard moves at the window's 100 ms pace.
    loop_.run(audio_.playbackRing().wake(), [this] { return poll(); },
              [this] { return running_ ? std::chrono::milliseconds(100) : WorkerLoop::idleTimeout; });
}

bool PlaybackWorker::poll() {
    OutputRing& ring = audio_.playbackRing();
    int32_t state = app_.PlayState.load();
    if (!running_) {
        // -100 is answered with 0 before quitting, so the request is seen only once.
        if (state == -100) {
            app_.PlayState.store(0);
            return false;
        }
        if (state == -1) app_.PlayState.store(0);
        if (!isPlaying(state)) return true;
        if (!startOutput()) return true;
    }
    // Read again, since another thread may have written a new state while the output was being
    // started.
    state = app_.PlayState.load();
    if (isPlaying(state) && ring.failed()) {
        fail("Playback stopped: the sound device failed.", ring.failureReason());
        return true;
    }
    if (isPlaying(state) && ring.playing()) {
        if (!refillDueHalves()) return true;
        const SampleBuffer& b = app_.store.active();
        app_.PlayShownPos.store(playShownPosition(app_.sound.playReadPos, ring.position(),
                                                  app_.settings.PlayPlus, app_.settings.PlaySpeed, b.length));
        return true;
    }
    // Reached when the state is no longer 1 or 2, or the ring stopped playing; the output is torn
    // down before the state is answered.
    running_ = false;
    if (ring.playing()) ring.stop();
    if (state == -100) {
        app_.PlayState.store(0);
        return false;
    }
    if (isPlaying(state)) {
        // The output stopped by itself: start it again from where the generator is.
        startOutput();
        return true;
    }
    app_.PlayState.store(0);
    audio_.stopStream(SoundPair::Playback);
    return true;
}

bool PlaybackWorker::startOutput() {
    OutputRing& ring = audio_.playbackRing();
    ring.setChannel(app_.settings.ReverseAudio ? OutputRing::Right : OutputRing::Left);
    uint8_t* all = ring.lock(0);
    if (!all) {
        fail("playbuffer->Lock failed", {});
        return false;
    }
    fillPlayback(app_, all, OutputRing::size);
    ring.unlock(OutputRing::size);
    ring.setPosition(0);
    ring.play();
    // Started on a ring that already plays: no silence queued ahead of it.
    if (const DeviceResult stream = audio_.startStream(SoundPair::Playback); !stream.ok) {
        fail("Playback stopped: the sound device failed.", stream.reason);
        return false;
    }
    firstHalfNext_ = true;
    running_ = true;
    return true;
}

bool PlaybackWorker::refillDueHalves() {
    OutputRing& ring = audio_.playbackRing();
    // Repeats while `dueHalfOffset` reports a non-negative offset; each due half is locked, filled
    // with half a ring of samples and unlocked.
    for (int32_t offset; (offset = dueHalfOffset(ring.position(), firstHalfNext_)) >= 0;) {
        uint8_t* target = ring.lock(offset);
        if (!target) {
            fail("playbuffer->Lock failed (in1)", {});
            return false;
        }
        fillPlayback(app_, target, OutputRing::half);
        ring.unlock(OutputRing::half);
    }
    return true;
}

void PlaybackWorker::fail(const char* text, const std::string& reason) {
    events_.workerFailed(text, reason);
    audio_.playbackRing().stop();
    audio_.stopStream(SoundPair::Playback);
    running_ = false;
    int32_t state = app_.PlayState.load();
    // The exchange succeeds only if the state still holds the playing value just read, so a stop
    // or a -100 written meanwhile by another thread is not overwritten.
    if (isPlaying(state) && app_.PlayState.compare_exchange_strong(state, -1)) {
        // Answered at once, as a stop request would be.
        app_.PlayState.store(0);
        events_.playbackEnded();
    }
}
