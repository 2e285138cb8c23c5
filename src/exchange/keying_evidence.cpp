#include "exchange/keying_evidence.h"

#include "analysis/mark_phase.h"

#include <algorithm>
#include <cmath>
#include <complex>
#include <numbers>
#include <utility>

namespace {

using Complex = std::complex<double>;

// Running sums of the stretch shifted down by `toneHz` to 0 Hz: a sum over
// any stretch is then one difference.
std::vector<Complex> basebandSums(std::span<const int8_t> x, int32_t rate, double toneHz) {
    std::vector<Complex> sums(x.size() + 1);
    const double w = -2 * std::numbers::pi * toneHz / rate;
    const Complex step = std::polar(1.0, w);
    Complex rotor = 1;
    Complex total = 0;
    for (size_t n = 0; n < x.size(); ++n) {
        // Start the rotor afresh now and then, so rounding cannot build up.
        if ((n & 1023) == 0) rotor = std::polar(1.0, w * static_cast<double>(n));
        total += static_cast<double>(x[n]) * rotor;
        sums[n + 1] = total;
        rotor *= step;
    }
    return sums;
}

// Places are never below zero: rounding is adding a half and cutting.
Complex sumOver(const std::vector<Complex>& sums, double from, double length) {
    const auto last = static_cast<long>(sums.size()) - 1;
    const long a = std::clamp(static_cast<long>(std::max(0.0, from) + 0.5), 0L, last);
    const long b = std::clamp(static_cast<long>(std::max(0.0, from + length) + 0.5), 0L, last);
    return sums[static_cast<size_t>(b)] - sums[static_cast<size_t>(a)];
}

// The finder places the tone within a fraction of a dot's bandwidth; a
// dash summed as one piece needs it closer. Within a dash the tone turns
// by the same angle from one unit to the next: the strongest dashes say
// most about it.
double refinedTone(const PingSamples& p) {
    double tone = p.toneHz;
    for (int round = 0; round < 2; ++round) {
        const std::vector<Complex> sums = basebandSums(p.samples, p.sampleRate, tone);
        Complex turn = 0;
        const double end = static_cast<double>(sums.size() - 1) - 2 * p.dotSamples;
        for (double s = 0; s <= end; s += p.dotSamples / 4)
            turn += sumOver(sums, s + p.dotSamples, p.dotSamples) * std::conj(sumOver(sums, s, p.dotSamples));
        if (std::abs(turn) == 0) break;
        tone += std::arg(turn) * p.sampleRate / (2 * std::numbers::pi * p.dotSamples);
    }
    return tone;
}

// The keyer's grid in the stretch: the unit length and where in a unit
// the units begin. On it the units are wholly up or down, and their powers
// spread the most (for units of any length: the spread grows with the
// fourth power of the length).
struct Grid {
    double dot = 0;
    double origin = 0;
    double spread = -1;
};

// On the stretch [from, to), trying `tries` places within a unit; the
// origin comes as a place within a unit from the stretch's first sample.
Grid unitGrid(const std::vector<Complex>& sums, double dot, double from, double to, int tries) {
    Grid best{dot, 0, -1};
    for (int i = 0; i < tries; ++i) {
        const double origin = from + dot * i / tries;
        double sum = 0, square = 0;
        int n = 0;
        for (double s = origin; s + dot <= to; s += dot) {
            const double p = std::norm(sumOver(sums, s, dot));
            sum += p;
            square += p * p;
            ++n;
        }
        const double spread = n ? (square / n - (sum / n) * (sum / n)) / (dot * dot * dot * dot) : 0;
        if (spread > best.spread) best = {dot, std::fmod(origin, dot), spread};
    }
    return best;
}

// Where `units` units of the stretch hold the most power: the strong part
// of the ping.
std::pair<double, double> strongestPart(const std::vector<Complex>& sums, double dot, int units) {
    const double end = static_cast<double>(sums.size() - 1);
    std::vector<double> power;
    for (double s = 0; s + dot <= end; s += dot) power.push_back(std::norm(sumOver(sums, s, dot)));
    if (static_cast<int>(power.size()) <= units) return {0, end};
    double window = 0, most = -1;
    size_t first = 0;
    for (size_t k = 0; k < power.size(); ++k) {
        window += power[k];
        if (k >= static_cast<size_t>(units)) window -= power[k - static_cast<size_t>(units)];
        if (k + 1 >= static_cast<size_t>(units) && window > most) {
            most = window;
            first = k + 1 - static_cast<size_t>(units);
        }
    }
    return {static_cast<double>(first) * dot, static_cast<double>(first + static_cast<size_t>(units)) * dot};
}

Grid bestAround(const std::vector<Complex>& sums, double dot, double step, int steps, std::pair<double, double> part,
                int tries) {
    Grid best;
    for (int k = -steps; k <= steps; ++k) {
        const Grid g = unitGrid(sums, dot * (1 + step * k), part.first, part.second, tries);
        if (g.spread > best.spread) best = g;
    }
    return best;
}

// The speed given may be a little off (a keyer's unit is a whole number of
// its own samples, up to 5 % short at high speeds and low rates; a measured
// speed has its error), and a few hundredths of a per cent over a long ping
// move its end by a unit. A short stretch tells the unit roughly, a longer
// one closer, the whole stretch closest.
Grid keyerGrid(const std::vector<Complex>& sums, double dot) {
    const double rough = bestAround(sums, dot, 0.0025, 20, strongestPart(sums, dot, 80), 16).dot;
    const double closer = bestAround(sums, rough, 0.001, 5, strongestPart(sums, rough, 300), 16).dot;
    return bestAround(sums, closer, 0.0002, 5, {0, static_cast<double>(sums.size() - 1)}, 16);
}

// Noise and keyed level of the ping's units (powers of whole units on the
// keyer's grid), fitted together: each unit is keyed with some chance, and
// keyed units carry the level of their neighbourhood over the noise. Starts
// from the quietest quarter taken as noise, which can only overstate it.
struct Fit {
    double noise = 0;
    std::vector<double> level;  // squared amplitude over the noise, per unit
};

constexpr double keyedShare = 0.45;  // of a Morse text's units
constexpr int32_t levelReach = 6;    // units either side that share a level
constexpr double edgeRatio = 0.2;    // of the weaker side's squared level to the stronger's at an edge

double keyedLikelihood(double power, double level2, double noise) {
    // Power of a keyed unit (a Rician square) against an empty one, for
    // one unit's sum of complex noise `noise`.
    const double x = 2 * std::sqrt(level2 * noise * power) / noise;
    return std::exp(std::min(60.0, logBesselI0(x) - level2));
}

Fit fitNoiseAndLevel(const std::vector<double>& units) {
    Fit f;
    const size_t n = units.size();
    std::vector<double> sorted = units;
    const auto quartile = sorted.begin() + static_cast<long>(n / 4);
    std::nth_element(sorted.begin(), quartile, sorted.end());
    f.noise = *quartile / std::log(4.0 / 3.0);
    if (!(f.noise > 0)) return f;
    f.level.assign(n, 0.0);
    std::vector<double> keyed(n, keyedShare);
    for (int round = 0; round < 6; ++round) {
        // The level: keyed power round each unit, less the noise; where the
        // stretch before and the stretch after it differ widely (the sudden
        // start of a ping), the weaker, so that the ping does not lend its
        // level to the noise.
        for (size_t k = 0; k < n; ++k) {
            const auto side = [&](size_t a, size_t b) {
                double weight = 0, power = 0;
                for (size_t j = a; j < b; ++j) {
                    weight += keyed[j];
                    power += keyed[j] * units[j];
                }
                return weight > 0 ? std::max(0.0, power / weight / f.noise - 1) : 0.0;
            };
            const double before = side(k >= levelReach ? k - levelReach : 0, k + 1);
            const double after = side(k, std::min(n, k + levelReach + 1));
            const bool edge = std::min(before, after) < edgeRatio * std::max(before, after);
            f.level[k] = edge ? std::min(before, after) : side(k >= levelReach ? k - levelReach : 0, std::min(n, k + levelReach + 1));
        }
        // How likely each unit is keyed, and the noise from the rest.
        double weight = 0, power = 0;
        for (size_t k = 0; k < n; ++k) {
            const double l = keyedShare * keyedLikelihood(units[k], f.level[k], f.noise);
            keyed[k] = l / (l + 1 - keyedShare);
            weight += 1 - keyed[k];
            power += (1 - keyed[k]) * units[k];
        }
        if (weight > 0) f.noise = power / weight;
    }
    return f;
}

}  // namespace

RunEvidence runEvidence(const PingSamples& ping, int32_t steps) {
    RunEvidence e;
    e.steps = steps;
    if (!(ping.dotSamples >= 2) || steps < 1 || ping.sampleRate <= 0 || !(ping.toneHz > 0) ||
        static_cast<double>(ping.samples.size()) < 16 * ping.dotSamples)
        return e;
    e.toneHz = refinedTone(ping);
    const std::vector<Complex> sums = basebandSums(ping.samples, ping.sampleRate, e.toneHz);
    const Grid grid = keyerGrid(sums, ping.dotSamples);
    const double dot = grid.dot;
    e.dotSamples = dot;
    e.stepSamples = dot / steps;
    // Every `steps`-th grid point, from the first, lies on the keyer's units.
    const double unitStart = grid.origin;
    e.origin = std::fmod(unitStart, e.stepSamples);
    const size_t phase = static_cast<size_t>(std::lround((unitStart - e.origin) / e.stepSamples)) % static_cast<size_t>(steps);
    const auto count = static_cast<size_t>((static_cast<double>(ping.samples.size()) - dot - e.origin) / e.stepSamples) + 1;
    std::vector<Complex> unit(count);
    std::vector<double> power(count);
    for (size_t q = 0; q < count; ++q) {
        unit[q] = sumOver(sums, e.origin + static_cast<double>(q) * e.stepSamples, dot);
        power[q] = std::norm(unit[q]);
    }
    const auto s = static_cast<size_t>(steps);
    std::vector<double> aligned;
    for (size_t q = phase; q < count; q += s) aligned.push_back(power[q]);
    const Fit fit = fitNoiseAndLevel(aligned);
    if (!(fit.noise > 0)) return RunEvidence{};
    e.noisePower = fit.noise;
    const double scale = 1 / std::sqrt(fit.noise);
    e.level.resize(count);
    for (size_t q = 0; q < count; ++q) {
        unit[q] *= scale;
        // The level of the aligned unit this point lies in.
        const size_t k = std::min(aligned.size() - 1, (q >= phase ? q - phase + s / 2 : 0) / s);
        e.level[q] = static_cast<float>(std::sqrt(fit.level[k]));
    }
    e.dot.resize(count);
    e.dash.resize(count);
    for (size_t q = 0; q < count; ++q) {
        const double a = e.level[q];
        e.dot[q] = static_cast<float>(logBesselI0(2 * a * std::abs(unit[q])) - a * a);
        if (q + 2 * s < count) {
            // A dash as one piece: its three units add in phase.
            const double a3 = e.level[q] + e.level[q + s] + e.level[q + 2 * s];
            const double w3 = std::abs(unit[q] + unit[q + s] + unit[q + 2 * s]);
            e.dash[q] = static_cast<float>(logBesselI0(2 * a3 * w3 / 3) - a3 * a3 / 3);
        } else {
            e.dash[q] = e.dot[q];
        }
    }
    return e;
}

std::vector<int8_t> pingStretch(std::span<const int8_t> loop, int32_t start, int32_t end, int32_t pad) {
    const auto n = static_cast<int64_t>(loop.size());
    if (n == 0) return {};
    int64_t length = end - start;
    if (length < 0) length += n;
    length = std::min(n, length + 2 * int64_t{std::max(pad, 0)});
    std::vector<int8_t> out(static_cast<size_t>(length));
    int64_t from = ((int64_t{start} - std::max(pad, 0)) % n + n) % n;
    for (int64_t i = 0; i < length; ++i) out[static_cast<size_t>(i)] = loop[static_cast<size_t>((from + i) % n)];
    return out;
}
