// The transmit side: the keyer's cost per block, and the whole engine sending
// through the private PulseAudio server of scripts/test.sh (PULSE_SERVER).
#include "bench_support.h"
#include "sound/rtaudio_backend.h"
#include "sound/sound_devices.h"
#include "sound/sound_engine.h"
#include "transmit/keyer.h"

#include <benchmark/benchmark.h>
#include <sys/resource.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <thread>
#include <vector>

namespace {

const char* const text = "QZ3RTW QZ7XK 27 27 27 <";

// A block of `count` samples at 44100 Hz and 20000 lpm, the fastest keying.
void BM_FillTransmit(benchmark::State& state) {
    const int32_t count = static_cast<int32_t>(state.range(0));
    KeyerState k;
    loadTxText(k, text);
    fillTransmit(k, 1, {44100, 20000, 2000}, nullptr, 0);
    std::vector<uint8_t> block(static_cast<size_t>(count));
    for (auto _ : state) {
        fillTransmit(k, 1, {44100, 20000, 2000}, block.data(), count);
        benchmark::DoNotOptimize(block.data());
    }
    state.SetItemsProcessed(state.iterations() * count);
}
// The whole ring at the start of a send, and the half of every refill.
BENCHMARK(BM_FillTransmit)
    ->Arg(40000)
    ->Arg(20000)
    ->Unit(benchmark::kMicrosecond)
    ->Repetitions(9)
    ->ReportAggregatesOnly();

// Sending a text for 10 s at 44100 Hz (argument 1), or the same engine and
// streams idle (0): CPU share of the whole process.
void BM_SendThroughNullSink(benchmark::State& state) {
    if (!std::getenv("PULSE_SERVER")) {
        state.SkipWithError("needs the private sound server of scripts/test.sh (PULSE_SERVER)");
        return;
    }
    for (auto _ : state) {
        AppState app;
        Settings& s = app.settings;
        s.SampleRate = 44100;
        s.FullDuplex = 1;
        s.TXSpeed = 2000;
        s.TXTone = 2000;
        const std::unique_ptr<AudioBackend> audio = makeRtAudioBackend();
        const ShowSoundMessage show = [](const std::string& t, const std::string& r) {
            std::fprintf(stderr, "%s (%s)\n", t.c_str(), r.c_str());
        };
        if (createSoundDevices(*audio, s, show) != 0) {
            state.SkipWithError("sound devices cannot be made");
            return;
        }
        CountedEvents events;
        SoundEngine engine(app, *audio, events);
        engine.startWorkers();
        loadTxText(app.keyer, text);
        fillTransmit(app.keyer, 1, {s.SampleRate, s.TXSpeed, s.TXTone}, nullptr, 0);
        app.TxState = static_cast<int32_t>(state.range(0));
        std::this_thread::sleep_for(std::chrono::milliseconds(2500));

        const int32_t positionBefore = audio->transmitRing().position();
        const double cpuBefore = cpuSeconds();
        const auto wallBefore = std::chrono::steady_clock::now();
        std::this_thread::sleep_for(std::chrono::seconds(10));
        const double wall =
            std::chrono::duration<double>(std::chrono::steady_clock::now() - wallBefore).count();
        const double cpu = cpuSeconds() - cpuBefore;
        const bool moving = audio->transmitRing().position() != positionBefore;

        app.TxState = -1;
        engine.waitForAnswer(app.TxState);
        engine.quitWorkers();
        releaseSoundDevices(*audio);

        state.SetIterationTime(wall);
        state.counters["cpu_percent"] = 100.0 * cpu / wall;
        state.counters["ring_moving"] = moving ? 1 : 0;  // sending reached the device
        state.counters["worker_errors"] = events.failures.load();
    }
}
BENCHMARK(BM_SendThroughNullSink)->Arg(1)->Arg(0)->Iterations(1)->UseManualTime()->Unit(benchmark::kSecond);

}  // namespace

BENCHMARK_MAIN();
