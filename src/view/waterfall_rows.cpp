/*
 * Computes the waterfall's spectra. WaterfallTransform Hann-windows a frame of 8-bit samples, runs
 * an FFTW real transform and turns the result into dB per bin. WaterfallRows cuts a buffer into a
 * grid of rows. For each row it keeps the bin-wise maximum over the row's frames, and takes the
 * median of that spectrum between floorLowHz and floorHighHz as the row's noise floor. reset must
 * precede compute: it sets every row to silenceDb and replaces the transform only on a new sample
 * rate. The scratch vectors frame_ and sorted_ are reused for each row.
 */
#include "view/waterfall_rows.h"

#include <fftw3.h>

#include <algorithm>
#include <bit>
#include <cmath>
#include <numbers>

// The input and output arrays are bound into the plan, so frameDb only fills in and executes the
// plan. The destructor frees them after destroying the plan.
struct WaterfallTransform::Plan {
    float* in = nullptr;
    fftwf_complex* out = nullptr;
    fftwf_plan plan = nullptr;

    explicit Plan(int32_t n) {
        in = fftwf_alloc_real(static_cast<size_t>(n));
        out = fftwf_alloc_complex(static_cast<size_t>(n / 2 + 1));
        plan = fftwf_plan_dft_r2c_1d(n, in, out, FFTW_ESTIMATE);
    }
    ~Plan() {
        fftwf_destroy_plan(plan);
        fftwf_free(out);
        fftwf_free(in);
    }
};

int32_t waterfallFrameSize(int32_t sampleRate) {
    // A tenth of the rate rounded up to a power of two, at least 64: 8000 Hz gives 800, so 1024
    // samples and 7.8 Hz bins.
    const auto wanted = static_cast<uint32_t>(std::max(sampleRate / 10, 64));
    return static_cast<int32_t>(std::bit_ceil(wanted));
}

WaterfallTransform::WaterfallTransform(int32_t sampleRate)
    : rate_(std::max(sampleRate, 1)), n_(waterfallFrameSize(rate_)) {
    // At 44100 Hz, n = 8192 and a bin is about 5.38 Hz: floor(5600 / 5.38) + 1 = 1041, so bins_ =
    // min(4097, 1042) = 1042. At 8000 Hz, half the rate limits it to 513.
    const int32_t top = static_cast<int32_t>(std::floor(waterfallTopHz / binHz())) + 1;
    bins_ = std::min(n_ / 2 + 1, top + 1);
    window_.resize(static_cast<size_t>(n_));
    for (int32_t i = 0; i < n_; ++i)
        window_[static_cast<size_t>(i)] =
            static_cast<float>(0.5 - 0.5 * std::cos(2 * std::numbers::pi * (i + 0.5) / n_));
    plan_ = std::make_unique<Plan>(n_);
}

WaterfallTransform::~WaterfallTransform() = default;

void WaterfallTransform::frameDb(std::span<const int8_t> samples, int64_t first, bool loop, std::span<float> out) {
    const auto length = static_cast<int64_t>(samples.size());
    float* in = plan_->in;
    for (int32_t i = 0; i < n_; ++i) {
        int64_t at = first + i;
        float v = 0;
        if (length > 0) {
            if (loop) {
                at %= length;
                // C++ % keeps the sign of a negative position, so adding length wraps a frame that
                // starts before sample 0 onto the buffer's end.
                if (at < 0) at += length;
                v = samples[static_cast<size_t>(at)];
            } else if (at >= 0 && at < length) {
                v = samples[static_cast<size_t>(at)];
            }
        }
        in[i] = v * window_[static_cast<size_t>(i)];
    }
    fftwf_execute(plan_->plan);
    // A full-scale sine (amplitude 128) gives 128 x n / 4 in its bin through
    // the window's coherent gain of one half.
    const double reference = 128.0 * n_ / 4.0;
    // Subtracting the reference's level puts a full-scale sine at 0 dB.
    const auto offset = static_cast<float>(-20.0 * std::log10(reference));
    const fftwf_complex* x = plan_->out;
    for (int32_t k = 0; k < bins_ && k < static_cast<int32_t>(out.size()); ++k) {
        const float power = x[k][0] * x[k][0] + x[k][1] * x[k][1];
        // Power this small would give a huge negative log, so it reads as silenceDb instead.
        out[static_cast<size_t>(k)] = power > 1e-12f ? 10.0f * std::log10(power) + offset : silenceDb;
    }
}

WaterfallGrid waterfallGrid(int32_t length, int32_t displayRows) {
    WaterfallGrid g;
    g.length = std::max(length, 0);
    const int32_t rows = std::max(displayRows, 1);
    // samplesPerRow rounds up and rows is counted again from it, so there may be fewer rows than
    // displayRows: 1000 samples for 300 rows give 4 samples a row and 250 rows.
    g.samplesPerRow = std::max<int32_t>(1, static_cast<int32_t>((int64_t{g.length} + rows - 1) / rows));
    g.rows = g.length == 0 ? 0 : static_cast<int32_t>((int64_t{g.length} + g.samplesPerRow - 1) / g.samplesPerRow);
    return g;
}

void WaterfallRows::reset(int32_t sampleRate, int32_t length, int32_t displayRows) {
    if (!transform_ || transform_->sampleRate() != sampleRate)
        transform_ = std::make_unique<WaterfallTransform>(sampleRate);
    grid_ = waterfallGrid(length, displayRows);
    const size_t bins = static_cast<size_t>(transform_->bins());
    db_.assign(static_cast<size_t>(grid_.rows) * bins, silenceDb);
    floors_.assign(static_cast<size_t>(grid_.rows), silenceDb);
    frame_.assign(bins, silenceDb);
}

std::span<const float> WaterfallRows::row(int32_t r) const {
    const size_t bins = static_cast<size_t>(this->bins());
    return {db_.data() + static_cast<size_t>(r) * bins, bins};
}

void WaterfallRows::compute(std::span<const int8_t> samples, bool loop, int32_t first, int32_t count) {
    if (grid_.rows == 0 || !transform_) return;
    count = std::min(count, grid_.rows);
    // The double modulo maps a negative first into the grid (first -3 of 250 rows is row 247).
    // count is capped at the grid's rows so no row is computed twice.
    for (int32_t i = 0; i < count; ++i) computeRow(samples, loop, ((first + i) % grid_.rows + grid_.rows) % grid_.rows);
}

// Frames centred in the row, half a frame apart or closer in short rows; the
// loudest value of each bin stands for the row.
void WaterfallRows::computeRow(std::span<const int8_t> samples, bool loop, int32_t r) {
    const int32_t n = transform_->size();
    const size_t bins = static_cast<size_t>(transform_->bins());
    const int32_t start = grid_.rowStart(r);
    const int32_t end = std::min(start + grid_.samplesPerRow, grid_.length);
    // Half a frame, or the whole row when it is shorter, at least 1. For n 1024 and a 300-sample
    // row, the hop is 300 and one frame is centred at start + 150.
    const int32_t hop = std::max(1, std::min(n / 2, end - start));
    float* out = db_.data() + static_cast<size_t>(r) * bins;
    std::fill(out, out + bins, silenceDb);
    for (int64_t centre = start + hop / 2; centre < end; centre += hop) {
        // A frame reaches beyond its row's ends and reads the neighbouring samples, or wraps or
        // reads silence at the buffer's ends, as `loop` says.
        transform_->frameDb(samples, centre - n / 2, loop, frame_);
        for (size_t k = 0; k < bins; ++k) out[k] = std::max(out[k], frame_[k]);
    }
    const double hz = transform_->binHz();
    const auto low = static_cast<size_t>(std::ceil(floorLowHz / hz));
    const size_t high = std::min(bins, static_cast<size_t>(floorHighHz / hz) + 1);
    // Happens when the kept bins end below floorLowHz, as at very low sample rates.
    if (low >= high) {
        floors_[static_cast<size_t>(r)] = silenceDb;
        return;
    }
    sorted_.assign(out + low, out + high);
    const auto middle = sorted_.begin() + static_cast<std::ptrdiff_t>(sorted_.size() / 2);
    // For an even count this takes the upper of the two middle values.
    std::nth_element(sorted_.begin(), middle, sorted_.end());
    floors_[static_cast<size_t>(r)] = *middle;
}
