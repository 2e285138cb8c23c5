#pragma once

#include "analysis/frame_spectrum.h"
#include "analysis/ping_search.h"

#include <cstdint>
#include <vector>

// A stretch of frames in which a tone stood out of the noise, with the
// frames' power over noise at every bin, from a few frames before it to a
// few after.
struct PingCandidate {
    int64_t firstFrame = 0;  // where the window first rose
    int64_t lastFrame = 0;   // where it last held
    int64_t rowsFrom = 0;    // frame of the first row of `ratios`
    std::vector<float> ratios;   // rows of bins() values
    std::vector<double> energy;  // per bin: the sum of ratio - 1 over firstFrame..lastFrame

    int64_t rows(int32_t bins) const { return static_cast<int64_t>(ratios.size()) / bins; }
    const float* row(int64_t frame, int32_t bins) const { return ratios.data() + (frame - rowsFrom) * bins; }
};

// When a ping opens and closes, in means of power over noise across the
// detection window of seven dots (1 is noise alone).
struct DetectorLimits {
    double open = 4.0;     // on any bin; noise alone passes it about once an hour
    double hold = 2.0;     // on the ping's bin and its neighbours
    int64_t hangover = 1;  // frames under `hold` that end a ping
    int64_t longest = 1;   // frames a ping may last
    int64_t lookback = 1;  // frames before the opening searched for the start
};

DetectorLimits detectorLimits(const SearchGeometry& g, int64_t longestFrames);

// Opens a ping where the window's mean on some bin passes `open`, reaches
// back to where it first passed `hold`, and closes it after `hangover`
// frames under `hold`. Frames are evaluated as soon as the window after them
// is in, and only with a noise estimate, so the result does not depend on
// how the stream was cut into pieces.
class PingDetector {
public:
    PingDetector(const SearchGeometry& g, const DetectorLimits& limits);

    // One frame's powers; pings that ended are appended to `ended`.
    void add(const float* powers, const NoiseFloor& noise, std::vector<PingCandidate>& ended);
    // The stream has ended: the frames still waiting, then any open ping.
    void finish(const NoiseFloor& noise, std::vector<PingCandidate>& ended);

private:
    void catchUp(const NoiseFloor& noise, std::vector<PingCandidate>& ended, bool all);
    void evaluate(int64_t t, const NoiseFloor& noise, std::vector<PingCandidate>& ended);
    void open(int64_t t, int32_t bin, const NoiseFloor& noise);
    void addRow(int64_t t, const NoiseFloor& noise);
    void close(std::vector<PingCandidate>& ended);
    // Mean power over noise of the window round frame t at a bin.
    double windowMean(int64_t t, int32_t bin, const NoiseFloor& noise) const;
    // The largest window mean within two bins of `bin`.
    double nearMean(int64_t t, int32_t bin, const NoiseFloor& noise) const;
    const float* frame(int64_t t) const { return frames_.data() + (t - base_) * bins_; }
    void trim();

    int32_t bins_;
    int32_t half_;
    DetectorLimits limits_;
    std::vector<float> frames_;   // powers of the frames from base_ on
    std::vector<double> sums_;    // per bin, the sum of all frames before each frame from base_ on
    int64_t base_ = 0;
    int64_t count_ = 0;  // frames added
    int64_t next_ = 0;   // next frame to evaluate
    bool open_ = false;
    PingCandidate current_;
    int32_t bin_ = 0;
    int64_t lastAbove_ = 0;
    std::vector<double> pendingEnergy_;  // of the frames since lastAbove_
    int64_t lastEnd_ = -1;
};
