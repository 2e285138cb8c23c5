// Hearing the elements of the exchange on simulated receive periods (see
// exchange_periods.h): of the elements the contact's pings carried wholly
// while they stood at 0 dB or more, how many are heard; in how many periods
// all of them; and how many heard elements no ping carried at all (none may
// be). Pings are found by the program's ping finder; the matcher gets each
// one's stretch, tone and measured keying speed from it, as the Pings list
// gives them to the exchange in the program.
// What the matcher costs for a whole 60 s period is timed apart.
#include "analysis/ping_finder.h"
#include "exchange/element_matcher.h"
#include "exchange_periods.h"
#include "transmit/keyer.h"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <map>

namespace {

struct FoundPing {
    PingSamples samples;
};

struct HeardPeriod {
    ExchangePeriod period;
    std::vector<int8_t> audio;
    std::vector<Ping> pings;
};

// Noise round the stretch the finder gives: the matcher measures the noise
// there, and the finder's ends may cut a faint tail.
int32_t padding(int32_t rate) { return rate / 10; }

// The unit at the speed the finder read the ping at; the search's speed
// where it measured none.
double dotSamples(const ExchangePeriod& p, const Ping& ping) {
    return p.air.rate * 6.0 / (ping.speed > 0 ? ping.speed : p.air.stations[0].speed);
}

HeardPeriod listen(uint64_t seed, int index, bool partner = true) {
    HeardPeriod h;
    h.period = makeExchangePeriod(seed, index, partner);
    h.audio = renderPeriod(h.period.air);
    const PingSearch search{h.period.air.rate, h.period.searchHz, h.period.air.stations[0].speed};
    h.pings = findPings(h.audio, search);
    return h;
}

PingSamples stretchOf(const HeardPeriod& h, const Ping& p) {
    const auto size = static_cast<int32_t>(h.audio.size());
    const int32_t from = std::max(0, p.start - padding(h.period.air.rate));
    const int32_t to = std::min(size, std::max(p.end, p.start) + padding(h.period.air.rate));
    return {std::span<const int8_t>(h.audio).subspan(static_cast<size_t>(from), static_cast<size_t>(to - from)),
            h.period.air.rate, p.toneHz, dotSamples(h.period, p)};
}

// What the matcher hears in the period: in each ping alone, and over all
// its pings together.
std::set<std::string> heardIn(const HeardPeriod& h, const MatcherTuning& tuning) {
    const ElementMatcher matcher(h.period.calls, tuning);
    std::set<std::string> heard;
    const auto take = [&heard](const std::vector<ElementHit>& hits) {
        for (const ElementHit& hit : hits) {
            heard.insert(hit.text);
            if (!hit.report.empty()) heard.insert(hit.report);
        }
    };
    PingEvidence period;
    for (const Ping& p : h.pings) {
        const PingEvidence e = matcher.evidence(stretchOf(h, p));
        take(matcher.decide(e));
        period.add(e);
    }
    take(matcher.decide(period));
    return heard;
}

struct Tally {
    int periods = 0;
    int carried = 0;
    int heard = 0;
    int periodsAllHeard = 0;
    int falseElements = 0;
    int heardBelowZero = 0;  // heard, carried only where the ping stood below 0 dB
    std::map<std::string, std::pair<int, int>> byKind;  // heard, carried
};

std::string kindOf(const std::string& text, const ExchangeCalls& calls) {
    if (text == calls.otherCall) return "other_call";
    if (text == calls.myCall) return "my_call";
    if (text == "RRR") return "rrr";
    if (text == "73") return "73";
    return text.size() == 2 ? "report" : "r_report";
}

bool verbose() { return std::getenv("EXCHANGE_BENCH_VERBOSE") != nullptr; }

void score(const HeardPeriod& h, const std::set<std::string>& heard, Tally& t) {
    const std::set<std::string> wanted = carriedElements(h.period, 0, true);
    const std::set<std::string> carried = carriedElements(h.period, -10, false);
    ++t.periods;
    int heardHere = 0;
    for (const std::string& e : wanted) {
        const bool got = heard.count(e) > 0;
        heardHere += got;
        auto& k = t.byKind[kindOf(e, h.period.calls)];
        k.first += got;
        ++k.second;
    }
    t.carried += static_cast<int>(wanted.size());
    t.heard += heardHere;
    t.periodsAllHeard += heardHere == static_cast<int>(wanted.size());
    for (const std::string& e : heard) {
        if (!carried.count(e)) {
            ++t.falseElements;
            if (verbose())
                std::fprintf(stderr, "FALSE %s in period %d (%s, text %d %s, rate %d, speed %d)\n", e.c_str(),
                             t.periods, h.period.air.stations[0].text.c_str(), h.period.text, h.period.na ? "NA" : "EU",
                             h.period.air.rate, h.period.air.stations[0].speed);
        } else if (!wanted.count(e)) {
            ++t.heardBelowZero;
        }
    }
    if (verbose()) {
        std::string missed;
        for (const std::string& e : wanted) {
            if (!heard.count(e)) missed += " " + e;
        }
        if (!missed.empty())
            std::fprintf(stderr, "missed%s in period %d (%s, rate %d, speed %d)\n", missed.c_str(), t.periods,
                         h.period.air.stations[0].text.c_str(), h.period.air.rate, h.period.air.stations[0].speed);
    }
}

void setCounters(benchmark::State& state, const Tally& t) {
    state.counters["periods"] = t.periods;
    state.counters["carried"] = t.carried;
    state.counters["heard_pct"] = t.carried ? 100.0 * t.heard / t.carried : 0;
    state.counters["periods_all_pct"] = t.periods ? 100.0 * t.periodsAllHeard / t.periods : 0;
    state.counters["false_elements"] = t.falseElements;
    state.counters["heard_below_0db"] = t.heardBelowZero;
    for (const auto& [kind, k] : t.byKind) state.counters[kind + "_pct"] = k.second ? 100.0 * k.first / k.second : 0;
}

int periodCount() {
    const char* n = std::getenv("EXCHANGE_BENCH_PERIODS");
    return n ? std::atoi(n) : 120;
}

// Each period of a run at every rate, speed and form of the exchange.
void Hearing(benchmark::State& state) {
    const auto seed = static_cast<uint64_t>(state.range(0));
    Tally t;
    std::vector<Tally> scan(8);
    for (auto _ : state) {
        t = {};
        for (int i = 0; i < periodCount(); ++i) {
            const HeardPeriod h = listen(seed, i);
            score(h, heardIn(h, {}), t);
            if (std::getenv("EXCHANGE_BENCH_SCAN")) {
                for (size_t k = 0; k < scan.size(); ++k) {
                    MatcherTuning tu;
                    tu.margin = 3 + static_cast<double>(k);
                    score(h, heardIn(h, tu), scan[k]);
                }
            }
        }
    }
    for (size_t k = 0; std::getenv("EXCHANGE_BENCH_SCAN") && k < scan.size(); ++k)
        std::fprintf(stderr, "margin %zu: heard %.1f%% all %.1f%% false %d below0 %d\n", k + 3, 100.0 * scan[k].heard / scan[k].carried,
                     100.0 * scan[k].periodsAllHeard / scan[k].periods, scan[k].falseElements, scan[k].heardBelowZero);
    setCounters(state, t);
}
BENCHMARK(Hearing)->Arg(1)->Arg(2)->Unit(benchmark::kSecond)->Iterations(1);

// An hour of the band without the partner: other stations' contacts, one
// with a call one letter off ours or the partner's, in noise. Nothing may
// be heard that their pings did not carry (they may carry my call).
void OthersOnly(benchmark::State& state) {
    Tally t;
    for (auto _ : state) {
        t = {};
        for (int i = 0; i < 60; ++i) {
            const HeardPeriod h = listen(static_cast<uint64_t>(state.range(0)), i, false);
            score(h, heardIn(h, {}), t);
        }
    }
    state.counters["periods"] = t.periods;
    state.counters["false_elements"] = t.falseElements;
    state.counters["heard_carried"] = t.heardBelowZero;
}
BENCHMARK(OthersOnly)->Arg(11)->Arg(12)->Unit(benchmark::kSecond)->Iterations(1);

// The matching of every ping the finder listed in a 60 s period at 44100 Hz.
void MatchPeriod(benchmark::State& state) {
    const HeardPeriod h = listen(7, static_cast<int>(state.range(0)));
    const ElementMatcher matcher(h.period.calls);
    for (auto _ : state) {
        int hits = 0;
        for (const Ping& p : h.pings) hits += static_cast<int>(matcher.match(stretchOf(h, p)).size());
        benchmark::DoNotOptimize(hits);
    }
    state.counters["pings"] = static_cast<double>(h.pings.size());
    state.counters["speed_lpm"] = h.period.air.stations[0].speed;
}
// Periods 2, 5 and 8 are at 44100 Hz.
BENCHMARK(MatchPeriod)->Arg(2)->Arg(5)->Arg(8)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
