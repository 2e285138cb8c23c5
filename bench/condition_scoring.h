#pragma once

// Scores the ping finder and the decoders on a simulated band: which true
// pings were found at their own tone, how many rows each became, what was
// listed where no ping was, and how often a ping's text holds a whole call.
#include "analysis/morse_decoder.h"
#include "analysis/ping_finder.h"
#include "meteor_sim.h"
#include "ping_scoring.h"

#include <algorithm>
#include <cmath>
#include <functional>
#include <string>
#include <vector>

struct BandScore {
    int qualifying = 0;      // true pings that count
    int found = 0;           // of them, found near their start at their own tone
    int wrongTone = 0;       // of them, found near their start only at another tone
    int rows = 0;            // rows listed over the found ones
    int calls = 0;           // found, and the row's text holds a whole call
    int partCalls = 0;       // found, and the older decoder at the dot's width on the row holds one
    int noiseFreeCalls = 0;  // the older decoder on the true stretch without the noise holds one
    int falsePings = 0;      // rows near no true ping
    int rowsOnNeighbour = 0; // of them, at the steady station's tone
    double minutes = 0;
    double startErrorSumMs = 0;
    double worstStartErrorMs = 0;

    void add(const BandScore& o) {
        qualifying += o.qualifying;
        found += o.found;
        wrongTone += o.wrongTone;
        rows += o.rows;
        calls += o.calls;
        partCalls += o.partCalls;
        noiseFreeCalls += o.noiseFreeCalls;
        falsePings += o.falsePings;
        rowsOnNeighbour += o.rowsOnNeighbour;
        minutes += o.minutes;
        startErrorSumMs += o.startErrorSumMs;
        worstStartErrorMs = std::max(worstStartErrorMs, o.worstStartErrorMs);
    }
    double percent(int part) const { return qualifying ? 100.0 * part / qualifying : 0; }
    double perTenMinutes(int count) const { return minutes > 0 ? 10 * count / minutes : 0; }
};

inline bool holdsACall(const std::string& text, const std::vector<std::string>& calls) {
    return std::any_of(calls.begin(), calls.end(),
                       [&](const std::string& c) { return text.find(c) != std::string::npos; });
}

// How a file of the band is judged.
struct BandRule {
    ScoreRule ping;           // which true pings count, and how near a start must lie
    double toneToleranceHz = 75;
    std::optional<double> neighbourHz;  // a steady station's tone
};

// The older decoder on a stretch of `samples` at a tone, at the search's
// speed and a width of one over its dot.
inline std::string partText(std::span<const int8_t> samples, int64_t from, int64_t to, double toneHz,
                            const PingSearch& search) {
    AnalysisRange range;
    range.first = {static_cast<int32_t>(from), static_cast<int32_t>(std::min<int64_t>(to, samples.size()))};
    return decodeSamples(samples, range, pingDecodeParameters(search, toneHz), nullptr).text;
}

// `texts[s]`: the calls station s keys; `twins[s]`: the file with station
// s's pings alone and no noise.
inline BandScore scoreBand(const std::vector<SimulatedPing>& truth, const std::vector<Ping>& found,
                           std::span<const int8_t> samples, const std::vector<std::vector<int8_t>>& twins,
                           const std::vector<std::vector<std::string>>& calls, const PingSearch& search,
                           const BandRule& rule) {
    BandScore s;
    const int32_t rate = search.sampleRate;
    s.minutes = static_cast<double>(samples.size()) / rate / 60;
    const auto ms = [rate](int64_t n) { return 1000.0 * static_cast<double>(n) / rate; };
    const auto margin = static_cast<int64_t>(rule.ping.startToleranceMs * rate / 1000);
    for (const SimulatedPing& t : truth) {
        if (!pingCounts(t, truth, rate, rule.ping)) continue;
        ++s.qualifying;
        const auto station = static_cast<size_t>(t.station);
        if (holdsACall(partText(twins[station], t.start, t.end, t.toneHz, search), calls[station])) ++s.noiseFreeCalls;
        const Ping* best = nullptr;
        bool nearStart = false;
        for (const Ping& f : found) {
            if (std::abs(f.streamStart - t.start) > margin) continue;
            nearStart = true;
            if (std::abs(f.toneHz - t.toneHz) > rule.toneToleranceHz) continue;
            if (!best || std::abs(f.streamStart - t.start) < std::abs(best->streamStart - t.start)) best = &f;
        }
        if (!best) {
            if (nearStart) ++s.wrongTone;
            continue;
        }
        ++s.found;
        const double error = std::abs(ms(best->streamStart - t.start));
        s.startErrorSumMs += error;
        s.worstStartErrorMs = std::max(s.worstStartErrorMs, error);
        s.rows += static_cast<int>(std::count_if(found.begin(), found.end(), [&](const Ping& f) {
            return f.streamStart < t.end && f.streamEnd > t.start - margin &&
                   std::abs(f.toneHz - t.toneHz) <= rule.toneToleranceHz;
        }));
        if (holdsACall(best->text, calls[station])) ++s.calls;
        if (holdsACall(partText(samples, best->streamStart, best->streamEnd, best->toneHz, search), calls[station]))
            ++s.partCalls;
    }
    for (const Ping& f : found) {
        const bool nearTruth = std::any_of(truth.begin(), truth.end(), [&](const SimulatedPing& t) {
            return f.streamStart < t.end + margin && f.streamEnd > t.start - margin;
        });
        if (nearTruth) continue;
        ++s.falsePings;
        if (rule.neighbourHz && std::abs(f.toneHz - *rule.neighbourHz) <= rule.toneToleranceHz) ++s.rowsOnNeighbour;
    }
    return s;
}
