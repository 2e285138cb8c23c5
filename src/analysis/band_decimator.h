#pragma once

#include "analysis/ping_search.h"

#include <complex>
#include <cstdint>
#include <span>
#include <vector>

// Shifts the band round a frequency down to 0 Hz and keeps +-passHz of it,
// one complex sample per `decimation` input samples. Fed in pieces of any
// size, it gives exactly the samples it would give for the whole stream.
class BandDecimator {
public:
    BandDecimator(const SearchGeometry& g, int32_t sampleRate, double centreHz);

    // Appends the baseband samples that `input` completes to `out`.
    void push(std::span<const int8_t> input, std::vector<std::complex<float>>& out);

    // Input samples taken so far.
    int64_t consumed() const { return pendingBase_ + static_cast<int64_t>(pending_.size()); }

private:
    int32_t factor_;
    int32_t taps_;
    int32_t padded_;  // taps_ rounded up to whole lanes
    // The low-pass taps with the shift folded in: h[k] e^(-j w k).
    std::vector<float> re_, im_;
    std::vector<float> pending_;  // input from pendingBase_ on
    int64_t pendingBase_ = 0;
    int64_t made_ = 0;     // baseband samples given
    // e^(-j w m D) for the next baseband sample m, stepped by e^(-j w D).
    std::complex<double> rotation_{1, 0};
    std::complex<double> step_{1, 0};
};
