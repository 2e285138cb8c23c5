#include "analysis/ping_decoder.h"

#include "analysis/mark_phase.h"
#include "analysis/morse_trellis.h"
#include "analysis/ping_signal.h"

#include <algorithm>
#include <cmath>
#include <complex>
#include <vector>

namespace {

// The band a crash is looked for in lies this many keying lobes (one over
// the dot) from the tone; a crash raises it this far over its noise and to
// this share of the tone's slot at least.
constexpr double burstOffsetLobes = 3;
constexpr double burstLevel = 8;
constexpr double burstShare = 0.1;
// A slot this many times the loudest tenth of the slots may be a crash.
constexpr double outlier = 3;
// Of an exponential distribution of mean 1, 30 % lie below -ln(0.7).
double lowQuantileOfMean() { return -std::log(0.7); }

double quantile(std::vector<double> values, double q) {
    if (values.empty()) return 0;
    const auto at = values.begin() + static_cast<std::ptrdiff_t>(q * static_cast<double>(values.size() - 1));
    std::nth_element(values.begin(), at, values.end());
    return *at;
}

// Slots each side that the envelope is followed over: about 15 ms, so a
// fading hole of a few tens of milliseconds shows, but never so few slots
// that a long letter fills them all.
int32_t envelopeReach(const DotGrid& grid, int32_t sampleRate) {
    const double dotSeconds = grid.dot / sampleRate;
    return std::clamp(static_cast<int32_t>(std::lround(0.015 / dotSeconds)), 3, 10);
}

// The mark's amplitude at each slot before anything is decided: a high
// quantile of the slots round it, where most of the time a mark lies.
std::vector<double> firstEnvelope(const std::vector<std::complex<double>>& y, double noise, int32_t reach) {
    const auto n = static_cast<int32_t>(y.size());
    std::vector<double> a(y.size());
    std::vector<double> round;
    // Every few slots: it changes no faster than its window.
    constexpr int32_t every = 3;
    for (int32_t k = 0; k < n; k += every) {
        round.clear();
        for (int32_t j = std::max(0, k - reach); j <= std::min(n - 1, k + reach); ++j)
            round.push_back(std::norm(y[static_cast<size_t>(j)]));
        const double level = std::sqrt(std::max(0.0, quantile(round, 0.75) - noise));
        for (int32_t j = k; j < std::min(n, k + every); ++j) a[static_cast<size_t>(j)] = level;
    }
    return a;
}

// The mark's amplitude at each slot from the marks the last pass found:
// their power less the noise, over the slots round it (or only before it,
// or only after), further where there were too few.
enum class Side { Both, Before, After };

std::vector<double> markEnvelope(const std::vector<std::complex<double>>& y, const std::vector<bool>& mark,
                                 double noise, int32_t reach, Side side = Side::Both) {
    const auto n = static_cast<int32_t>(y.size());
    std::vector<double> power(y.size() + 1, 0), marks(y.size() + 1, 0);
    for (int32_t k = 0; k < n; ++k) {
        const auto i = static_cast<size_t>(k);
        power[i + 1] = power[i] + (mark[i] ? std::norm(y[i]) : 0);
        marks[i + 1] = marks[i] + (mark[i] ? 1 : 0);
    }
    std::vector<double> a(y.size(), 0);
    for (int32_t k = 0; k < n; ++k) {
        for (int32_t r = reach; r <= 4 * reach; r *= 2) {
            const auto lo = static_cast<size_t>(std::max(0, side == Side::After ? k : k - r));
            const auto hi = static_cast<size_t>(std::min(n, side == Side::Before ? k + 1 : k + r + 1));
            const double count = marks[hi] - marks[lo];
            if (count < 2) continue;
            a[static_cast<size_t>(k)] = std::sqrt(std::max(0.0, (power[hi] - power[lo]) / count - noise));
            break;
        }
    }
    return a;
}

// A slot a static crash went through tells nothing either way.
SlotEvidence evidenceOf(const std::vector<std::complex<double>>& y, const std::vector<double>& a, double noise,
                        const std::vector<bool>& burst, const MarkPhase& phase) {
    SlotEvidence e;
    const size_t n = y.size();
    e.dot.resize(n);
    e.dash.resize(n);
    for (size_t k = 0; k < n; ++k) {
        const auto slot = static_cast<int32_t>(k);
        e.dot[k] = burst[k] ? 0.0f : static_cast<float>(phasedMarkEvidence(phase, slot, 1, y[k], a[k], noise));
        std::complex<double> sum = 0;
        double amplitude = 0;
        int count = 0;
        bool hit = false;
        for (size_t j = k >= 2 ? k - 2 : 0; j <= k; ++j, ++count) {
            sum += y[j];
            amplitude += a[j];
            hit = hit || burst[j];
        }
        e.dash[k] = hit ? 0.0f : static_cast<float>(phasedMarkEvidence(phase, slot - count + 1, count, sum, amplitude, noise));
    }
    return e;
}

// Static crashes are wideband: the band beside the tone, beyond the keying's
// lobe on either side, rises with them as much as the tone's; a ping's does
// not. The slots where both sides rose far over their noise.
std::vector<bool> burstSlots(std::span<const int8_t> samples, const PingSignal& s, const DotGrid& grid,
                             const std::vector<std::complex<double>>& y) {
    std::vector<bool> burst(y.size(), false);
    // Only where a slot stands far out of the slots round it: a crash is
    // brief and loud, the keying is not.
    std::vector<double> powers(y.size());
    for (size_t k = 0; k < y.size(); ++k) powers[k] = std::norm(y[k]);
    const double loud = quantile(powers, 0.9);
    if (std::none_of(powers.begin(), powers.end(), [&](double p) { return p > outlier * loud; })) return burst;
    std::fill(burst.begin(), burst.end(), true);
    const double away = burstOffsetLobes * s.sampleRate / grid.dot;
    int sides = 0;
    for (const double side : {s.toneHz - away, s.toneHz + away}) {
        if (side <= 0 || side >= s.sampleRate / 2.0) continue;
        ++sides;
        const PingSignal beside = mixDown(samples, s.from, s.to(), s.sampleRate, side, s.step);
        const std::vector<std::complex<double>> z =
            slotSums(beside, grid, static_cast<double>(s.from), static_cast<double>(s.to()) - grid.dot);
        std::vector<double> there(z.size());
        for (size_t k = 0; k < z.size(); ++k) there[k] = std::norm(z[k]);
        const double noise = quantile(there, 0.3) / lowQuantileOfMean();
        for (size_t k = 0; k < burst.size(); ++k) {
            const double p = k < z.size() ? there[k] : 0;
            if (p < burstLevel * noise || p < burstShare * std::norm(y[k])) burst[k] = false;
        }
    }
    if (sides == 0) std::fill(burst.begin(), burst.end(), false);
    return burst;
}

// The marks of a path, each with its first slot and length.
std::vector<MarkSpan> markSpans(const TrellisPath& path) {
    std::vector<MarkSpan> spans;
    for (const TrellisLetter& l : path.letters) {
        if (l.cut) continue;
        int32_t k = l.first;
        for (const char* e = l.elements; *e; ++e) {
            const int32_t length = *e == '-' ? 3 : 1;
            spans.push_back({k, length});
            k += length + 1;
        }
    }
    return spans;
}

std::vector<bool> marksOf(const TrellisPath& path, size_t slots) {
    std::vector<bool> mark(slots, false);
    for (const TrellisLetter& l : path.letters) {
        const std::vector<bool> s = letterSlots(l.elements);
        // A letter cut at the start ends where it was found.
        const auto offset = static_cast<int32_t>(s.size()) - (l.last - l.first + 1);
        for (int32_t k = l.first; k <= l.last && k < static_cast<int32_t>(slots); ++k) {
            const int32_t p = l.cut ? k - l.first + offset : k - l.first;
            if (p >= 0 && p < static_cast<int32_t>(s.size()) && s[static_cast<size_t>(p)]) mark[static_cast<size_t>(k)] = true;
        }
    }
    return mark;
}

// Below this much mark power over the noise in a slot nothing can be told.
constexpr double heardSnr = 0.6;
// A letter is sure when the best reading with another letter (or none) in
// its place is this much less likely (natural log).
constexpr float sureMargin = 0.5f;

struct Reader {
    const std::vector<double>& a;
    // The envelope seen only from before each slot and only from after it:
    // both high where no fading hole lies next to it.
    std::vector<double> before, after;
    double noise;
    int32_t firstHeard = -1, lastHeard = -1;
    int32_t firstMark = 0, lastMark = 0;  // of the marks read
    int32_t reach = 1;

    static bool loud(const std::vector<double>& v, int32_t k, double power) {
        return k >= 0 && k < static_cast<int32_t>(v.size()) && v[static_cast<size_t>(k)] * v[static_cast<size_t>(k)] >= power;
    }
    bool heard(int32_t k) const { return loud(a, k, heardSnr * noise); }
    // Heard, and not at the edge of a hole; where the ping rises and ends,
    // only one side has anything to say.
    bool clear(int32_t k) const {
        if (!heard(k)) return false;
        const bool rising = k < firstMark + reach, ending = k > lastMark - reach;
        // A hole is deep: a side with marks at all is heard.
        return (rising || before[static_cast<size_t>(k)] > 0) && (ending || after[static_cast<size_t>(k)] > 0);
    }

    // Heard whole, with the letter gaps round it: a letter that begins as
    // the ping rises may be the end of a longer one.
    bool sure(const TrellisLetter& l, bool last, const TrellisPath& path) const {
        if (l.cut || (last && (path.endsInside || path.gapAfter < 3))) return false;
        if (l.margin < sureMargin) return false;
        for (int32_t k = l.first - 3; k <= l.last + 3; ++k) {
            if (!clear(k)) return false;
        }
        return true;
    }
};

std::string textOf(const TrellisPath& path, const Reader& r) {
    std::string text;
    const int32_t firstHeard = r.firstHeard, lastHeard = r.lastHeard;
    if (firstHeard < 0) return text;
    for (size_t i = 0; i < path.letters.size() && text.size() < longestPingText; ++i) {
        const TrellisLetter& l = path.letters[i];
        // Before the ping rose and after it faded there is only noise.
        if (l.last < firstHeard || l.first > lastHeard) continue;
        if (!text.empty() && l.gapBefore >= 5) text += ' ';
        text += r.sure(l, i + 1 == path.letters.size(), path) ? l.letter : '~';
    }
    while (!text.empty() && text.back() == ' ') text.pop_back();
    return text;
}

}  // namespace

PingCopy decodePing(std::span<const int8_t> samples, int64_t from, int64_t to, int32_t sampleRate, double toneHz,
                    int32_t startSpeed) {
    PingCopy copy;
    copy.speed = std::clamp(startSpeed, slowestPingSpeed, fastestPingSpeed);
    if (sampleRate <= 0 || to <= from) return copy;
    const PingSignal s = mixDown(samples, from, to, sampleRate, toneHz, finestPingStep(sampleRate));
    const DotGrid grid = measureDotGrid(s, startSpeed);
    copy.speed = static_cast<int32_t>(std::lround(grid.speed(sampleRate)));
    copy.speedMeasured = grid.measured;
    const std::vector<std::complex<double>> y =
        slotSums(s, grid, static_cast<double>(s.from), static_cast<double>(s.to()) - grid.dot);
    if (y.size() < 3) return copy;

    const std::vector<bool> burst = burstSlots(samples, s, grid, y);
    std::vector<double> powers;
    for (size_t k = 0; k < y.size(); ++k) {
        if (!burst[k]) powers.push_back(std::norm(y[k]));
    }
    // Rounding to 8 bits leaves a noise of 1/12 per sample even in silence.
    const double noise = std::max(quantile(powers, 0.3) / lowQuantileOfMean(), grid.dot / 12);
    // What the marks found hold, crashes left out.
    const auto marksIn = [&](const TrellisPath& p) {
        std::vector<bool> m = marksOf(p, y.size());
        for (size_t k = 0; k < m.size(); ++k) m[k] = m[k] && !burst[k];
        return m;
    };

    const int32_t reach = envelopeReach(grid, sampleRate);
    std::vector<double> a = firstEnvelope(y, noise, reach);
    SlotEvidence e = evidenceOf(y, a, noise, burst, {});
    TrellisPath path = likeliestLetters(e);
    // Once more with the envelope of the marks just found and, where they
    // keep one, their phase.
    a = markEnvelope(y, marksIn(path), noise, reach);
    const SlotGeometry geometry{grid.edgeFrom(static_cast<double>(s.from)), grid.dot, sampleRate, toneHz};
    const MarkPhase phase = markPhase(y, a, noise, markSpans(path), geometry, 2 * reach);
    e = evidenceOf(y, a, noise, burst, phase);
    path = likeliestLetters(e, true);
    Reader reader{a, {}, {}, noise};
    const std::vector<bool> marks = marksIn(path);
    reader.before = markEnvelope(y, marks, noise, reach, Side::Before);
    reader.after = markEnvelope(y, marks, noise, reach, Side::After);
    reader.reach = reach;
    const auto firstMark = std::find(marks.begin(), marks.end(), true);
    const auto lastMark = std::find(marks.rbegin(), marks.rend(), true);
    reader.firstMark = static_cast<int32_t>(firstMark - marks.begin());
    reader.lastMark = static_cast<int32_t>(marks.rend() - lastMark) - 1;
    for (int32_t k = 0; k < static_cast<int32_t>(a.size()); ++k) {
        if (!reader.heard(k)) continue;
        if (reader.firstHeard < 0) reader.firstHeard = k;
        reader.lastHeard = k;
    }
    copy.text = textOf(path, reader);
    // Read on a grid the keying was not seen to keep: no letter is sure.
    if (!grid.measured) std::replace_if(copy.text.begin(), copy.text.end(), [](char c) { return c != ' '; }, '~');
    return copy;
}
