#include "analysis/ping_signal.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace {

constexpr double twoPi = 2 * std::numbers::pi;

// Edges of the keying seen through a window half the shortest dot looked
// for: at points `spacing` apart from `first` (sample indices), the change
// of the windowed amplitude across the point. Keyed Morse changes only on
// slot edges.
struct Edges {
    double first = 0;
    double spacing = 1;
    std::vector<double> change;  // less its mean
    double energy = 0;           // sum of squares of `change`
};

// Evaluation points a window apart: the window spans this many.
constexpr int pointsPerWindow = 3;
// A keyer's dot is a whole number of samples, up to one short of its
// speed's: that much beyond the ends of a range of speeds counts too.
constexpr double edgeRoom = 1.05;
// Points looked at for the speed: thousands of edges at the most; for the
// grid's last digits, as many as a long ping holds.
constexpr int64_t mostPoints = 1 << 11;
constexpr int64_t mostPointsFine = 1 << 14;
// Changes of the windowed amplitude up to this many times their lower
// third are taken for noise.
constexpr double noiseChanges = 3;

Edges edgesFor(const PingSignal& s, double shortestDot, int64_t points = mostPoints) {
    Edges e;
    const double window = std::max(shortestDot / 2, static_cast<double>(s.step));
    e.spacing = window / pointsPerWindow;
    const auto start = static_cast<double>(s.from);
    const auto end = static_cast<double>(s.to());
    // The loudest part of a long ping (its start) tells the speed as well
    // as all of it.
    std::vector<double> level;
    for (int64_t n = 0; n < points + pointsPerWindow; ++n) {
        const double t = start + static_cast<double>(n) * e.spacing;
        if (t + window > end) break;
        level.push_back(std::sqrt(std::norm(s.sum(t, t + window))));
    }
    e.first = start + window;
    for (size_t n = 0; n + pointsPerWindow < level.size(); ++n)
        e.change.push_back(std::abs(level[n + pointsPerWindow] - level[n]));
    if (e.change.empty()) return e;
    // Only changes well above what the noise makes count: the noise before
    // and after the keying, and in its fading holes, would blur the comb.
    // (From a thousand of them at most: that places a quantile well enough.)
    std::vector<double> sorted;
    const size_t every = e.change.size() / 1024 + 1;
    for (size_t i = 0; i < e.change.size(); i += every) sorted.push_back(e.change[i]);
    const auto low = sorted.begin() + static_cast<std::ptrdiff_t>(sorted.size() * 3 / 10);
    std::nth_element(sorted.begin(), low, sorted.end());
    const double noise = noiseChanges * *low;
    double mean = 0;
    for (double& c : e.change) {
        c = std::max(0.0, c - noise);
        mean += c;
    }
    mean /= static_cast<double>(e.change.size());
    for (double& c : e.change) {
        c -= mean;
        e.energy += c * c;
    }
    return e;
}

struct CombValue {
    double dot = 0, origin = 0, z = 0;
};

// How strongly the edges keep to a grid of slots `dot` long: the comb's
// power over the edges' own, about 1 for noise (a little more, since the
// points overlap), and where the grid lies.
CombValue combAt(const Edges& e, double dot) {
    CombValue c{dot, 0, 0};
    if (e.energy <= 0) return c;
    const double turn = twoPi * e.spacing / dot;
    std::complex<double> rotation = std::polar(1.0, -twoPi * std::fmod(e.first, dot) / dot);
    const std::complex<double> step = std::polar(1.0, -turn);
    std::complex<double> total = 0;
    for (size_t n = 0; n < e.change.size(); ++n) {
        total += e.change[n] * rotation;
        rotation *= step;
    }
    c.z = std::norm(total) / e.energy / pointsPerWindow;
    c.origin = std::fmod(-std::arg(total) / twoPi * dot + dot, dot);
    return c;
}

// How well the edges keep to a grid of `dot`, seen through a window half
// that dot: scores of different dots compare.
CombValue ownComb(const PingSignal& s, double dot) { return combAt(edgesFor(s, dot), dot); }

// Edges on a grid are also on the grids of a half, a third, ... of its dot;
// seen each through its own window, the keying's own dot keeps them best
// (its multiples not at all: every element and gap but the word gap is an
// odd number of dots). A short window also lets through what a longer one
// smooths away (a neighbour's beat), so a slower keying can make a comb at
// a multiple of its speed far stronger than its own: the edges the faster
// comb was made of tell, kept on the slower grid as well as on the faster
// one, where a keying truly that fast spreads them over all its slots. Only
// a grid nearer the speed started from (`startDot`) is taken so: most
// stations key at Decode Speed.
constexpr double keptOnSlowerGrid = 0.6;

CombValue wholeDot(const PingSignal& s, const CombValue& peak, double startDot) {
    const double longest = dotSamples(s.sampleRate, slowestPingSpeed) * edgeRoom;
    const Edges fine = edgesFor(s, peak.dot);
    std::vector<CombValue> multiples{combAt(fine, peak.dot)};
    const double fineZ = multiples.front().z;
    std::vector<bool> kept{true};
    double best = fineZ;
    for (int times = 2; peak.dot * times <= longest; ++times) {
        multiples.push_back(ownComb(s, peak.dot * times));
        kept.push_back(fineZ > 0 && combAt(fine, peak.dot * times).z >= keptOnSlowerGrid * fineZ);
        best = std::max(best, multiples.back().z);
    }
    const auto offStart = [&](const CombValue& c) { return std::abs(std::log(c.dot / startDot)); };
    CombValue chosen = multiples.front();
    for (size_t i = 0; i < multiples.size(); ++i) {
        const bool nearer = kept[i] && offStart(multiples[i]) < offStart(chosen);
        if (multiples[i].z >= 0.6 * best || nearer) chosen = multiples[i];
    }
    return chosen;
}

// The comb's top near a dot: a peak is about one over the dots the edges
// span wide, and a grid that is off by a tenth of that drifts a tenth of a
// slot from one end of the ping to the other.
CombValue refine(const PingSignal& s, const CombValue& near) {
    const Edges e = edgesFor(s, near.dot, mostPointsFine);
    const double spanDots = std::max(4.0, e.spacing * static_cast<double>(e.change.size()) / near.dot);
    const double relative = 0.15 / spanDots;
    constexpr int reach = 10;
    std::vector<CombValue> values;
    for (int k = -reach; k <= reach; ++k) values.push_back(combAt(e, near.dot * (1 + k * relative)));
    const auto top = std::max_element(values.begin(), values.end(),
                                      [](const CombValue& a, const CombValue& b) { return a.z < b.z; });
    const auto i = static_cast<size_t>(top - values.begin());
    if (i == 0 || i + 1 == values.size()) return *top;
    const double l = values[i - 1].z, m = top->z, r = values[i + 1].z;
    const double curve = l - 2 * m + r;
    if (curve >= 0) return *top;
    const double shift = std::clamp(0.5 * (l - r) / curve, -0.5, 0.5);
    const CombValue between = combAt(e, near.dot * (1 + (static_cast<double>(i) - reach + shift) * relative));
    return between.z >= m ? between : *top;
}

// In place, radix 2, on separate real and imaginary parts (the compiler
// keeps those in registers); the length a power of two.
void fourier(std::vector<double>& re, std::vector<double>& im) {
    const size_t n = re.size();
    for (size_t i = 1, j = 0; i < n; ++i) {
        size_t bit = n >> 1;
        for (; j & bit; bit >>= 1) j ^= bit;
        j ^= bit;
        if (i < j) {
            std::swap(re[i], re[j]);
            std::swap(im[i], im[j]);
        }
    }
    // The turns of a full circle in n steps, stepped on from the last (made
    // exact again every so often).
    std::vector<double> c(n / 2), s(n / 2);
    const std::complex<double> step = std::polar(1.0, -twoPi / static_cast<double>(n));
    std::complex<double> turn = 1;
    for (size_t k = 0; k < n / 2; ++k, turn *= step) {
        if (k % 64 == 0) turn = std::polar(1.0, -twoPi * static_cast<double>(k) / static_cast<double>(n));
        c[k] = turn.real();
        s[k] = turn.imag();
    }
    for (size_t length = 2; length <= n; length <<= 1) {
        const size_t half = length / 2, stride = n / length;
        for (size_t i = 0; i < n; i += length) {
            for (size_t k = 0; k < half; ++k) {
                const double tr = c[k * stride], ti = s[k * stride];
                const size_t a = i + k, b = a + half;
                const double pr = re[b] * tr - im[b] * ti;
                const double pi = re[b] * ti + im[b] * tr;
                re[b] = re[a] - pr;
                im[b] = im[a] - pi;
                re[a] += pr;
                im[a] += pi;
            }
        }
    }
}

// Zero padding: the comb's peaks fall between the transform's bins.
constexpr size_t padding = 2;
// Bins each side of a peak that tell the comb's level round it.
constexpr size_t backgroundBins = 16 * padding;

// The strongest peaks of the comb over dots from `shortest` to `longest`:
// a transform of the edges gives it at every dot at once, a bin apart (the
// width of a peak); each peak is placed between bins and its grid found.
std::vector<CombValue> combPeaks(const PingSignal& s, double shortest, double longest) {
    const Edges e = edgesFor(s, shortest);
    std::vector<CombValue> peaks;
    if (e.change.size() < 8 || e.energy <= 0) return peaks;
    size_t n = 1;
    while (n < padding * e.change.size()) n <<= 1;
    std::vector<double> re(n, 0.0), im(n, 0.0);
    std::copy(e.change.begin(), e.change.end(), re.begin());
    fourier(re, im);
    // Bin k: k / (n x spacing) cycles a sample, a dot of n x spacing / k.
    const double span = static_cast<double>(n) * e.spacing;
    const auto low = static_cast<size_t>(std::max(1.0, std::floor(span / (longest * edgeRoom))));
    const auto high = std::min(n / 2 - 1, static_cast<size_t>(std::ceil(span * edgeRoom / shortest)));
    std::vector<double> power(n / 2 + 1);
    for (size_t k = 0; k <= n / 2; ++k) power[k] = re[k] * re[k] + im[k] * im[k];
    // A peak counts by how far it stands over the comb round it: the edges'
    // own spectrum is not flat. Round it: the median of its block of bins.
    const size_t block = 2 * backgroundBins;
    std::vector<double> level((n / 2) / block + 1);
    std::vector<double> part;
    for (size_t b = 0; b < level.size(); ++b) {
        part.assign(power.begin() + static_cast<std::ptrdiff_t>(std::min(b * block, n / 2)),
                    power.begin() + static_cast<std::ptrdiff_t>(std::min((b + 1) * block, n / 2 + 1)));
        if (part.empty()) {
            level[b] = level[b > 0 ? b - 1 : 0];
            continue;
        }
        std::nth_element(part.begin(), part.begin() + static_cast<std::ptrdiff_t>(part.size() / 2), part.end());
        level[b] = std::max(part[part.size() / 2] / std::log(2.0), 1e-300);
    }
    const auto background = [&](size_t k) { return level[k / block]; };
    for (size_t k = std::max<size_t>(low, 1); k <= high; ++k) {
        if (power[k] < power[k - 1] || power[k] < power[k + 1]) continue;
        const double l = power[k - 1], m = power[k], r = power[k + 1];
        const double curve = l - 2 * m + r;
        const double shift = curve < 0 ? std::clamp(0.5 * (l - r) / curve, -0.5, 0.5) : 0;
        const double dot = span / (static_cast<double>(k) + shift);
        if (dot < shortest / edgeRoom || dot > longest * edgeRoom) continue;
        const double standing = m / background(k);
        if (standing >= 4) peaks.push_back({dot, 0, standing});
    }
    // The few that stand out most, then each scored as the comb of edges seen
    // through a window half its own dot: a peak can stand out of a quiet
    // stretch of the spectrum and still hold little of the edges.
    std::sort(peaks.begin(), peaks.end(), [](const CombValue& a, const CombValue& b) { return a.z > b.z; });
    if (peaks.size() > 2) peaks.resize(2);
    for (CombValue& c : peaks) c = ownComb(s, c.dot);
    return peaks;
}

// A peak this far over the comb round it: noise alone rarely gives one in
// any band; near Decode Speed a clear one is taken without looking further.
constexpr double measurableStrength = 5;
// Near Decode Speed this much is taken without looking further.
constexpr double clearStrength = 6;
// Near Decode Speed less is enough.
constexpr double nearStrength = 4;

DotGrid gridOf(const CombValue& c, bool measured) {
    DotGrid g;
    g.dot = c.dot;
    g.origin = c.origin;
    g.strength = c.z;
    g.measured = measured;
    return g;
}

}  // namespace

std::complex<double> PingSignal::sum(double a, double b) const {
    const int64_t n = steps();
    if (n <= 0 || b <= a) return 0;
    const auto at = [&](double position) {
        const double u = std::clamp((position - static_cast<double>(from)) / step, 0.0, static_cast<double>(n));
        const auto whole = std::min(static_cast<int64_t>(u), n - 1);
        const double part = u - static_cast<double>(whole);
        const auto w = static_cast<size_t>(whole);
        return sums[w] + part * (sums[w + 1] - sums[w]);
    };
    return at(b) - at(a);
}

PingSignal mixDown(std::span<const int8_t> samples, int64_t from, int64_t to, int32_t sampleRate, double toneHz,
                   int32_t step) {
    PingSignal s;
    s.sampleRate = sampleRate;
    s.toneHz = toneHz;
    s.step = std::max(step, 1);
    const auto size = static_cast<int64_t>(samples.size());
    s.from = std::clamp<int64_t>(from, 0, size);
    const int64_t end = std::clamp<int64_t>(to, s.from, size);
    const int64_t steps = (end - s.from) / s.step;
    s.sums.assign(static_cast<size_t>(steps + 1), 0.0);
    if (sampleRate <= 0) return s;
    // The phase counts from sample 0, so stretches mixed apart agree. Each
    // step is its samples against one turn of the tone from the step's start
    // (the same for every step), then turned to where the step starts.
    const double w = twoPi * toneHz / sampleRate;
    std::vector<float> re(static_cast<size_t>(s.step)), im(static_cast<size_t>(s.step));
    for (int32_t j = 0; j < s.step; ++j) {
        re[static_cast<size_t>(j)] = static_cast<float>(std::cos(w * j));
        im[static_cast<size_t>(j)] = static_cast<float>(-std::sin(w * j));
    }
    std::complex<double> rotation = std::polar(1.0, -std::fmod(w * static_cast<double>(s.from), twoPi));
    const std::complex<double> turn = std::polar(1.0, -std::fmod(w * s.step, twoPi));
    const int8_t* x = samples.data() + s.from;
    for (int64_t n = 0; n < steps; ++n, x += s.step) {
        float a = 0, b = 0;
        for (int32_t j = 0; j < s.step; ++j) {
            a += static_cast<float>(x[j]) * re[static_cast<size_t>(j)];
            b += static_cast<float>(x[j]) * im[static_cast<size_t>(j)];
        }
        s.sums[static_cast<size_t>(n + 1)] = s.sums[static_cast<size_t>(n)] + rotation * std::complex<double>(a, b);
        rotation *= turn;
        // Rounding would slowly change the length.
        rotation *= 1.5 - 0.5 * std::norm(rotation);
    }
    return s;
}

int32_t finestPingStep(int32_t sampleRate) {
    return std::max(1, static_cast<int32_t>(dotSamples(sampleRate, fastestPingSpeed) / 3));
}

double DotGrid::edgeFrom(double at) const {
    if (dot <= 0) return at;
    return origin + std::ceil((at - origin) / dot - 1e-9) * dot;
}

DotGrid measureDotGrid(const PingSignal& s, int32_t startSpeed) {
    const int32_t rate = s.sampleRate;
    const double start = std::clamp<double>(startSpeed, slowestPingSpeed, fastestPingSpeed);
    const double startDot = dotSamples(rate, start);
    const auto strongest = [](const std::vector<CombValue>& v) {
        return std::max_element(v.begin(), v.end(), [](const CombValue& a, const CombValue& b) { return a.z < b.z; });
    };
    // Near the speed asked for first: most stations key at Decode Speed.
    const double fast = std::min<double>(start * 1.5, fastestPingSpeed);
    const double slow = std::max<double>(start / 1.5, slowestPingSpeed);
    const std::vector<CombValue> near = combPeaks(s, dotSamples(rate, fast), dotSamples(rate, slow));
    CombValue central{startDot, 0, 0};
    if (const auto best = strongest(near); best != near.end()) central = *best;
    if (central.z >= clearStrength) return gridOf(refine(s, wholeDot(s, central, startDot)), true);
    // Then the whole range, an octave at a time, each seen through a window
    // fitting its fastest dots; another speed must keep the edges clearly
    // better.
    std::vector<CombValue> peaks;
    for (double low = slowestPingSpeed; low < fastestPingSpeed; low *= 2) {
        const double high = std::min<double>(low * 2, fastestPingSpeed);
        const std::vector<CombValue> band = combPeaks(s, dotSamples(rate, high), dotSamples(rate, low));
        peaks.insert(peaks.end(), band.begin(), band.end());
    }
    if (const auto best = strongest(peaks); best != peaks.end() && best->z > 1.3 * central.z) {
        const CombValue whole = wholeDot(s, *best, startDot);
        if (whole.z >= measurableStrength) return gridOf(refine(s, whole), true);
    }
    if (central.z >= nearStrength) return gridOf(refine(s, wholeDot(s, central, startDot)), true);
    // Too weak to tell: the speed asked for, the grid placed as it fits best.
    const CombValue at = refine(s, {startDot, 0, 0});
    return gridOf({at.dot, at.origin, central.z}, false);
}

std::vector<std::complex<double>> slotSums(const PingSignal& s, const DotGrid& grid, double from, double to) {
    std::vector<std::complex<double>> y;
    if (grid.dot <= 0) return y;
    const double first = grid.edgeFrom(from);
    for (int64_t k = 0;; ++k) {
        const double t = first + static_cast<double>(k) * grid.dot;
        if (t >= to) break;
        y.push_back(s.sum(t, t + grid.dot));
    }
    return y;
}
