#pragma once

#include "sound/audio_backend.h"

#include <array>
#include <atomic>
#include <functional>
#include <set>
#include <vector>

// A sound card whose clock the test turns: `advance` moves the capture ring
// and both output rings on by a number of samples, taking input from
// `input` and keeping what the outputs played. Failures are set up by hand.
class TestAudioBackend : public AudioBackend {
public:
    TestAudioBackend();

    // Moves the device clock on by `samples`, in chunks like a real callback.
    void advance(int32_t samples, int32_t chunk = 256);

    // Captured byte for the sample at a running index (default: silence).
    std::function<uint8_t(int64_t)> input;
    // Everything each output ring gave while the clock ran (silence included).
    std::vector<uint8_t> played[2];  // [0] playback, [1] transmit
    bool keepPlayed = true;

    // Set-up of the card.
    std::set<int32_t> captureRates{8000, 11025, 22050, 44100};
    std::set<int32_t> duplexRates{8000, 11025, 22050, 44100};  // while the playback buffer exists
    std::array<std::string, 3> deviceFailure;  // non-empty: that pair's device fails with this reason
    std::array<std::string, 3> bufferFailure;  // non-empty: that pair's buffer fails with this reason

    // What the program did with the objects.
    std::array<std::atomic<int>, 3> devicesCreated{};
    std::array<std::atomic<int>, 3> buffersCreated{};
    std::array<std::atomic<int>, 3> buffersReleased{};
    std::array<std::atomic<int>, 3> streamStarts{};
    // Starts of an output stream whose ring was already playing.
    std::array<std::atomic<int>, 3> streamStartsOnAPlayingRing{};
    bool bufferExists(SoundPair pair) const { return buffer_[index(pair)]; }
    int64_t clock() const { return clock_; }  // samples the clock has run so far

    // The steady clock the workers judge a stalled device by; still unless moved.
    std::atomic<int64_t> steadyClockMs{0};
    int64_t steadyMs() const override { return steadyClockMs; }

    // The stream under `pair` dies, as when the sound server goes: every ring
    // on it (both output rings share one stream) fails with `reason`.
    void failStream(SoundPair pair, const std::string& reason);

    DeviceResult probeDevice(SoundPair pair) override;
    bool probeCaptureRate(int32_t rate) override;
    DeviceResult createDevice(SoundPair pair) override;
    DeviceResult createBuffer(SoundPair pair, int32_t rate) override;
    void releaseBuffer(SoundPair pair) override;
    void releaseDevice(SoundPair pair) override;
    bool deviceExists(SoundPair pair) const override { return device_[index(pair)]; }
    // Streams are only noted: the clock moves the rings whatever they say.
    DeviceResult startStream(SoundPair pair) override;
    void stopStream(SoundPair pair) override { streamRunning[index(pair)] = false; }
    std::array<std::atomic<bool>, 3> streamRunning{};

    static size_t index(SoundPair pair) { return static_cast<size_t>(pair); }

private:
    // The capture worker releases its pair itself, so these are shared.
    std::array<std::atomic<bool>, 3> device_{};
    std::array<std::atomic<bool>, 3> buffer_{};
    int64_t clock_ = 0;
};
