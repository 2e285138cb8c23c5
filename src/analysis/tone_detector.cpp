#include "analysis/tone_detector.h"

#include <algorithm>
#include <cmath>

ToneDetector makeToneDetector(int32_t sampleRate, int32_t width, int32_t frequency) {
    ToneDetector d;
    // Rates below 8000 are never offered; keep the division defined anyway.
    d.divisor = std::max(sampleRate / 8000, 1);
    if (width <= 0 || sampleRate <= 0) return d;
    d.N = static_cast<double>(sampleRate) / width;
    d.k = d.N * frequency / sampleRate;
    d.coefficient = 2 * std::cos(6.2831854 * d.k / d.N);
    d.rounds = static_cast<int32_t>(std::ceil(d.N));
    return d;
}

int64_t powerFromState(const ToneDetector& d, int64_t s1, int64_t s2) {
    s1 /= d.divisor;
    s2 /= d.divisor;
    const __int128 sum = static_cast<__int128>(s2) * s2 + static_cast<__int128>(s1) * s1;
    const __int128 cross = static_cast<__int128>(s2) * s1;
    return static_cast<int64_t>(static_cast<double>(sum) - static_cast<double>(cross) * d.coefficient);
}

int64_t tonePower(const ToneDetector& d, std::span<const int8_t> samples, int64_t index) {
    const int64_t size = static_cast<int64_t>(samples.size());
    int64_t s1 = 0, s2 = 0;
    for (int64_t j = 0; j < d.rounds; ++j) {
        const int64_t at = index + j;
        const int32_t x = at < size ? samples[static_cast<size_t>(at)] : 0;
        const int64_t s0 = static_cast<int64_t>(d.coefficient * static_cast<double>(s1) -
                                                static_cast<double>(s2) - static_cast<double>(x));
        s2 = s1;
        s1 = s0;
    }
    return powerFromState(d, s1, s2);
}

namespace {

// Independent positions side by side: the same operations in the same order
// as tonePower for each, but without one long chain of dependent steps.
constexpr int lanes = 8;

void powersInside(const ToneDetector& d, std::span<const int8_t> all, int64_t first, int64_t count,
                  int64_t* out) {
    const int8_t* samples = all.data();
    const double c = d.coefficient;
    int64_t p = 0;
    for (; p + lanes <= count; p += lanes) {
        const int8_t* base = samples + first + p;
        int64_t s1[lanes] = {}, s2[lanes] = {};
        for (int32_t j = 0; j < d.rounds; ++j) {
            const int8_t* x = base + j;
            for (int l = 0; l < lanes; ++l) {
                const int64_t s0 = static_cast<int64_t>(
                    c * static_cast<double>(s1[l]) - static_cast<double>(s2[l]) - static_cast<double>(x[l]));
                s2[l] = s1[l];
                s1[l] = s0;
            }
        }
        for (int l = 0; l < lanes; ++l) out[p + l] = powerFromState(d, s1[l], s2[l]);
    }
    for (; p < count; ++p) out[p] = tonePower(d, all, first + p);
}

}  // namespace

void tonePowers(const ToneDetector& d, std::span<const int8_t> samples, int64_t first, int64_t count,
                int64_t* out) {
    const int64_t size = static_cast<int64_t>(samples.size());
    // Positions whose window ends inside the samples need no bounds checks.
    const int64_t inside = std::clamp<int64_t>(size - d.rounds - first + 1, 0, count);
    if (inside > 0) powersInside(d, samples, first, inside, out);
    for (int64_t p = inside; p < count; ++p) out[p] = tonePower(d, samples, first + p);
}
