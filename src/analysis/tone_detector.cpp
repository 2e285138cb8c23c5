/*
 * Computes Goertzel tone power at sample positions, one at a time or many together.
 * makeToneDetector derives the block length, coefficient and number of samples read from the rate,
 * width and frequency. tonePower runs the recurrence with samples past the end read as 0.
 * tonePowers splits a run of positions in two: those whose window lies wholly inside the samples
 * go through AVX2 when the processor has it, or eight lanes at a time, and the rest go through
 * tonePower. Every path ends in powerFromState, and the batched paths repeat tonePower's steps in
 * the same order, so their results match exactly.
 */
#include "analysis/tone_detector.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#if defined(__x86_64__)
#include <immintrin.h>
#endif

ToneDetector makeToneDetector(int32_t sampleRate, int32_t width, int32_t frequency) {
    ToneDetector d;
    // Rates below 8000 are never offered; keep the division defined anyway.
    d.divisor = std::max(sampleRate / 8000, 1);
    // A zero width or rate leaves rounds at 0, so tonePower reads no samples and gives 0.
    if (width <= 0 || sampleRate <= 0) return d;
    // Rate 48000, width 500 and frequency 700 give N 96, k 1.4 and 96 rounds; the divisor is 6.
    d.N = static_cast<double>(sampleRate) / width;
    d.k = d.N * frequency / sampleRate;
    d.coefficient = 2 * std::cos(6.2831854 * d.k / d.N);
    d.rounds = static_cast<int32_t>(std::ceil(d.N));
    return d;
}

int64_t powerFromState(const ToneDetector& d, int64_t s1, int64_t s2) {
    // The state is scaled down by the rate's divisor before it is squared.
    s1 /= d.divisor;
    s2 /= d.divisor;
    constexpr int64_t small = int64_t{1} << 31;
    // While both values are below 2^31 in size, their squares and product fit in 64 bits. Larger
    // values take the 128-bit branch, which computes the same sum and cross term.
    if (s1 > -small && s1 < small && s2 > -small && s2 < small) {
        return static_cast<int64_t>(static_cast<double>(s2 * s2 + s1 * s1) -
                                    static_cast<double>(s2 * s1) * d.coefficient);
    }
    const __int128 sum = static_cast<__int128>(s2) * s2 + static_cast<__int128>(s1) * s1;
    const __int128 cross = static_cast<__int128>(s2) * s1;
    return static_cast<int64_t>(static_cast<double>(sum) - static_cast<double>(cross) * d.coefficient);
}

int64_t tonePower(const ToneDetector& d, std::span<const int8_t> samples, int64_t index) {
    const int64_t size = static_cast<int64_t>(samples.size());
    int64_t s1 = 0, s2 = 0;
    for (int64_t j = 0; j < d.rounds; ++j) {
        const int64_t at = index + j;
        // Reading past the end as zero lets a window that starts near the end still give a value.
        const int32_t x = at < size ? samples[static_cast<size_t>(at)] : 0;
        // Truncation to an integer at every step is part of the result; the batched paths truncate
        // the same way to match it.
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
    // Neighbouring positions see the same samples shifted by one, so each round reads x[0..7] from
    // one pointer. The eight lanes keep separate states that do not depend on each other.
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
    // Positions left over after the last full group of eight go one at a time.
    for (; p < count; ++p) out[p] = tonePower(d, all, first + p);
}

#if defined(__x86_64__)
// The state values are whole numbers far below 2^53, so doubles hold them
// exactly and truncating in double gives what the integer conversion gives.
constexpr int vectors = 8;  // of four positions each
constexpr int64_t group = 4 * vectors;

__attribute__((target("avx2"))) int64_t powersAvx2(const ToneDetector& d, const int8_t* samples,
                                                   int64_t first, int64_t count, int64_t* out) {
    const __m256d c = _mm256_set1_pd(d.coefficient);
    int64_t p = 0;
    // Each group covers 32 positions as eight vectors of four. The positions left over are
    // reported through the returned p for the caller to finish.
    for (; p + group <= count; p += group) {
        const int8_t* base = samples + first + p;
        __m256d s1[vectors], s2[vectors];
        for (int v = 0; v < vectors; ++v) s1[v] = s2[v] = _mm256_setzero_pd();
        for (int32_t j = 0; j < d.rounds; ++j) {
            for (int v = 0; v < vectors; ++v) {
                int32_t four;
                // Four neighbouring int8 samples are read as one 32-bit word, widened to four
                // int32 values and then to four doubles.
                std::memcpy(&four, base + j + 4 * v, 4);
                const __m256d x = _mm256_cvtepi32_pd(_mm_cvtepi8_epi32(_mm_cvtsi32_si128(four)));
                const __m256d t = _mm256_sub_pd(_mm256_sub_pd(_mm256_mul_pd(c, s1[v]), s2[v]), x);
                s2[v] = s1[v];
                // Rounding toward zero matches the integer cast in tonePower.
                s1[v] = _mm256_round_pd(t, _MM_FROUND_TO_ZERO | _MM_FROUND_NO_EXC);
            }
        }
        for (int v = 0; v < vectors; ++v) {
            double a[4], b[4];
            _mm256_storeu_pd(a, s1[v]);
            _mm256_storeu_pd(b, s2[v]);
            for (int l = 0; l < 4; ++l) {
                out[p + 4 * v + l] =
                    powerFromState(d, static_cast<int64_t>(a[l]), static_cast<int64_t>(b[l]));
            }
        }
    }
    return p;
}

bool hasAvx2() {
    // The processor is asked once; the answer is kept for every later call.
    static const bool yes = __builtin_cpu_supports("avx2");
    return yes;
}
#endif

}  // namespace

void tonePowers(const ToneDetector& d, std::span<const int8_t> samples, int64_t first, int64_t count,
                int64_t* out) {
    const int64_t size = static_cast<int64_t>(samples.size());
    // Positions whose window ends inside the samples need no bounds checks.
    const int64_t inside = std::clamp<int64_t>(size - d.rounds - first + 1, 0, count);
    int64_t done = 0;
#if defined(__x86_64__)
    // The AVX2 path takes whole groups of 32 and returns how many positions it did. The lane path
    // takes what remains inside, and tonePower takes the positions whose windows run past the end.
    if (inside > 0 && hasAvx2()) done = powersAvx2(d, samples.data(), first, inside, out);
#endif
    if (inside > done) powersInside(d, samples, first + done, inside - done, out + done);
    for (int64_t p = inside; p < count; ++p) out[p] = tonePower(d, samples, first + p);
}
