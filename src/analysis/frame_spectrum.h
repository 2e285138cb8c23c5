#pragma once

#include "analysis/ping_search.h"

#include <complex>
#include <cstdint>
#include <span>
#include <vector>

// The power at every search bin of each dot-long frame of the baseband.
// Fed in pieces of any size, it gives the frames of the whole stream.
class FrameSpectrum {
public:
    explicit FrameSpectrum(const SearchGeometry& g);

    // Appends, for every frame that `baseband` completes, bins() powers.
    void push(std::span<const std::complex<float>> baseband, std::vector<float>& powers);

    int32_t bins() const { return bins_; }

private:
    int32_t bins_;
    int32_t length_;
    int32_t hop_;
    // Per bin, the frame's samples times e^(-j 2 pi f m / rate).
    std::vector<std::complex<float>> kernel_;
    std::vector<std::complex<float>> pending_;  // from the next frame's start on
};

// The noise power of each bin: a low quantile of its frames over the last
// seconds, scaled to the mean an exponentially distributed power (a bin of
// Gaussian noise) would have. A low quantile stays put while pings come and
// go. The frames are counted in a histogram of eighth octaves per bin, so a
// frame costs the same however long the memory. The first estimate, made
// before any ping can be told from the noise, is made again without the
// frames that stand far above it (the keyed tone of a ping in them).
class NoiseFloor {
public:
    NoiseFloor(const SearchGeometry& g, int32_t bins);

    // The powers of frame `frame`.
    void add(const float* powers, int64_t frame);
    // Takes back the frames first..last that were added (the frames of a ping
    // found in them) and estimates anew. True when any was taken back.
    bool forget(int64_t first, int64_t last);
    // Estimate from what is there, however little (the stream has ended).
    void settle();
    // The noise changed: forget all and learn it anew from the frames to come.
    void restart();

    bool ready() const { return ready_; }
    const std::vector<float>& level() const { return level_; }
    // Each bin's level, but the band's median where it stands over a quarter
    // above that: a station's keying fills its bins' quieter frames, and a
    // ping beside it is measured against the noise, not against the station.
    const std::vector<float>& clearLevel() const { return clear_; }
    // Most bins hold far less than rounding to 8 bits leaves: the input was
    // digital silence (a receiver switched off, a sound card not yet fed).
    bool silent() const { return silent_; }

private:
    void estimate();
    // Frames enough for a quantile: with fewer (the frames of a long ping
    // taken back, few since) the last estimate stands.
    bool enough() const { return held_ >= training_ / 4; }
    void firstEstimate();
    // Takes a kept frame out of the histogram.
    void drop(size_t slot);

    int32_t bins_;
    int64_t stride_;       // frames apart that are kept: about independent
    int64_t keep_;         // kept frames per bin: the last seconds
    int64_t training_;     // kept frames before the first estimate
    int64_t updateEvery_;  // frames between estimates
    int64_t frames_ = 0;
    int64_t kept_ = 0;
    int64_t held_ = 0;              // kept frames in the ring, less those taken back
    std::vector<int64_t> slotFrame_;  // the frame in each slot of the ring, -1 for none
    std::vector<uint16_t> ring_;    // keep_ rows of bins_ bucket numbers
    std::vector<uint32_t> counts_;  // per bin, frames in each bucket
    std::vector<float> level_;
    std::vector<float> clear_;
    std::vector<float> sorted_;
    bool ready_ = false;
    bool silent_ = false;
    float floor_;  // below the noise of 8-bit samples; keeps digital silence finite
};
