#include "transmit/transmit_worker.h"

#include "sound/output_halves.h"
#include "transmit/keyer.h"

#include <chrono>

namespace {

bool isSending(int32_t state) { return state >= 1 && state <= 10; }

}  // namespace

TransmitWorker::TransmitWorker(AppState& app, AudioBackend& audio, SoundEvents& events)
    : app_(app), audio_(audio), events_(events) {}

void TransmitWorker::run() {
    // While sending, the ring wakes the worker for each half; the timeout
    // keeps the watch on a stalled output well inside its second.
    loop_.run(audio_.transmitRing().wake(), [this] { return poll(); },
              [this] { return running_ ? std::chrono::milliseconds(250) : WorkerLoop::idleTimeout; });
}

bool TransmitWorker::poll() {
    int32_t state = app_.TxState.load();
    if (!running_) {
        if (state == -100) {
            app_.TxState.store(0);
            return false;
        }
        if (state == -1) app_.TxState.store(0);
        if (!isSending(state)) return true;
        if (!startOutput()) return true;
    }
    state = app_.TxState.load();
    if (isSending(state) && stall_.stalled(audio_.transmitRing().position(), audio_.steadyMs()))
        audio_.failOutputStream(StallWatch::reason);
    if (isSending(state) && audio_.transmitRing().failed()) {
        fail("Sending stopped: the sound device failed.", audio_.transmitRing().failureReason());
        return true;
    }
    // Sending goes on whatever the output says of itself; only a stop ends it.
    if (isSending(state)) {
        refillDueHalves();
        return true;
    }
    OutputRing& ring = audio_.transmitRing();
    running_ = false;
    if (ring.playing()) ring.stop();
    // Cut before the answer: the window unkeys on it, and what the server
    // still holds of the transmission must not go out after that.
    audio_.stopStream(SoundPair::Transmit);
    app_.TxState.store(0);
    return state != -100;
}

bool TransmitWorker::startOutput() {
    OutputRing& ring = audio_.transmitRing();
    ring.setChannel(app_.settings.ReverseAudio ? OutputRing::Left : OutputRing::Right);
    uint8_t* all = ring.lock(0);
    if (!all) {
        fail("txplaybuffer->Lock failed", {});
        return false;
    }
    fill(all, OutputRing::size);
    ring.unlock(OutputRing::size);
    ring.setPosition(0);
    ring.play();
    // Started on a ring that already plays, the stream's first periods carry
    // the keyed samples, not silence queued at the server ahead of them.
    if (const DeviceResult stream = audio_.startStream(SoundPair::Transmit); !stream.ok) {
        fail("Sending stopped: the sound device failed.", stream.reason);
        return false;
    }
    firstHalfNext_ = true;
    stall_.start(audio_.steadyMs());
    running_ = true;
    return true;
}

bool TransmitWorker::refillDueHalves() {
    OutputRing& ring = audio_.transmitRing();
    if (!ring.attached()) {
        // The output buffer went away under a running transmission.
        fail("txplaybuffer->GetCurrentPosition failed", {});
        return false;
    }
    for (int32_t offset; (offset = dueHalfOffset(ring.position(), firstHalfNext_)) >= 0;) {
        uint8_t* target = ring.lock(offset);
        if (!target) {
            fail("txplaybuffer->Lock failed (in1)", {});
            return false;
        }
        fill(target, OutputRing::half);
        ring.unlock(OutputRing::half);
    }
    return true;
}

void TransmitWorker::fill(uint8_t* block, int32_t count) {
    const Settings& s = app_.settings;
    fillTransmit(app_.keyer, app_.TxState.load(), {s.SampleRate, s.TXSpeed, s.TXTone}, block, count);
}

void TransmitWorker::fail(const char* text, const std::string& reason) {
    events_.workerFailed(text, reason);
    audio_.transmitRing().stop();
    audio_.stopStream(SoundPair::Transmit);
    running_ = false;
    int32_t state = app_.TxState.load();
    if (isSending(state) && app_.TxState.compare_exchange_strong(state, -1)) {
        // Answered at once, as a stop request would be.
        app_.TxState.store(0);
        events_.transmitEnded();
    }
}
