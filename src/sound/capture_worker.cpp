/*
 * Moves recorded sound from the capture ring into the Main Buffer, steered by the shared
 * RecordState that the window thread sets and the worker answers. Each poll round waits idle for
 * RecordState 1, starts a pass with beginPass, then takes whichever ring block is due. A pass ends
 * on a stop request, a full buffer, a device failure or the quit value -100. The Main Buffer write
 * index lives in CaptureWritePos, where both threads can reset it.
 */
#include "sound/capture_worker.h"

#include "sound/sound_devices.h"

#include <algorithm>
#include <chrono>
#include <cstring>

int32_t storeCapturedBlock(SampleBuffer& main, int32_t writePos, const int8_t* block, int32_t count,
                           bool loop) {
    const int32_t length = main.length;
    if (!main.data || length <= 0) return loop ? 0 : -1;
    if (writePos < 0 || writePos >= length) writePos = 0;
    // Strictly less: a block ending exactly at the buffer end takes the split path, so a
    // once-through recording ends there with -1 and a looping one continues at 0.
    if (writePos + count < length) {
        std::memcpy(main.data.get() + writePos, block, static_cast<size_t>(count));
        return writePos + count;
    }
    const int32_t n = length - writePos;
    std::memcpy(main.data.get() + writePos, block, static_cast<size_t>(n));
    if (!loop) return -1;
    // Example: length 10000, writePos 8000 and count 4000 copy 2000 at the end and 2000 at 0,
    // returning 2000. Capping at length keeps a block longer than the buffer from writing past it.
    const int32_t rest = std::min(count - n, length);
    std::memcpy(main.data.get(), block + n, static_cast<size_t>(rest));
    return rest;
}

CaptureWorker::CaptureWorker(AppState& app, AudioBackend& audio, SoundEvents& events)
    : app_(app), audio_(audio), events_(events) {}

void CaptureWorker::run() {
    // While recording, the ring wakes the worker as each block fills. The
    // ring leaves it one block of slack (90 ms at 44100 Hz), so the safety
    // net stays well inside that.
    loop_.run(audio_.captureRing().wake(), [this] { return poll(); },
              [this] { return inPass_ ? std::chrono::milliseconds(40) : WorkerLoop::idleTimeout; });
}

bool CaptureWorker::poll() {
    const int32_t state = app_.RecordState.load();
    if (!inPass_) {
        if (state == -100) {
            app_.RecordState.store(0);
            return false;
        }
        if (state == -1 || state == -2) app_.RecordState.store(0);
        if (state != 1) return true;
        beginPass();
        if (!inPass_) return true;
    }
    CaptureRing& ring = audio_.captureRing();
    int32_t now = app_.RecordState.load();
    if (now == 1 && ring.failed()) {
        endAfterFailure();
        return true;
    }
    if (now == 1) {
        takeDueBlock();
        now = app_.RecordState.load();
        if (now == 1) return true;
    }
    // RecordState has left 1, so the pass is over. -100 is answered with 0 and the worker quits.
    inPass_ = false;
    if (now == -100) {
        app_.RecordState.store(0);
        return false;
    }
    if (ring.capturing()) ring.stop();
    // -2 comes from takeSamples finding the buffer full: the pass ended by itself and the window
    // is told.
    if (now == -2) {
        endPass(true);
        return true;
    }
    app_.RecordState.store(0);
    audio_.stopStream(SoundPair::Capture);
    return true;
}

void CaptureWorker::beginPass() {
    app_.CaptureWritePos.store(0);
    const DeviceResult stream = audio_.startStream(SoundPair::Capture);
    if (!stream.ok || !audio_.captureRing().start()) {
        // The operator's side buffers outlive a capture that cannot start.
        const std::string reason = stream.ok ? audio_.captureRing().failureReason() : stream.reason;
        events_.workerFailed("Cannot Start Recording", reason);
        endPass(true);
        return;
    }
    phase_ = 0;
    inPass_ = true;
}

void CaptureWorker::takeDueBlock() {
    const int32_t pos = audio_.captureRing().readPosition();
    constexpr int32_t block = CaptureRing::blockSize;
    // The blocks at 0, block and 2 * block are taken in turn, each once the cursor has passed the
    // block after it, which keeps a block of slack. With 4000-sample blocks, block 0 is taken once
    // the cursor passes 8000.
    if (phase_ == 0 && pos > 2 * block) {
        takeBlock(0);
        phase_ = 1;
    } else if (phase_ == 1 && pos < block) {
        takeBlock(block);
        phase_ = 2;
    } else if (phase_ == 2 && pos > block && pos < 2 * block) {
        takeBlock(2 * block);
        phase_ = 0;
    }
}

void CaptureWorker::takeBlock(int32_t offset) { takeSamples(offset, CaptureRing::blockSize); }

void CaptureWorker::takeSamples(int32_t offset, int32_t count) {
    audio_.captureRing().read(offset, count, raw_.data());
    for (int32_t i = 0; i < count; ++i)
        block_[static_cast<size_t>(i)] = capturedToSample(raw_[static_cast<size_t>(i)]);
    const bool loop = app_.settings.LoopRecording != 0;
    const int32_t next =
        storeCapturedBlock(app_.store.main(), app_.CaptureWritePos.load(), block_.data(), count, loop);
    if (next >= 0) {
        app_.CaptureWritePos.store(next);
        return;
    }
    // Full: the rest of the block is dropped and the pass ends.
    int32_t recording = 1;
    app_.RecordState.compare_exchange_strong(recording, -2);
}

// The stream died: what it delivered before is kept, then the pass ends.
void CaptureWorker::endAfterFailure() {
    CaptureRing& ring = audio_.captureRing();
    constexpr int32_t block = CaptureRing::blockSize;
    const int32_t next = phase_ * block;
    // Samples delivered since the last block taken. Example: phase_ 1 and cursor 6500 with
    // 4000-sample blocks give 2500 samples from offset 4000.
    int32_t pending = (ring.readPosition() - next + CaptureRing::size) % CaptureRing::size;
    for (int32_t offset = next; pending > 0 && app_.RecordState.load() == 1;) {
        const int32_t n = std::min(pending, block);
        takeSamples(offset, n);
        offset = (offset + n) % CaptureRing::size;
        pending -= n;
    }
    ring.stop();
    inPass_ = false;
    events_.workerFailed("Recording stopped: the sound device failed.", ring.failureReason());
    // -100 is left in place, so the next poll round answers it and ends the loop.
    if (app_.RecordState.load() == -100) return;
    endPass(true);
}

void CaptureWorker::endPass(bool endedByItself) {
    inPass_ = false;
    if (endedByItself) {
        events_.recordingEnded();
        app_.CaptureWritePos.store(0);
        if (app_.settings.FullDuplex == 0) releasePair(audio_, SoundPair::Capture);
    }
    const int32_t state = app_.RecordState.load();
    if (state != -100) app_.RecordState.store(0);
    audio_.stopStream(SoundPair::Capture);
}
