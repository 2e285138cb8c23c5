/*
 * Stands in for a sound card in tests, driven entirely by `advance`: each chunk feeds the capture
 * ring from `input` when the capture buffer exists, and drains both output rings into `played`.
 * The create and release calls only flip the per-pair device and buffer flags, attach or detach
 * the rings, and bump the counters a test checks. Buffers need a device first, and a device fails
 * whenever its pair's failure reason is set.
 */
#include "sound/test_audio_backend.h"

#include <algorithm>

TestAudioBackend::TestAudioBackend() {
    input = [](int64_t) -> uint8_t { return 128; };
}

// Works in chunks of at most `chunk` samples, so 600 samples with the default 256 arrive as 256,
// 256 and 88. Each chunk's input bytes are indexed from the running clock.
void TestAudioBackend::advance(int32_t samples, int32_t chunk) {
    std::vector<uint8_t> in(static_cast<size_t>(chunk));
    std::vector<uint8_t> out(static_cast<size_t>(chunk));
    while (samples > 0) {
        const int32_t n = std::min(samples, chunk);
        // Capture is fed only while its buffer exists, but both output rings are pulled every
        // chunk whatever the buffers or streams say.
        if (buffer_[index(SoundPair::Capture)]) {
            for (int32_t i = 0; i < n; ++i) in[static_cast<size_t>(i)] = input(clock_ + i);
            capture_.deliver(in.data(), n);
        }
        OutputRing* rings[2] = {&playback_, &transmit_};
        for (int r = 0; r < 2; ++r) {
            rings[r]->pull(out.data(), n);
            if (keepPlayed) played[r].insert(played[r].end(), out.begin(), out.begin() + n);
        }
        clock_ += n;
        samples -= n;
    }
}

void TestAudioBackend::failStream(SoundPair pair, const std::string& reason) {
    // Any pair other than Capture means the shared output stream.
    if (pair == SoundPair::Capture) {
        capture_.fail(reason.c_str());
        return;
    }
    failOutputStream(reason.c_str());
}

DeviceResult TestAudioBackend::probeDevice(SoundPair pair) {
    const std::string& why = deviceFailure[index(pair)];
    // An empty reason means success.
    return why.empty() ? DeviceResult{} : DeviceResult::failure(why);
}

bool TestAudioBackend::probeCaptureRate(int32_t rate) {
    if (!device_[index(SoundPair::Capture)]) return false;
    // Which rate set applies depends on whether the playback buffer exists right now.
    return buffer_[index(SoundPair::Playback)] ? duplexRates.count(rate) > 0 : captureRates.count(rate) > 0;
}

DeviceResult TestAudioBackend::createDevice(SoundPair pair) {
    const DeviceResult r = probeDevice(pair);
    if (!r.ok) return r;
    // Only successful creations are counted.
    device_[index(pair)] = true;
    ++devicesCreated[index(pair)];
    return r;
}

DeviceResult TestAudioBackend::createBuffer(SoundPair pair, int32_t) {
    const std::string& why = bufferFailure[index(pair)];
    // The missing device is checked before the set failure, so "no device" wins when both apply.
    if (!device_[index(pair)]) return DeviceResult::failure("no device");
    if (!why.empty()) return DeviceResult::failure(why);
    buffer_[index(pair)] = true;
    streamRunning[index(pair)] = true;
    ++buffersCreated[index(pair)];
    if (pair == SoundPair::Capture) {
        capture_.setAttached(true);
    } else {
        // The output stream opens afresh for both rings.
        playback_.clearFailure();
        transmit_.clearFailure();
        // Both rings' failures are cleared, but only this pair's ring is attached.
        outputRing(pair).setAttached(true);
    }
    return {};
}

DeviceResult TestAudioBackend::startStream(SoundPair pair) {
    // Succeeds without counting a start.
    if (!buffer_[index(pair)]) return {};  // nothing to start: the ring's lock reports it
    streamRunning[index(pair)] = true;
    ++streamStarts[index(pair)];
    if (pair != SoundPair::Capture && outputRing(pair).playing()) ++streamStartsOnAPlayingRing[index(pair)];
    return {};
}

void TestAudioBackend::releaseBuffer(SoundPair pair) {
    streamRunning[index(pair)] = false;
    // The exchange makes a second release a no-op, so `buffersReleased` counts each buffer once;
    // the running flag is cleared either way.
    if (!buffer_[index(pair)].exchange(false)) return;
    ++buffersReleased[index(pair)];
    if (pair == SoundPair::Capture) {
        capture_.setAttached(false);
    } else {
        outputRing(pair).stop();
        outputRing(pair).setAttached(false);
    }
}

void TestAudioBackend::releaseDevice(SoundPair pair) {
    // The buffer goes first, so releasing the device alone still detaches its ring.
    releaseBuffer(pair);
    device_[index(pair)] = false;
}
