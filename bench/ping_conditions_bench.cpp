// The ping finder and its texts on the band's conditions: clean noise, short
// pings, the input level, a steady station beside the pings, static
// crashes, a receiver switched on late, fading, a station faster than the
// search, and two stations pinging at once. Each condition at 1000, 2000
// and 4000 lpm and at 11025, 22050 and 44100 Hz, on simulated minutes of
// fixed seeds. The figures are counters:
//   found_pct        true pings (+6 dB or more, 60 ms or more) found near
//                    their start at their own tone
//   wrong_tone_pct   ... found near their start only at another tone
//   rows_per_ping    rows listed over each found one
//   false_per_10min  rows near no true ping; on_neighbour_per_10min: those at
//                    the steady station's tone
//   call_pct         the row's text holds a whole call
//   part_call_pct    the older decoder at the dot's width on the row holds one
//   noise_free_pct   the older decoder on the true stretch without the noise
//   start_err_*_ms   of the found ones
// Minutes per run: PINGVALE_BENCH_MINUTES (default 10).
#include "condition_scoring.h"

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <string>

namespace {

enum class Condition {
    Clean,        // the simulator's pings in noise of 10 steps
    Short,        // decay 20..300 ms
    Noise2,       // the clean pings at the same SNR in noise of 2, 4, 24 and 40 steps
    Noise4,
    Noise24,
    Noise40,
    Steady300,    // a station keyed all the time at +10 dB, 300 Hz above the search's frequency
    Steady600,    // ... 600 Hz above, outside the band searched
    Crashes30,    // 30 static crashes a minute among the pings
    LateReceiver, // digital silence for 10 s, then the noise and the pings
    Fading,       // two paths beating at 3 Hz inside each ping
    Faster,       // the station keys at twice the search's speed
    TwoStations,  // a second station pinging 350 Hz above
    NoiseAlone,   // no pings: what is listed is false
    CrashesAlone, // 60 crashes a minute, no pings
    LateSteady300, // the late receiver's noise with the steady station 300 Hz above on the air
    Count
};

const char* const names[] = {"clean",      "short",        "noise2",  "noise4",      "noise24",
                             "noise40",    "steady300",    "steady600", "crashes30", "late_receiver",
                             "fading",     "faster",       "two_stations", "noise_alone", "crashes_alone",
                             "late_steady300"};
static_assert(std::size(names) == static_cast<size_t>(Condition::Count));

const std::string wantedText = "QZ3RTW QZ7XK <";
const std::string secondText = "QZ8LM QZ2PFB <";

int minutesPerRun() {
    const char* v = std::getenv("PINGVALE_BENCH_MINUTES");
    const int n = v ? std::atoi(v) : 0;
    return n > 0 ? n : 10;
}

MeteorSimOptions minuteOf(Condition c, int32_t rate, int32_t speed, uint64_t seed) {
    MeteorSimOptions o;
    o.rate = rate;
    o.speed = speed;
    o.text = wantedText;
    o.seed = seed;
    o.pings = 20;
    switch (c) {
        case Condition::Clean:
            break;
        case Condition::Short:
            o.pings = 30;
            o.decayMaxMs = 300;
            break;
        case Condition::Noise2:
            o.noise = 2;
            break;
        case Condition::Noise4:
            o.noise = 4;
            break;
        case Condition::Noise24:
            o.noise = 24;
            break;
        case Condition::Noise40:
            o.noise = 40;
            break;
        case Condition::Steady300:
        case Condition::Steady600:
            o.qrmSnrDb = 10;
            o.qrmOffsetHz = c == Condition::Steady300 ? 300 : 600;
            break;
        case Condition::Crashes30:
            o.crashesPerMinute = 30;
            break;
        case Condition::LateReceiver:
        case Condition::LateSteady300:
            o.quietMs = 10000;
            o.pings = 16;
            if (c == Condition::LateSteady300) {
                o.qrmSnrDb = 10;
                o.qrmOffsetHz = 300;
            }
            break;
        case Condition::Fading:
            o.fadeHz = 3;
            break;
        case Condition::Faster:
            o.speed = 2 * speed;
            break;
        case Condition::TwoStations:
            o.offsetHz = 50;
            o.qrmSnrDb = o.snrMax;
            o.qrmOffsetHz = 350;
            o.qrmPerMinute = 20;
            o.qrmText = secondText;
            break;
        case Condition::NoiseAlone:
            o.pings = 0;
            break;
        case Condition::CrashesAlone:
            o.pings = 0;
            o.crashesPerMinute = 60;
            break;
        case Condition::Count:
            break;
    }
    return o;
}

// The file with station s's pings alone and no noise.
std::vector<int8_t> twinOf(const MeteorSimOptions& o, const std::vector<SimulatedPing>& truth, int32_t station) {
    MeteorSimOptions quiet = o;
    quiet.noise = 0;
    std::vector<SimulatedPing> own;
    for (const SimulatedPing& p : truth) {
        if (p.station == station) own.push_back(p);
    }
    std::vector<int8_t> samples(static_cast<size_t>(simSampleCount(o)));
    MeteorSignal(quiet, own).next(samples.data(), static_cast<int64_t>(samples.size()));
    return samples;
}

void setCounters(benchmark::State& state, const BandScore& s) {
    state.counters["qualifying"] = s.qualifying;
    state.counters["found_pct"] = s.percent(s.found);
    state.counters["wrong_tone_pct"] = s.percent(s.wrongTone);
    state.counters["rows_per_ping"] = s.found ? static_cast<double>(s.rows) / s.found : 0;
    state.counters["false_per_10min"] = s.perTenMinutes(s.falsePings);
    state.counters["on_neighbour_per_10min"] = s.perTenMinutes(s.rowsOnNeighbour);
    state.counters["call_pct"] = s.percent(s.calls);
    state.counters["part_call_pct"] = s.percent(s.partCalls);
    state.counters["noise_free_pct"] = s.percent(s.noiseFreeCalls);
    state.counters["start_err_mean_ms"] = s.found ? s.startErrorSumMs / s.found : 0;
    state.counters["start_err_worst_ms"] = s.worstStartErrorMs;
}

void BandCondition(benchmark::State& state, Condition c) {
    const auto speed = static_cast<int32_t>(state.range(0));
    const auto rate = static_cast<int32_t>(state.range(1));
    const int minutes = minutesPerRun();
    BandScore total;
    for (auto _ : state) {
        total = {};
        for (int m = 1; m <= minutes; ++m) {
            // The levels are the clean minutes, louder or quieter.
            const bool level = c >= Condition::Noise2 && c <= Condition::Noise40;
            const auto seeds = static_cast<uint64_t>(level ? Condition::Clean : c);
            const MeteorSimOptions o = minuteOf(c, rate, speed, 10000 * seeds + static_cast<uint64_t>(m));
            std::vector<SimulatedPing> truth;
            const std::vector<int8_t> samples = simulate(o, &truth);
            // The search is the operator's: Decode Speed at the condition's speed.
            const PingSearch search{rate, o.tone, speed};
            const std::vector<Ping> found = findPings(samples, search);
            BandRule rule;
            if (o.qrmSnrDb && !o.qrmPerMinute) rule.neighbourHz = o.tone + o.qrmOffsetHz;
            std::vector<std::vector<int8_t>> twins;
            std::vector<std::vector<std::string>> calls;
            for (int32_t station = 0; station < (o.qrmPerMinute ? 2 : 1); ++station) {
                twins.push_back(twinOf(o, truth, station));
                calls.push_back(callSigns(station == 0 ? o.text : o.qrmText));
            }
            total.add(scoreBand(truth, found, samples, twins, calls, search, rule));
        }
    }
    setCounters(state, total);
}

void registerAll() {
    for (int c = 0; c < static_cast<int>(Condition::Count); ++c) {
        const std::string name = std::string("Band/") + names[c];
        for (const int64_t speed : {1000, 2000, 4000}) {
            for (const int64_t rate : {11025, 22050, 44100}) {
                benchmark::RegisterBenchmark(name.c_str(), BandCondition, static_cast<Condition>(c))
                    ->Args({speed, rate})
                    ->Iterations(1)
                    ->Unit(benchmark::kMillisecond);
            }
        }
    }
}

}  // namespace

int main(int argc, char** argv) {
    registerAll();
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
