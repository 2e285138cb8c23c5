/*
 * Passes each device call to another backend through a `TimeLimitedCalls`. Calls that return a
 * result wait for it and turn an empty answer into a failure, while stops and releases are queued
 * without waiting. Ring and clock accessors go straight to the other backend.
 */
#include "sound/time_limited_audio.h"

TimeLimitedAudio::TimeLimitedAudio(std::shared_ptr<AudioBackend> inner, std::chrono::milliseconds limit)
    : inner_(std::move(inner)), calls_(limit) {}

TimeLimitedAudio::~TimeLimitedAudio() {
    // The only reference is moved into the queued task, so the other backend is destroyed on the
    // calls' thread, not here.
    calls_.runEventually([last = std::move(inner_)]() mutable { last.reset(); });
}

// Each call holds the other backend, so a hung one keeps it alive.
DeviceResult TimeLimitedAudio::result(std::function<DeviceResult(AudioBackend&)> call) {
    // An empty optional, meaning no answer in time, becomes a failure carrying `noAnswerReason`.
    return calls_
        .value<DeviceResult>([inner = inner_, call = std::move(call)] { return call(*inner); })
        .value_or(DeviceResult::failure(noAnswerReason));
}

DeviceResult TimeLimitedAudio::probeDevice(SoundPair pair) {
    return result([pair](AudioBackend& a) { return a.probeDevice(pair); });
}

bool TimeLimitedAudio::probeCaptureRate(int32_t rate) {
    // No answer counts as the rate not working.
    return calls_.value<bool>([inner = inner_, rate] { return inner->probeCaptureRate(rate); }).value_or(false);
}

DeviceResult TimeLimitedAudio::createDevice(SoundPair pair) {
    return result([pair](AudioBackend& a) { return a.createDevice(pair); });
}

DeviceResult TimeLimitedAudio::createBuffer(SoundPair pair, int32_t rate) {
    return result([pair, rate](AudioBackend& a) { return a.createBuffer(pair, rate); });
}

DeviceResult TimeLimitedAudio::startStream(SoundPair pair) {
    return result([pair](AudioBackend& a) { return a.startStream(pair); });
}

void TimeLimitedAudio::stopStream(SoundPair pair) {
    // Queued without waiting, so the caller cannot tell whether or when the stop took effect.
    calls_.runEventually([inner = inner_, pair] { inner->stopStream(pair); });
}

void TimeLimitedAudio::releaseBuffer(SoundPair pair) {
    calls_.runEventually([inner = inner_, pair] { inner->releaseBuffer(pair); });
}

void TimeLimitedAudio::releaseDevice(SoundPair pair) {
    calls_.runEventually([inner = inner_, pair] { inner->releaseDevice(pair); });
}
