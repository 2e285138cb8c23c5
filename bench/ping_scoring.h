#pragma once

// Scores the ping finder against the simulator's truth.
#include "analysis/ping_finder.h"
#include "meteor_sim.h"

#include <algorithm>
#include <cmath>
#include <sstream>
#include <string>
#include <vector>

struct PingScore {
    int qualifying = 0;  // truth pings that count
    int found = 0;       // of them, found with the start close enough
    // Strong and long enough, but begun inside an earlier ping (or just
    // after it): left out of the figures above, counted here.
    int overlapping = 0;
    int overlappingFound = 0;
    int calls = 0;       // of them, decoded with a whole call sign
    int falsePings = 0;  // found pings near no truth ping at all
    double startErrorSumMs = 0;
    double worstStartErrorMs = 0;
    double snrErrorSumDb = 0;  // found minus truth
    double snrErrorSquareSum = 0;
    double toneErrorSumHz = 0;  // absolute
    double endErrorSumMs = 0;   // found minus truth

    void add(const PingScore& o) {
        qualifying += o.qualifying;
        found += o.found;
        overlapping += o.overlapping;
        overlappingFound += o.overlappingFound;
        calls += o.calls;
        falsePings += o.falsePings;
        startErrorSumMs += o.startErrorSumMs;
        worstStartErrorMs = std::max(worstStartErrorMs, o.worstStartErrorMs);
        snrErrorSumDb += o.snrErrorSumDb;
        snrErrorSquareSum += o.snrErrorSquareSum;
        toneErrorSumHz += o.toneErrorSumHz;
        endErrorSumMs += o.endErrorSumMs;
    }
    double rate(int part) const { return qualifying ? double(part) / qualifying : 0; }
    // Found among all strong and long enough pings, the overlapping ones too.
    double rateOfAll() const {
        const int all = qualifying + overlapping;
        return all ? double(found + overlappingFound) / all : 0;
    }
};

// The words of the keyed text: the calls a decode should hold.
inline std::vector<std::string> callSigns(const std::string& text) {
    std::istringstream words(text.substr(0, text.find('<')));
    std::vector<std::string> calls;
    for (std::string w; words >> w;) calls.push_back(w);
    return calls;
}

struct ScoreRule {
    double minSnrDb = 6;
    double minMs = 60;
    double startToleranceMs = 30;
};

inline bool strongAndLongEnough(const SimulatedPing& t, int32_t rate, const ScoreRule& rule) {
    return t.peakSnrDb >= rule.minSnrDb && 1000.0 * static_cast<double>(t.end - t.start) / rate >= rule.minMs;
}

// Begun while an earlier ping was still heard or within a tenth of a second
// after it: the two are one burst on the air.
inline bool beganInAnEarlier(const SimulatedPing& t, const std::vector<SimulatedPing>& truth, int32_t rate) {
    const int64_t apart = rate / 10;
    return std::any_of(truth.begin(), truth.end(),
                       [&](const SimulatedPing& e) { return e.start < t.start && e.end + apart > t.start; });
}

// Whether a true ping counts: strong and long enough, and not begun in an
// earlier one.
inline bool pingCounts(const SimulatedPing& t, const std::vector<SimulatedPing>& truth, int32_t rate,
                       const ScoreRule& rule) {
    return strongAndLongEnough(t, rate, rule) && !beganInAnEarlier(t, truth, rate);
}

inline PingScore scorePings(const std::vector<SimulatedPing>& truth, const std::vector<Ping>& found, int32_t rate,
                            const std::string& text, const ScoreRule& rule) {
    PingScore s;
    const auto ms = [rate](int64_t samples) { return 1000.0 * static_cast<double>(samples) / rate; };
    const std::vector<std::string> calls = callSigns(text);
    for (const SimulatedPing& t : truth) {
        if (!strongAndLongEnough(t, rate, rule)) continue;
        const bool overlapping = beganInAnEarlier(t, truth, rate);
        ++(overlapping ? s.overlapping : s.qualifying);
        const Ping* best = nullptr;
        for (const Ping& f : found) {
            if (!best || std::abs(f.streamStart - t.start) < std::abs(best->streamStart - t.start)) best = &f;
        }
        if (!best) continue;
        const double error = std::abs(ms(best->streamStart - t.start));
        if (error > rule.startToleranceMs) continue;
        if (overlapping) {
            ++s.overlappingFound;
            continue;
        }
        ++s.found;
        s.startErrorSumMs += error;
        s.worstStartErrorMs = std::max(s.worstStartErrorMs, error);
        s.snrErrorSumDb += best->snrDb - t.peakSnrDb;
        s.snrErrorSquareSum += (best->snrDb - t.peakSnrDb) * (best->snrDb - t.peakSnrDb);
        s.toneErrorSumHz += std::abs(best->toneHz - t.toneHz);
        s.endErrorSumMs += ms(best->streamEnd - t.end);
        for (const std::string& c : calls) {
            if (best->text.find(c) != std::string::npos) {
                ++s.calls;
                break;
            }
        }
    }
    const int64_t margin = static_cast<int64_t>(rule.startToleranceMs * rate / 1000);
    for (const Ping& f : found) {
        const bool nearTruth = std::any_of(truth.begin(), truth.end(), [&](const SimulatedPing& t) {
            return f.streamStart < t.end + margin && f.streamEnd > t.start - margin;
        });
        if (!nearTruth) ++s.falsePings;
    }
    return s;
}
