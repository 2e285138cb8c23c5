#include "analysis/mark_phase.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace {

constexpr double twoPi = 2 * std::numbers::pi;

// Below this agreement the phases are taken for random: a few dozen marks
// of random phase rarely agree this well.
constexpr double coherentAgreement = 0.4;
// How far off the tone mixed down from may lie.
constexpr double widestOffsetHz = 25;

struct Found {
    int32_t first, length;
    double centre;                   // sample index
    std::complex<double> evidence;   // before any turn
    std::complex<double> restart;    // the turn of a tone started at the mark's start
};

// How well the marks agree on one phase once turned by each offset from
// `lowest` on, `step` apart: the largest share of their evidence that adds
// up in one direction, and at which offset.
struct Agreement {
    double share = 0;
    double offsetHz = 0;
};

Agreement agreement(const std::vector<Found>& found, double lowest, double step, int steps, int32_t rate,
                    bool restarts, double total) {
    // Each mark's turn at the lowest offset, stepped on by a fixed turn.
    std::vector<std::complex<double>> at, by;
    for (const Found& f : found) {
        at.push_back(f.evidence * (restarts ? f.restart : 1.0) * std::polar(1.0, -twoPi * lowest * f.centre / rate));
        by.push_back(std::polar(1.0, -twoPi * step * f.centre / rate));
    }
    Agreement best;
    for (int i = 0; i < steps; ++i) {
        std::complex<double> sum = 0;
        for (size_t j = 0; j < at.size(); ++j) {
            sum += at[j];
            at[j] *= by[j];
        }
        const double share = std::sqrt(std::norm(sum)) / total;
        if (share > best.share) best = {share, lowest + i * step};
    }
    return best;
}

}  // namespace

double logBesselI0(double x) {
    // Abramowitz and Stegun 9.8.1 and 9.8.2.
    if (x < 3.75) {
        const double t = (x / 3.75) * (x / 3.75);
        return std::log(1 + t * (3.5156229 + t * (3.0899424 + t * (1.2067492 + t * (0.2659732 + t * (0.0360768 + t * 0.0045813))))));
    }
    const double t = 3.75 / x;
    const double p = 0.39894228 + t * (0.01328592 + t * (0.00225319 + t * (-0.00157565 + t * (0.00916281 +
                     t * (-0.02057706 + t * (0.02635537 + t * (-0.01647633 + t * 0.00392377)))))));
    return x - 0.5 * std::log(x) + std::log(p);
}

MarkPhase markPhase(const std::vector<std::complex<double>>& y, const std::vector<double>& amplitude, double noise,
                    const std::vector<MarkSpan>& marks, const SlotGeometry& g, int32_t reach) {
    MarkPhase p;
    const auto n = static_cast<int32_t>(y.size());
    if (marks.empty() || n == 0 || noise <= 0) return p;
    const double w = twoPi * g.toneHz / g.sampleRate;
    std::vector<Found> found;
    double total = 0;
    for (const MarkSpan& m : marks) {
        if (m.first < 0 || m.first + m.length > n) continue;
        std::complex<double> sum = 0;
        double a = 0;
        for (int32_t k = m.first; k < m.first + m.length; ++k) {
            sum += y[static_cast<size_t>(k)];
            a += amplitude[static_cast<size_t>(k)];
        }
        const double start = g.firstEdge + m.first * g.dot;
        Found f{m.first, m.length, start + m.length * g.dot / 2, 2 * a * sum / (m.length * noise),
                std::polar(1.0, std::fmod(w * start, twoPi))};
        total += std::sqrt(std::norm(f.evidence));
        found.push_back(f);
    }
    if (total <= 0) return p;
    // The offset and the kind of keying the marks agree best under: the
    // offset's steps about a quarter turn over the marks' span.
    const double span = (found.back().centre - found.front().centre) / g.sampleRate;
    const double step = 0.25 / std::max(span, 0.02);
    const int steps = static_cast<int>(2 * widestOffsetHz / step) + 1;
    for (const bool restarts : {false, true}) {
        const Agreement a = agreement(found, -widestOffsetHz, step, steps, g.sampleRate, restarts, total);
        if (a.share > p.agreement) {
            p.agreement = a.share;
            p.offsetHz = a.offsetHz;
            p.restarts = restarts;
        }
    }
    p.coherent = p.agreement >= coherentAgreement;
    p.turn.assign(static_cast<size_t>(n), 1.0);
    p.around.assign(static_cast<size_t>(n), 0.0);
    p.own.assign(static_cast<size_t>(n), 0.0);
    p.ownLength.assign(static_cast<size_t>(n), 0);
    if (!p.coherent) return p;
    // Each found mark's evidence turned to the common phase, summed over a
    // window of slots.
    std::vector<std::complex<double>> at(static_cast<size_t>(n) + 1, 0.0);
    for (const Found& f : found) {
        const std::complex<double> e =
            f.evidence * (p.restarts ? f.restart : 1.0) * std::polar(1.0, -twoPi * p.offsetHz * f.centre / g.sampleRate);
        p.own[static_cast<size_t>(f.first)] = e;
        p.ownLength[static_cast<size_t>(f.first)] = f.length;
        at[static_cast<size_t>(f.first) + 1] += e;
    }
    for (int32_t k = 0; k < n; ++k) at[static_cast<size_t>(k) + 1] += at[static_cast<size_t>(k)];
    for (int32_t k = 0; k < n; ++k) {
        const auto lo = static_cast<size_t>(std::max(0, k - reach));
        const auto hi = static_cast<size_t>(std::min(n, k + reach + 1));
        p.around[static_cast<size_t>(k)] = at[hi] - at[lo];
    }
    // What a mark beginning at each slot is turned by: the restart's turn
    // at its start and the offset's at the slot's middle, stepped slot by
    // slot (made exact again every so often).
    p.offsetPerSlot = -twoPi * p.offsetHz * g.dot / g.sampleRate;
    const double perSlot = (p.restarts ? w * g.dot : 0) + p.offsetPerSlot;
    const auto exact = [&](int32_t k) {
        const double restart = p.restarts ? std::fmod(w * (g.firstEdge + k * g.dot), twoPi) : 0;
        const double offset = std::fmod(-twoPi * p.offsetHz * (g.firstEdge + (k + 0.5) * g.dot) / g.sampleRate, twoPi);
        return std::polar(1.0, restart + offset);
    };
    const std::complex<double> slotTurn = std::polar(1.0, std::fmod(perSlot, twoPi));
    std::complex<double> turn = 1;
    for (int32_t k = 0; k < n; ++k, turn *= slotTurn) {
        if (k % 64 == 0) turn = exact(k);
        p.turn[static_cast<size_t>(k)] = turn;
    }
    return p;
}

double phasedMarkEvidence(const MarkPhase& p, int32_t first, int32_t length, std::complex<double> y, double a,
                          double noise) {
    const double spread = noise * length;
    const std::complex<double> own = 2 * a * y / spread;
    if (!p.coherent || first < 0 || first >= static_cast<int32_t>(p.around.size()))
        return -a * a / spread + logBesselI0(std::sqrt(std::norm(own)));
    const auto k = static_cast<size_t>(first);
    std::complex<double> around = p.around[k];
    if (p.ownLength[k] == length) around -= p.own[k];
    // The offset turns a mark by its middle.
    const std::complex<double> turned = own * p.turn[k] * std::polar(1.0, p.offsetPerSlot * (length - 1) / 2);
    return -a * a / spread + logBesselI0(std::sqrt(std::norm(turned + around))) -
           logBesselI0(std::sqrt(std::norm(around)));
}
