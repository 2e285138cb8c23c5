#include "analysis/band_decimator.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <numbers>

namespace {

constexpr double twoPi = 2 * std::numbers::pi;

using Lanes = float __attribute__((vector_size(32)));
constexpr int32_t laneCount = 8;

// The two dot products of one output over taps padded to whole lanes: each
// lane sums on its own, so no sum is reordered.
__attribute__((always_inline)) inline std::complex<float> filteredLanes(const float* x, const float* re,
                                                                        const float* im, int32_t n) {
    Lanes a = {}, b = {};
    for (int32_t k = 0; k < n; k += laneCount) {
        Lanes v, r, i;
        std::memcpy(&v, x + k, sizeof v);
        std::memcpy(&r, re + k, sizeof r);
        std::memcpy(&i, im + k, sizeof i);
        a += v * r;
        b += v * i;
    }
    float sa = 0, sb = 0;
    for (int l = 0; l < laneCount; ++l) {
        sa += a[l];
        sb += b[l];
    }
    return {sa, sb};
}

std::complex<float> filteredPlain(const float* x, const float* re, const float* im, int32_t n) {
    return filteredLanes(x, re, im, n);
}

#if defined(__x86_64__)
// Chosen at run time, as the tone detector chooses: a resolver that runs
// before the program starts (target_clones) trips up ThreadSanitizer.
__attribute__((target("avx2"))) std::complex<float> filteredAvx2(const float* x, const float* re,
                                                                 const float* im, int32_t n) {
    return filteredLanes(x, re, im, n);
}
#endif

std::complex<float> filtered(const float* x, const float* re, const float* im, int32_t n) {
#if defined(__x86_64__)
    static const bool avx2 = __builtin_cpu_supports("avx2");
    if (avx2) return filteredAvx2(x, re, im, n);
#endif
    return filteredPlain(x, re, im, n);
}

}  // namespace

BandDecimator::BandDecimator(const SearchGeometry& g, int32_t sampleRate, double centreHz)
    : factor_(g.decimation), taps_(g.taps) {
    const double w = twoPi * centreHz / sampleRate;
    // Cut-off half way between the pass band and its first alias.
    const double cutoff = g.basebandRate / 2 / sampleRate;
    std::vector<double> h(static_cast<size_t>(taps_));
    double sum = 0;
    const double middle = (taps_ - 1) / 2.0;
    for (int32_t k = 0; k < taps_; ++k) {
        const double t = k - middle;
        const double sinc = t == 0 ? 2 * cutoff : std::sin(twoPi * cutoff * t) / (std::numbers::pi * t);
        const double hann = 0.5 - 0.5 * std::cos(twoPi * (k + 1) / (taps_ + 1));
        h[static_cast<size_t>(k)] = sinc * hann;
        sum += h[static_cast<size_t>(k)];
    }
    for (int32_t k = 0; k < taps_; ++k) {
        const double v = h[static_cast<size_t>(k)] / sum;  // gain 1 at the centre
        re_.push_back(static_cast<float>(v * std::cos(w * k)));
        im_.push_back(static_cast<float>(-v * std::sin(w * k)));
    }
    // Zeros after the last tap fill the last lane.
    padded_ = (taps_ + laneCount - 1) / laneCount * laneCount;
    re_.resize(static_cast<size_t>(padded_), 0.0f);
    im_.resize(static_cast<size_t>(padded_), 0.0f);
    const double turn = std::fmod(w * factor_, twoPi);
    step_ = {std::cos(turn), -std::sin(turn)};
}

void BandDecimator::push(std::span<const int8_t> input, std::vector<std::complex<float>>& out) {
    const size_t old = pending_.size();
    pending_.resize(old + input.size());
    std::copy(input.begin(), input.end(), pending_.begin() + static_cast<std::ptrdiff_t>(old));
    const int64_t available = consumed();
    for (;; ++made_) {
        const int64_t first = made_ * factor_;
        if (first + padded_ > available) break;
        const std::complex<float> y =
            filtered(pending_.data() + (first - pendingBase_), re_.data(), im_.data(), padded_);
        // z[m] = e^(-j w m D) sum h[k] e^(-j w k) x[mD + k]: the band at 0 Hz.
        out.push_back(y * std::complex<float>(rotation_));
        rotation_ *= step_;
        // Rounding would slowly change the length; the angle drifts far less.
        if (made_ % 1024 == 0) rotation_ /= std::abs(rotation_);
    }
    // Keep what the next output starts at.
    const int64_t keepFrom = made_ * factor_;
    if (keepFrom > pendingBase_) {
        const auto drop = static_cast<size_t>(std::min<int64_t>(keepFrom - pendingBase_, pending_.size()));
        pending_.erase(pending_.begin(), pending_.begin() + static_cast<std::ptrdiff_t>(drop));
        pendingBase_ += static_cast<int64_t>(drop);
    }
}
