// The sound engine on the real sound layer: recording and playback at once
// through the private PulseAudio server of scripts/test.sh (PULSE_SERVER).
#include "../bench_support.h"
#include "sound/playback_generator.h"
#include "sound/rtaudio_backend.h"
#include "sound/sound_devices.h"
#include "sound/sound_engine.h"

#include <benchmark/benchmark.h>
#include <sys/resource.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <thread>
#include <vector>

namespace {

void giveTone(SampleBuffer& b, int32_t length, double hz, int32_t rate) {
    b.data = std::make_unique<int8_t[]>(static_cast<size_t>(length));
    b.length = length;
    for (int32_t i = 0; i < length; ++i)
        b.data[i] = static_cast<int8_t>(std::lround(90 * std::sin(2 * M_PI * hz * i / rate)));
}

void configure(AppState& app, int32_t rate) {
    Settings& s = app.settings;
    s.SampleRate = rate;
    s.Period = 60;
    s.FullDuplex = 1;
    s.LoopRecording = 1;
    s.PlaySpeed = 1;
    s.PlayPlus = 1;
    s.PlayTone = 800;
    s.TonePlus = 1;
    s.ReverseAudio = 0;
    giveTone(app.store.main(), s.Period * rate, 0, rate);
    giveTone(app.store.buffers[1], 5 * rate, 1000, rate);
    app.store.activeIndex = 1;
}

// Record and play at once for 10 s at 44100 Hz: CPU of the whole process,
// and whether the capture worker took every block.
void BM_RecordAndPlayAt44100(benchmark::State& state) {
    if (!std::getenv("PULSE_SERVER")) {
        state.SkipWithError("needs the private sound server of scripts/test.sh (PULSE_SERVER)");
        return;
    }
    constexpr int32_t rate = 44100;
    for (auto _ : state) {
        AppState app;
        configure(app, rate);
        const std::unique_ptr<AudioBackend> audio = makeRtAudioBackend();
        const ShowSoundMessage show = [](const std::string& t, const std::string& r) {
            std::fprintf(stderr, "%s (%s)\n", t.c_str(), r.c_str());
        };
        if (createSoundDevices(*audio, app.settings, show) != 0) {
            state.SkipWithError("sound devices cannot be made");
            return;
        }
        CountedEvents events;
        SoundEngine engine(app, *audio, events);
        engine.startWorkers();
        CaptureRing& ring = audio->captureRing();

        app.RecordState = 1;
        fillPlayback(app, nullptr, 0);
        app.PlayState = 1;
        // A null sink's monitor may wait a moment before its first samples
        // and takes a while to run steadily.
        for (int n = 0; n < 1000 && ring.samplesCaptured() == 0; ++n) {
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(2500));

        const int64_t capturedBefore = ring.samplesCaptured();
        const double cpuBefore = cpuSeconds();
        const auto wallBefore = std::chrono::steady_clock::now();
        std::this_thread::sleep_for(std::chrono::seconds(10));
        const double wall =
            std::chrono::duration<double>(std::chrono::steady_clock::now() - wallBefore).count();
        const double cpu = cpuSeconds() - cpuBefore;
        const int64_t captured = ring.samplesCaptured();
        const int64_t taken = ring.blocksTaken();
        // The two newest blocks are not yet due.
        const int64_t due = captured / CaptureRing::blockSize - 2;

        app.PlayState = -1;
        engine.waitForAnswer(app.PlayState);
        app.RecordState = -1;
        engine.waitForAnswer(app.RecordState);
        engine.quitWorkers();
        releaseSoundDevices(*audio);

        state.SetIterationTime(wall);
        state.counters["cpu_percent"] = 100.0 * cpu / wall;
        state.counters["captured_rate"] = double(captured - capturedBefore) / wall;
        state.counters["blocks_taken"] = double(taken);
        state.counters["missing_blocks"] = double(std::max<int64_t>(0, due - taken));
        state.counters["overruns"] = double(ring.overruns());
        state.counters["worker_errors"] = events.failures.load();
    }
}
BENCHMARK(BM_RecordAndPlayAt44100)->Iterations(1)->UseManualTime()->Unit(benchmark::kSecond);

// One refill of half the playback ring with slowdown and tone mixing.
void BM_FillPlaybackHalf(benchmark::State& state) {
    AppState app;
    configure(app, 44100);
    app.settings.PlaySpeed = 20;
    std::vector<uint8_t> half(OutputRing::half);
    for (auto _ : state) {
        fillPlayback(app, half.data(), OutputRing::half);
        benchmark::DoNotOptimize(half.data());
    }
}
BENCHMARK(BM_FillPlaybackHalf)->Unit(benchmark::kMicrosecond);

// What an output callback does for one 20 ms chunk at 44100 Hz: both rings
// pulled (failure check and refill acquire included) and mixed.
void BM_MixOutputChunk(benchmark::State& state) {
    OutputRing playback;
    OutputRing transmit;
    for (OutputRing* ring : {&playback, &transmit}) {
        ring->setAttached(true);
        std::fill(ring->lock(0), ring->lock(0) + OutputRing::size, uint8_t{150});
        ring->unlock(OutputRing::size);
        ring->play();
    }
    transmit.setChannel(OutputRing::Right);
    constexpr int32_t frames = 882;
    std::vector<int16_t> out(2 * frames);
    std::vector<uint8_t> scratch(2 * frames);
    for (auto _ : state) {
        mixOutput(playback, transmit, out.data(), frames, scratch.data());
        benchmark::DoNotOptimize(out.data());
    }
}
BENCHMARK(BM_MixOutputChunk)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
