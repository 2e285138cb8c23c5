#include "analysis/frame_spectrum.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <numbers>

FrameSpectrum::FrameSpectrum(const SearchGeometry& g)
    : bins_(g.bins()), length_(g.frameLength), hop_(g.hop) {
    kernel_.resize(static_cast<size_t>(bins_) * static_cast<size_t>(length_));
    for (int32_t j = 0; j < bins_; ++j) {
        const double w = 2 * std::numbers::pi * g.binHz(j) / g.basebandRate;
        for (int32_t m = 0; m < length_; ++m) {
            kernel_[static_cast<size_t>(j * length_ + m)] =
                std::complex<float>(static_cast<float>(std::cos(w * m)), static_cast<float>(-std::sin(w * m)));
        }
    }
}

void FrameSpectrum::push(std::span<const std::complex<float>> baseband, std::vector<float>& powers) {
    pending_.insert(pending_.end(), baseband.begin(), baseband.end());
    size_t start = 0;
    for (; start + static_cast<size_t>(length_) <= pending_.size(); start += static_cast<size_t>(hop_)) {
        const std::complex<float>* z = pending_.data() + start;
        for (int32_t j = 0; j < bins_; ++j) {
            const std::complex<float>* c = kernel_.data() + static_cast<size_t>(j * length_);
            float re = 0, im = 0;
            for (int32_t m = 0; m < length_; ++m) {
                re += z[m].real() * c[m].real() - z[m].imag() * c[m].imag();
                im += z[m].real() * c[m].imag() + z[m].imag() * c[m].real();
            }
            powers.push_back(re * re + im * im);
        }
    }
    pending_.erase(pending_.begin(), pending_.begin() + static_cast<std::ptrdiff_t>(start));
}

namespace {

// Of an exponential distribution of mean 1, 30 % lie below -ln(0.7).
constexpr double quantile = 0.3;
const double quantileOfMean = -std::log(1 - quantile);
// Noise alone passes six times its mean in one frame of 400 per bin.
constexpr float farAbove = 6;
// A bin's level this far over the band's median is a station's, not the noise.
constexpr float stationRaise = 1.25f;
// A median bin under this many times the floor (a tenth of what rounding to
// 8 bits leaves) heard nothing at all.
constexpr float silenceShare = 10;

// Buckets of an eighth of an octave: a float's exponent and the top three
// bits of its mantissa, from 2^-20 to 2^44.
constexpr uint32_t lowestBits = (127u - 20u) << 23;
constexpr uint32_t highestBits = (127u + 44u) << 23;
constexpr int bucketShift = 20;
constexpr int buckets = static_cast<int>((highestBits - lowestBits) >> bucketShift);

uint16_t bucketOf(float power) {
    const uint32_t bits = std::clamp(std::bit_cast<uint32_t>(std::max(power, 0.0f)), lowestBits, highestBits - 1);
    return static_cast<uint16_t>((bits - lowestBits) >> bucketShift);
}

float bucketEdge(int bucket) {
    return std::bit_cast<float>(lowestBits + (static_cast<uint32_t>(bucket) << bucketShift));
}

}  // namespace

NoiseFloor::NoiseFloor(const SearchGeometry& g, int32_t bins) : bins_(bins) {
    stride_ = std::max<int64_t>(1, g.frameLength / g.hop);
    // Seconds, but never so few frames that a quantile of them is guesswork:
    // at slow speeds a frame is long.
    keep_ = std::max<int64_t>(512, g.framesIn(10.0) / stride_);
    training_ = std::max<int64_t>(64, g.framesIn(1.0) / stride_);
    updateEvery_ = g.framesIn(0.5);
    ring_.resize(static_cast<size_t>(keep_ * bins_));
    slotFrame_.assign(static_cast<size_t>(keep_), -1);
    counts_.assign(static_cast<size_t>(buckets) * static_cast<size_t>(bins_), 0);
    level_.assign(static_cast<size_t>(bins_), 0.0f);
    clear_ = level_;
    // Rounding to 8 bits leaves noise of 1/12 per input sample, 1/12 per
    // `decimation` in the kept band and frameLength times that in a frame.
    floor_ = static_cast<float>(g.frameLength / (12.0 * g.decimation) / 100);
}

void NoiseFloor::add(const float* powers, int64_t frame) {
    if (frames_++ % stride_ == 0) {
        const auto slot = static_cast<size_t>(kept_ % keep_);
        uint16_t* row = ring_.data() + slot * static_cast<size_t>(bins_);
        const bool replaces = slotFrame_[slot] >= 0;
        for (int32_t j = 0; j < bins_; ++j) {
            uint32_t* count = counts_.data() + static_cast<size_t>(j) * buckets;
            if (replaces) --count[row[j]];
            row[j] = bucketOf(powers[j]);
            ++count[row[j]];
        }
        held_ += replaces ? 0 : 1;
        slotFrame_[slot] = frame;
        ++kept_;
    }
    if (ready_ && frames_ % updateEvery_ == 0 && enough()) estimate();
    if (!ready_ && kept_ >= training_) firstEstimate();
}

void NoiseFloor::firstEstimate() {
    estimate();
    bool any = false;
    for (size_t slot = 0; slot < slotFrame_.size(); ++slot) {
        if (slotFrame_[slot] < 0) continue;
        const uint16_t* row = ring_.data() + slot * static_cast<size_t>(bins_);
        for (int32_t j = 0; j < bins_; ++j) {
            if (bucketEdge(row[j]) < farAbove * level_[static_cast<size_t>(j)]) continue;
            drop(slot);
            any = true;
            break;
        }
    }
    if (any && enough()) estimate();
}

void NoiseFloor::drop(size_t slot) {
    const uint16_t* row = ring_.data() + slot * static_cast<size_t>(bins_);
    for (int32_t j = 0; j < bins_; ++j) --counts_[static_cast<size_t>(j) * buckets + row[j]];
    slotFrame_[slot] = -1;
    --held_;
}

bool NoiseFloor::forget(int64_t first, int64_t last) {
    bool any = false;
    for (size_t slot = 0; slot < slotFrame_.size(); ++slot) {
        if (slotFrame_[slot] < first || slotFrame_[slot] > last) continue;
        drop(slot);
        any = true;
    }
    if (any && ready_ && enough()) estimate();
    return any;
}

void NoiseFloor::settle() {
    if (!ready_ && held_ > 0) firstEstimate();
}

void NoiseFloor::restart() {
    std::fill(counts_.begin(), counts_.end(), 0u);
    std::fill(slotFrame_.begin(), slotFrame_.end(), -1);
    kept_ = 0;
    held_ = 0;
    ready_ = false;
}

void NoiseFloor::estimate() {
    const double n = static_cast<double>(held_);
    const double rank = quantile * n;
    for (int32_t j = 0; j < bins_; ++j) {
        const uint32_t* count = counts_.data() + static_cast<size_t>(j) * buckets;
        double below = 0;
        int b = 0;
        while (b < buckets - 1 && below + count[b] < rank) below += count[b++];
        // Spread evenly within the bucket.
        const double within = count[b] ? (rank - below) / count[b] : 0;
        const double value = bucketEdge(b) + within * (bucketEdge(b + 1) - bucketEdge(b));
        level_[static_cast<size_t>(j)] = std::max(floor_, static_cast<float>(value / quantileOfMean));
    }
    sorted_ = level_;
    const auto middle = sorted_.begin() + static_cast<std::ptrdiff_t>(sorted_.size() / 2);
    std::nth_element(sorted_.begin(), middle, sorted_.end());
    silent_ = *middle < silenceShare * floor_;
    clear_.resize(level_.size());
    for (size_t j = 0; j < level_.size(); ++j) clear_[j] = level_[j] > stationRaise * *middle ? *middle : level_[j];
    ready_ = true;
}
