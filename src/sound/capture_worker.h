#pragma once

#include "app/app_state.h"
#include "sound/audio_backend.h"
#include "sound/sound_events.h"
#include "sound/worker_loop.h"

#include <array>
#include <cstdint>

// Stores one converted block at `writePos` of `main`: split at the end and
// continued at 0 when looping, cut at the end otherwise. Returns the next
// write index, or -1 when a once-through recording has reached the end.
int32_t storeCapturedBlock(SampleBuffer& main, int32_t writePos, const int8_t* block, int32_t count,
                           bool loop);

// Captured unsigned byte to stored signed sample: + 128 modulo 256.
inline int8_t capturedToSample(uint8_t v) { return static_cast<int8_t>(static_cast<uint8_t>(v + 128)); }

// The capture worker: copies blocks of 4000 samples from the capture ring
// into the Main Buffer while `RecordState` is 1.
class CaptureWorker {
public:
    CaptureWorker(AppState& app, AudioBackend& audio, SoundEvents& events);

    // One round of the worker's loop; false once it has quit.
    bool poll();
    // Rounds until quit, asleep between them until there is work.
    void run();
    int64_t rounds() const { return loop_.rounds(); }

private:
    void beginPass();
    void takeDueBlock();
    void takeBlock(int32_t offset);
    void takeSamples(int32_t offset, int32_t count);
    void endAfterFailure();
    void endPass(bool endedByItself);

    AppState& app_;
    AudioBackend& audio_;
    SoundEvents& events_;
    WorkerLoop loop_;
    bool inPass_ = false;
    int phase_ = 0;
    std::array<uint8_t, CaptureRing::blockSize> raw_{};
    std::array<int8_t, CaptureRing::blockSize> block_{};
};
