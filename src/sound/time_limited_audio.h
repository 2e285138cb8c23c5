#pragma once

#include "app/time_limited_calls.h"
#include "sound/audio_backend.h"

#include <memory>

// Another backend's device calls, each waited for at most a time limit: a
// sound server that stops answering without going away (SIGSTOP, a hung
// machine) keeps its clients waiting for good, and must not hold the window.
// A call that overran, or one made while an earlier one still hangs, fails
// with `noAnswerReason`; releases are done once the server answers again.
// The rings and the clock are the other backend's.
class TimeLimitedAudio : public AudioBackend {
public:
    static constexpr std::chrono::milliseconds defaultLimit{2000};
    static constexpr const char* noAnswerReason = "the sound server does not answer";

    explicit TimeLimitedAudio(std::shared_ptr<AudioBackend> inner,
                              std::chrono::milliseconds limit = defaultLimit);
    // The other backend is let go on the calls' thread: its streams may hang
    // in their closing too.
    ~TimeLimitedAudio() override;

    DeviceResult probeDevice(SoundPair pair) override;
    bool probeCaptureRate(int32_t rate) override;
    DeviceResult createDevice(SoundPair pair) override;
    DeviceResult createBuffer(SoundPair pair, int32_t rate) override;
    void releaseBuffer(SoundPair pair) override;
    void releaseDevice(SoundPair pair) override;
    bool deviceExists(SoundPair pair) const override { return inner_->deviceExists(pair); }
    DeviceResult startStream(SoundPair pair) override;
    void stopStream(SoundPair pair) override;

    CaptureRing& captureRing() override { return inner_->captureRing(); }
    OutputRing& playbackRing() override { return inner_->playbackRing(); }
    OutputRing& transmitRing() override { return inner_->transmitRing(); }
    int64_t steadyMs() const override { return inner_->steadyMs(); }

    bool hung() const { return calls_.hung(); }

private:
    DeviceResult result(std::function<DeviceResult(AudioBackend&)> call);

    std::shared_ptr<AudioBackend> inner_;
    TimeLimitedCalls calls_;
};
