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
    // Per bin: the sum of power less noise over firstFrame..lastFrame. Not
    // divided by the noise: each bin's noise is measured only to a few
    // percent, which would bend the spectrum the tone is read from.
    std::vector<double> energy;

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
    int64_t adapt = 1;     // frames into a ping after which the noise estimate takes them again
    double bright = 1;     // power over noise less 1 of a frame at 0 dB
    int64_t fade = 1;      // frames without a fifth of a window bright that end a ping
};

DetectorLimits detectorLimits(const SearchGeometry& g, int64_t longestFrames);

// Opens a ping where the window's mean on some bin passes `open`, reaches
// back to where it first passed `hold`, and closes it after `hangover`
// frames under `hold`, or once the keyed tone has stood under 0 dB for
// `fade` frames: a fading ping stays over `hold` well after it can be read.
// Its tail then opens no new ping until the window has fallen under `hold`
// once. Frames are evaluated as soon as the window after them
// is in, and only with a noise estimate, so the result does not depend on
// how the stream was cut into pieces.
//
// The detector also feeds the noise estimate: every frame until it first
// has one, then each frame as it is evaluated, except the frames of an open
// ping (a ping would raise the noise it is measured against). The frames of
// a ping found among those given before there was an estimate are taken
// back when it ends. A "ping" that goes on for seconds is more likely the
// noise changing, so after `adapt` frames its frames count again.
class PingDetector {
public:
    PingDetector(const SearchGeometry& g, const DetectorLimits& limits);

    // One frame's powers; pings that ended are appended to `ended`.
    void add(const float* powers, NoiseFloor& noise, std::vector<PingCandidate>& ended);
    // The stream has ended: the frames still waiting, then any open ping.
    void finish(NoiseFloor& noise, std::vector<PingCandidate>& ended);

private:
    void catchUp(NoiseFloor& noise, std::vector<PingCandidate>& ended, bool all);
    void evaluate(int64_t t, NoiseFloor& noise, std::vector<PingCandidate>& ended);
    void open(int64_t t, int32_t bin, const NoiseFloor& noise);
    void addRow(int64_t t, const NoiseFloor& noise);
    void close(NoiseFloor& noise, std::vector<PingCandidate>& ended);
    void takeOutOfNoise(NoiseFloor& noise);
    // Whether frame t lay at 0 dB or more on the ping's bin; counts the
    // bright frames of the last window.
    void noteBrightness(int64_t t);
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
    int64_t noised_ = 0; // frames before this one went to the noise estimate or were passed over
    bool open_ = false;
    PingCandidate current_;
    int32_t bin_ = 0;
    int64_t lastAbove_ = 0;
    std::vector<double> pendingEnergy_;  // of the frames since lastAbove_
    std::vector<uint8_t> brightRecent_;  // the last window's frames, a ring
    int32_t brightCount_ = 0;
    int64_t lastBright_ = -1;  // last frame with a fifth of its window bright; -1 none yet
    bool armed_ = true;        // a ping may open
    int32_t fadedBin_ = 0;     // the bin of a ping that ended by fading
    int64_t lastEnd_ = -1;
};
