#pragma once

#include <cstdint>
#include <memory>
#include <span>
#include <vector>

// The spectra behind the waterfall: a buffer cut into rows of equal length
// (the row grid), each row the loudest of its frames' power spectra, bin by
// bin, so that a ping shorter than a row still shows at full strength.
// Transforms are FFTW's, single precision, planned once per sample rate.
// Plain C++ on sample spans; the window thread is the only user.

// Frequencies the rows keep: the waterfall shows at most this high (a zoom
// round a decode frequency of 5000 Hz reaches 5500 Hz).
inline constexpr double waterfallTopHz = 5600.0;
// Where a row's noise floor is measured: the band operators listen in.
inline constexpr double floorLowHz = 300.0;
inline constexpr double floorHighHz = 3000.0;

// A Hann-windowed power spectrum of frames of 8-bit samples, in dB where a
// full-scale sine gives 0 dB in its bin.
class WaterfallTransform {
public:
    explicit WaterfallTransform(int32_t sampleRate);
    ~WaterfallTransform();
    WaterfallTransform(const WaterfallTransform&) = delete;
    WaterfallTransform& operator=(const WaterfallTransform&) = delete;

    int32_t sampleRate() const { return rate_; }
    int32_t size() const { return n_; }  // samples a frame
    double binHz() const { return static_cast<double>(rate_) / n_; }
    int32_t bins() const { return bins_; }  // kept: 0 Hz up to waterfallTopHz or half the rate

    // The frame of size() samples whose first is `first`, taken round the
    // end of `samples` when `loop`, else with silence beyond its ends; its
    // dB per bin into `out` (bins() values).
    void frameDb(std::span<const int8_t> samples, int64_t first, bool loop, std::span<float> out);

private:
    struct Plan;
    int32_t rate_;
    int32_t n_;
    int32_t bins_;
    std::vector<float> window_;
    std::unique_ptr<Plan> plan_;
};

// The frame length for a sample rate: about 10 Hz a bin (a power of two).
int32_t waterfallFrameSize(int32_t sampleRate);

// Rows cut from a buffer of `length` samples for `displayRows` rows on the
// screen: rows of `samplesPerRow`, the last one possibly shorter.
struct WaterfallGrid {
    int32_t length = 0;
    int32_t samplesPerRow = 1;
    int32_t rows = 0;

    int32_t rowOf(int32_t sample) const { return samplesPerRow > 0 ? sample / samplesPerRow : 0; }
    int32_t rowStart(int32_t row) const { return row * samplesPerRow; }
    bool operator==(const WaterfallGrid&) const = default;
};
WaterfallGrid waterfallGrid(int32_t length, int32_t displayRows);

class WaterfallRows {
public:
    // A fresh grid; rows read as silence until computed. The transform is
    // planned again only when the rate changes.
    void reset(int32_t sampleRate, int32_t length, int32_t displayRows);

    // Computes `count` rows from `first` on (round the grid's end) from
    // `samples`, the buffer the grid was made for; `loop` as for frames.
    void compute(std::span<const int8_t> samples, bool loop, int32_t first, int32_t count);

    const WaterfallGrid& grid() const { return grid_; }
    double binHz() const { return transform_ ? transform_->binHz() : 1.0; }
    int32_t bins() const { return transform_ ? transform_->bins() : 0; }
    int32_t sampleRate() const { return transform_ ? transform_->sampleRate() : 0; }
    // The row's dB per bin, and its noise floor (the median within
    // floorLowHz..floorHighHz).
    std::span<const float> row(int32_t r) const;
    float floorDb(int32_t r) const { return floors_[static_cast<size_t>(r)]; }

private:
    void computeRow(std::span<const int8_t> samples, bool loop, int32_t r);

    std::unique_ptr<WaterfallTransform> transform_;
    WaterfallGrid grid_;
    std::vector<float> db_;      // rows x bins
    std::vector<float> floors_;  // a row's floor
    std::vector<float> frame_;   // scratch: one frame's dB
    std::vector<float> sorted_;  // scratch: the floor's median
};

// The silence a row reads before it is computed.
inline constexpr float silenceDb = -150.0f;
