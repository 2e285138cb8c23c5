// The live search as the program runs it while recording: the capture hands
// blocks of 4000 samples into a loop of one period (60 s), and the window
// thread's timer looks at what came every 100 ms. Ten minutes of the
// simulator's pings at each rate. Counters: the share of one core the looks
// took, and the latest a ping was listed after its end, the wait for the
// capture's block included: the end the simulator planned, and the end the
// finder measured (later, where the finder hears a fading ping longer).
#include "analysis/live_ping_search.h"
#include "meteor_sim.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <ctime>

namespace {

double threadCpuSeconds() {
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) / 1e9;
}

void LiveSearchWhileRecording(benchmark::State& state) {
    const auto rate = static_cast<int32_t>(state.range(0));
    MeteorSimOptions o;
    o.rate = rate;
    o.seconds = 600;
    o.text = "QZ3RTW QZ7XK <";
    o.seed = 7001;
    std::vector<SimulatedPing> truth;
    const std::vector<int8_t> samples = simulate(o, &truth);
    const int32_t loopLength = 60 * rate;
    constexpr int32_t block = 4000;
    std::vector<int8_t> loop(static_cast<size_t>(loopLength));

    double cpu = 0;
    double latestSeconds = 0;
    double latestAfterOwnEnd = 0;
    double sumAfterOwnEnd = 0;
    size_t listed = 0;
    size_t late = 0;
    for (auto _ : state) {
        LivePingSearch search;
        search.begin({rate, o.tone, o.speed}, loopLength, 0, {0, 0});
        cpu = 0;
        latestSeconds = 0;
        latestAfterOwnEnd = 0;
        sumAfterOwnEnd = 0;
        listed = 0;
        late = 0;
        int64_t written = 0;
        for (double now = 0.1; written + block <= static_cast<int64_t>(samples.size()); now += 0.1) {
            // The capture's share, outside the looks' time.
            while (written + block <= static_cast<int64_t>(samples.size()) &&
                   static_cast<double>(written + block) / rate <= now) {
                for (int32_t i = 0; i < block; ++i)
                    loop[static_cast<size_t>((written + i) % loopLength)] = samples[static_cast<size_t>(written + i)];
                written += block;
            }
            const double before = threadCpuSeconds();
            const std::vector<LivePing> found =
                search.look(loop, static_cast<int32_t>(written % loopLength), {now, now});
            cpu += threadCpuSeconds() - before;
            for (const LivePing& p : found) {
                const double afterOwnEnd = now - static_cast<double>(p.ping.streamEnd) / rate;
                latestAfterOwnEnd = std::max(latestAfterOwnEnd, afterOwnEnd);
                sumAfterOwnEnd += afterOwnEnd;
                if (afterOwnEnd > 0.5) ++late;
                // The true ping this one began in.
                const auto t = std::find_if(truth.begin(), truth.end(), [&](const SimulatedPing& s) {
                    return s.start - rate / 20 <= p.ping.streamStart && p.ping.streamStart <= s.end;
                });
                if (t != truth.end()) latestSeconds = std::max(latestSeconds, now - static_cast<double>(t->end) / rate);
            }
            listed += found.size();
        }
        benchmark::DoNotOptimize(listed);
    }
    state.counters["pings_listed"] = static_cast<double>(listed);
    state.counters["pings_true"] = static_cast<double>(truth.size());
    state.counters["core_pct"] = 100 * cpu / o.seconds;
    state.counters["latest_after_true_end_ms"] = 1000 * latestSeconds;
    state.counters["latest_after_found_end_ms"] = 1000 * latestAfterOwnEnd;
    state.counters["later_than_half_a_second"] = static_cast<double>(late);
    state.counters["mean_after_found_end_ms"] = listed ? 1000 * sumAfterOwnEnd / static_cast<double>(listed) : 0;
}

}  // namespace

BENCHMARK(LiveSearchWhileRecording)->Arg(22050)->Arg(44100)->Iterations(1)->Unit(benchmark::kMillisecond);

BENCHMARK_MAIN();
