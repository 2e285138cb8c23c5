#pragma once

#include <cstdint>
#include <span>

// Goertzel detector for one tone: the power at a sample position over the
// ceil(N) samples that follow it.
struct ToneDetector {
    int32_t divisor = 1;     // SampleRate / 8000
    double N = 0;            // block length, SampleRate / width
    double k = 0;            // bin
    double coefficient = 0;  // 2 cos(2 pi k / N), 2 pi as 6.2831854
    int32_t rounds = 0;      // ceil(N): samples read per position
};

ToneDetector makeToneDetector(int32_t sampleRate, int32_t width, int32_t frequency);

// Samples past the end of `samples` read as 0. Computed in 64 bits, so a
// strong signal at a high rate does not wrap round.
int64_t tonePower(const ToneDetector& d, std::span<const int8_t> samples, int64_t index);

// The power at `count` positions from `first`, into `out`. Gives exactly the
// values of tonePower, several positions at a time.
void tonePowers(const ToneDetector& d, std::span<const int8_t> samples, int64_t first, int64_t count,
                int64_t* out);

// The final step of the detector from its two state values.
int64_t powerFromState(const ToneDetector& d, int64_t s1, int64_t s2);
