// The live search as the program runs it while recording: the capture hands
// blocks of 4000 samples into a loop of one period (60 s), and the window
// thread's timer looks at what came every 100 ms. Half an hour of the
// simulator's pings at each rate. Counters: the share of one core the looks
// took (the whole process's CPU: the decoder shares its work with helper
// threads), and how long after its end a ping was listed, the wait for the
// capture's block included: after the end the finder measured (the median,
// the latest, and how many later than `lateSeconds`), and the latest after
// the end the simulator planned (later, where the finder hears a fading
// ping longer). At 8000 and 11025 Hz a block of 4000 samples takes a third
// to half a second to come.
#include "analysis/live_ping_search.h"
#include "bench_support.h"
#include "meteor_sim.h"

#include <benchmark/benchmark.h>

#include <algorithm>

namespace {

// What the README says: at most 1.4 s after its end.
constexpr double lateSeconds = 1.4;

void LiveSearchWhileRecording(benchmark::State& state) {
    const auto rate = static_cast<int32_t>(state.range(0));
    const int32_t loopLength = 60 * rate;
    constexpr int32_t block = 4000;
    std::vector<int8_t> loop(static_cast<size_t>(loopLength));

    double cpu = 0;
    double seconds = 0;
    double latestAfterTrueEnd = 0;
    std::vector<double> afterOwnEnd;
    size_t truePings = 0;
    for (auto _ : state) {
        cpu = 0;
        seconds = 0;
        latestAfterTrueEnd = 0;
        afterOwnEnd.clear();
        truePings = 0;
        for (uint64_t seed = 7001; seed <= 7003; ++seed) {
            MeteorSimOptions o;
            o.rate = rate;
            o.seconds = 600;
            o.text = "QZ3RTW QZ7XK <";
            o.seed = seed;
            std::vector<SimulatedPing> truth;
            const std::vector<int8_t> samples = simulate(o, &truth);
            truePings += truth.size();
            seconds += o.seconds;
            LivePingSearch search;
            search.begin({rate, o.tone, o.speed}, loopLength, 0, {0, 0});
            int64_t written = 0;
            for (double now = 0.1; written + block <= static_cast<int64_t>(samples.size()); now += 0.1) {
                // The capture's share, outside the looks' time.
                while (written + block <= static_cast<int64_t>(samples.size()) &&
                       static_cast<double>(written + block) / rate <= now) {
                    for (int32_t i = 0; i < block; ++i)
                        loop[static_cast<size_t>((written + i) % loopLength)] =
                            samples[static_cast<size_t>(written + i)];
                    written += block;
                }
                const double before = cpuSeconds();
                const std::vector<LivePing> found =
                    search.look(loop, static_cast<int32_t>(written % loopLength), {now, now});
                cpu += cpuSeconds() - before;
                for (const LivePing& p : found) {
                    afterOwnEnd.push_back(now - static_cast<double>(p.ping.streamEnd) / rate);
                    // The true ping this one began in.
                    const auto t = std::find_if(truth.begin(), truth.end(), [&](const SimulatedPing& s) {
                        return s.start - rate / 20 <= p.ping.streamStart && p.ping.streamStart <= s.end;
                    });
                    if (t != truth.end())
                        latestAfterTrueEnd = std::max(latestAfterTrueEnd, now - static_cast<double>(t->end) / rate);
                }
            }
        }
        benchmark::DoNotOptimize(afterOwnEnd.data());
    }
    std::sort(afterOwnEnd.begin(), afterOwnEnd.end());
    const auto late = std::count_if(afterOwnEnd.begin(), afterOwnEnd.end(),
                                    [](double s) { return s > lateSeconds; });
    state.counters["pings_listed"] = static_cast<double>(afterOwnEnd.size());
    state.counters["pings_true"] = static_cast<double>(truePings);
    state.counters["core_pct"] = 100 * cpu / seconds;
    state.counters["median_after_found_end_ms"] =
        afterOwnEnd.empty() ? 0 : 1000 * afterOwnEnd[afterOwnEnd.size() / 2];
    state.counters["latest_after_found_end_ms"] = afterOwnEnd.empty() ? 0 : 1000 * afterOwnEnd.back();
    state.counters["later_than_said"] = static_cast<double>(late);
    state.counters["latest_after_true_end_ms"] = 1000 * latestAfterTrueEnd;
}

}  // namespace

BENCHMARK(LiveSearchWhileRecording)->Arg(8000)->Arg(11025)->Arg(22050)->Arg(44100)->Iterations(1)
    ->Unit(benchmark::kMillisecond);

BENCHMARK_MAIN();
