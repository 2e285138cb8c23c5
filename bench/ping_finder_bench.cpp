// The ping finder on simulated minutes (the simulator's own code, fixed
// seeds): how many pings it finds, how many false ones it reports in noise,
// how often a decode holds a whole call sign, and what it costs, whole and
// while recording. The figures are counters of the benchmarks.
#include "bench_support.h"
#include "ping_scoring.h"

#include <benchmark/benchmark.h>

#include <map>
#include <tuple>

namespace {

const std::string keyedText = "QZ3RTW QZ7XK <";

struct Minute {
    std::vector<int8_t> samples;
    std::vector<SimulatedPing> truth;
};

MeteorSimOptions options(int32_t rate, int32_t speed, uint64_t seed) {
    MeteorSimOptions o;
    o.rate = rate;
    o.speed = speed;
    o.text = keyedText;
    o.seed = seed;
    return o;
}

Minute simulated(const MeteorSimOptions& o) {
    Minute m;
    m.samples = simulate(o, &m.truth);
    return m;
}

PingSearch searchFor(const MeteorSimOptions& o) { return {o.rate, o.tone, o.speed}; }

void setScore(benchmark::State& state, const PingScore& s) {
    state.counters["qualifying"] = s.qualifying;
    state.counters["found_pct"] = 100 * s.rate(s.found);
    // Those begun inside an earlier ping, left out above: how many, and the
    // share found with them counted.
    state.counters["overlapping"] = s.overlapping;
    state.counters["found_pct_all"] = 100 * s.rateOfAll();
    state.counters["start_err_mean_ms"] = s.found ? s.startErrorSumMs / s.found : 0;
    state.counters["start_err_worst_ms"] = s.worstStartErrorMs;
    state.counters["snr_bias_db"] = s.found ? s.snrErrorSumDb / s.found : 0;
    state.counters["snr_rms_db"] = s.found ? std::sqrt(s.snrErrorSquareSum / s.found) : 0;
    state.counters["tone_err_hz"] = s.found ? s.toneErrorSumHz / s.found : 0;
    state.counters["end_bias_ms"] = s.found ? s.endErrorSumMs / s.found : 0;
    state.counters["false_pings"] = s.falsePings;
}

// Pings round the limit of +6 dB and 60 ms, 40 a minute, tones within
// +-300 Hz; the target counts those at +6 dB or more lasting 60 ms or more.
void Detection(benchmark::State& state) {
    const auto rate = static_cast<int32_t>(state.range(0));
    const auto speed = static_cast<int32_t>(state.range(1));
    PingScore total;
    for (auto _ : state) {
        total = {};
        for (uint64_t seed = 1; seed <= 20; ++seed) {
            MeteorSimOptions o = options(rate, speed, 1000 + seed);
            o.pings = 40;
            o.snrMin = 2;
            o.snrMax = 16;
            o.decayMinMs = 20;
            o.decayMaxMs = 200;
            o.offsetHz = 300;
            const Minute m = simulated(o);
            total.add(scorePings(m.truth, findPings(m.samples, searchFor(o)), rate, o.text, {}));
        }
    }
    setScore(state, total);
}

// An hour of noise alone.
void FalsePings(benchmark::State& state) {
    const auto rate = static_cast<int32_t>(state.range(0));
    const auto speed = static_cast<int32_t>(state.range(1));
    int falsePings = 0;
    for (auto _ : state) {
        falsePings = 0;
        for (uint64_t seed = 1; seed <= 6; ++seed) {
            MeteorSimOptions o = options(rate, speed, 2000 + seed);
            o.seconds = 600;
            o.pings = 0;
            const Minute m = simulated(o);
            falsePings += static_cast<int>(findPings(m.samples, searchFor(o)).size());
        }
    }
    state.counters["false_per_10min"] = falsePings / 6.0;
}

// Of the true pings that count, how many hold a whole call sign when the
// true stretch of `samples` is decoded at the true tone, as the finder
// decodes its own.
int trueStretchCalls(std::span<const int8_t> samples, const std::vector<SimulatedPing>& truth,
                     const MeteorSimOptions& o, const ScoreRule& rule) {
    int calls = 0;
    for (const SimulatedPing& t : truth) {
        if (!pingCounts(t, truth, o.rate, rule)) continue;
        AnalysisRange range;
        range.first = {static_cast<int32_t>(t.start), static_cast<int32_t>(t.end)};
        const std::string text =
            decodeSamples(samples, range, pingDecodeParameters(searchFor(o), t.toneHz), nullptr).text;
        for (const std::string& c : callSigns(o.text)) {
            if (text.find(c) != std::string::npos) {
                ++calls;
                break;
            }
        }
    }
    return calls;
}

// The same pings without the noise.
std::vector<int8_t> noiseFree(const MeteorSimOptions& o, const std::vector<SimulatedPing>& truth) {
    MeteorSimOptions quiet = o;
    quiet.noise = 0;
    std::vector<int8_t> samples(static_cast<size_t>(simSampleCount(o)));
    MeteorSignal(quiet, truth).next(samples.data(), static_cast<int64_t>(samples.size()));
    return samples;
}

enum class PingLengths { Defaults, Short, LongStrong };

// Pings of +12 dB or more lasting 150 ms or more: the share whose decode
// holds a whole call sign of the keyed text. Three populations: the
// simulator's defaults (ten a minute at random, 0..20 dB, decay 20..1000 ms:
// pings of a tenth of a second to a few seconds), and 45 or 30 a minute of
// short ones (decay 20..300 ms: none lasts longer than 0.7 s) and of long,
// strong ones (12..24 dB, decay 110..400 ms). How many
// of them can hold a call sign at all depends on their lengths: the same
// stretches decoded at the true tone, with and without the noise, show what
// the decoder gives at best.
void CallSigns(benchmark::State& state) {
    const auto rate = static_cast<int32_t>(state.range(0));
    const auto speed = static_cast<int32_t>(state.range(1));
    const auto lengths = static_cast<PingLengths>(state.range(2));
    const ScoreRule rule{12, 150, 30};
    PingScore total;
    int trueStretch = 0;
    int withoutNoise = 0;
    for (auto _ : state) {
        total = {};
        trueStretch = 0;
        withoutNoise = 0;
        const bool longStrong = lengths == PingLengths::LongStrong;
        const uint64_t minutes = lengths == PingLengths::Defaults ? 90 : longStrong ? 10 : 30;
        for (uint64_t seed = 1; seed <= minutes; ++seed) {
            MeteorSimOptions o = options(rate, speed, 3000 + seed);
            if (lengths != PingLengths::Defaults) o.pings = longStrong ? 30 : 45;
            if (lengths == PingLengths::Short) o.decayMaxMs = 300;
            if (longStrong) {
                o.snrMin = 12;
                o.snrMax = 24;
                o.decayMinMs = 110;
                o.decayMaxMs = 400;
            }
            const Minute m = simulated(o);
            total.add(scorePings(m.truth, findPings(m.samples, searchFor(o)), rate, o.text, rule));
            trueStretch += trueStretchCalls(m.samples, m.truth, o, rule);
            withoutNoise += trueStretchCalls(noiseFree(o, m.truth), m.truth, o, rule);
        }
    }
    setScore(state, total);
    state.counters["call_pct"] = 100 * total.rate(total.calls);
    state.counters["true_stretch_call_pct"] = 100 * total.rate(trueStretch);
    state.counters["noise_free_call_pct"] = 100 * total.rate(withoutNoise);
}

// A whole minute at 44100 Hz with ten pings, searched and decoded. The
// decoder may share its work with helper threads, so the CPU time of the
// whole process is given too.
void SearchMinute(benchmark::State& state) {
    MeteorSimOptions o = options(44100, static_cast<int32_t>(state.range(0)), 4001);
    o.pings = 10;
    const Minute m = simulated(o);
    size_t pings = 0;
    const double cpuBefore = cpuSeconds();
    for (auto _ : state) {
        const std::vector<Ping> found = findPings(m.samples, searchFor(o));
        pings = found.size();
        benchmark::DoNotOptimize(found.data());
    }
    state.counters["pings"] = static_cast<double>(pings);
    state.counters["process_cpu_ms"] = 1000 * (cpuSeconds() - cpuBefore) / static_cast<double>(state.iterations());
}

// Recording: the finder fed every 100 ms with what the capture wrote into a
// loop of one period, for ten minutes. Cost as a share of one core, and how
// long after its end each ping was reported.
void LiveRecording(benchmark::State& state) {
    const auto rate = static_cast<int32_t>(state.range(0));
    MeteorSimOptions o = options(rate, 2000, 5001);
    o.seconds = 600;
    o.perMinute = 10;
    const Minute m = simulated(o);
    const auto loopLength = 60 * rate;
    std::vector<int8_t> loop(static_cast<size_t>(loopLength));
    double latestMs = 0;
    size_t pings = 0;
    double cpu = 0;
    for (auto _ : state) {
        state.PauseTiming();
        PingFinder finder(searchFor(o), loopLength);
        latestMs = 0;
        pings = 0;
        cpu = 0;
        state.ResumeTiming();
        const int32_t tick = rate / 10;
        int32_t at = 0;
        for (size_t done = 0; done + static_cast<size_t>(tick) <= m.samples.size(); done += static_cast<size_t>(tick)) {
            // The capture's share, outside the finder's time.
            for (int32_t i = 0; i < tick; ++i) loop[static_cast<size_t>((at + i) % loopLength)] = m.samples[done + static_cast<size_t>(i)];
            const int32_t to = (at + tick) % loopLength;
            const double before = cpuSeconds();
            const std::vector<Ping> found = finder.feed(loop, at, to);
            cpu += cpuSeconds() - before;
            for (const Ping& p : found) {
                latestMs = std::max(latestMs, 1000.0 * static_cast<double>(finder.consumed() - p.streamEnd) / rate);
            }
            pings += found.size();
            at = to;
        }
    }
    state.counters["pings"] = static_cast<double>(pings);
    state.counters["core_pct"] = 100 * cpu / o.seconds;
    state.counters["latest_report_ms"] = latestMs;
}

}  // namespace

BENCHMARK(Detection)->Args({22050, 2000})->Args({44100, 2000})->Args({22050, 4000})->Args({11025, 1000})
    ->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK(FalsePings)->Args({22050, 2000})->Args({44100, 2000})->Args({22050, 4000})->Iterations(1)
    ->Unit(benchmark::kMillisecond);
// Third argument: 0 the simulator's default pings, 1 short ones, 2 long and strong ones.
BENCHMARK(CallSigns)->Args({22050, 2000, 0})->Args({22050, 4000, 0})->Args({44100, 2000, 0})
    ->Args({44100, 4000, 0})->Args({22050, 2000, 1})->Args({22050, 4000, 1})->Args({22050, 2000, 2})
    ->Args({22050, 4000, 2})->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK(SearchMinute)->Arg(2000)->Arg(4000)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(LiveRecording)->Arg(22050)->Arg(44100)->Iterations(1)->Unit(benchmark::kMillisecond);

BENCHMARK_MAIN();
