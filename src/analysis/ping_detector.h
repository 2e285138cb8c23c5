#pragma once

#include "analysis/frame_spectrum.h"
#include "analysis/ping_search.h"

#include <cstdint>
#include <deque>
#include <vector>

// A stretch of frames in which a tone stood out of the noise, with the
// frames' power over noise at every bin, from a few frames before it to a
// few after.
struct PingCandidate {
    int64_t firstFrame = 0;  // where the window first rose
    int64_t lastFrame = 0;   // where it last held
    int64_t rowsFrom = 0;    // frame of the first row of `ratios`
    std::vector<float> ratios;   // rows of bins() values
    // Per bin: the sum of power less noise over firstFrame..lastFrame, on the
    // bins of the ping's own tone only. Not divided by the noise: each bin's
    // noise is measured only to a few percent, which would bend the spectrum
    // the tone is read from.
    std::vector<double> energy;

    int64_t rows(int32_t bins) const { return static_cast<int64_t>(ratios.size()) / bins; }
    const float* row(int64_t frame, int32_t bins) const { return ratios.data() + (frame - rowsFrom) * bins; }
};

// When a ping opens and closes, in means of power over noise across the
// detection window of seven dots (1 is noise alone), above what the bin
// usually holds.
struct DetectorLimits {
    double open = 4.0;     // on any bin; noise alone passes it about once an hour
    double hold = 2.0;     // on the ping's bin and its neighbours
    // A bin whose windows swing more than noise's (a neighbour keying on it)
    // asks this many of its deviations above its usual.
    double spread = 4.0;
    int64_t hangover = 1;  // frames under `hold` that end a ping
    int64_t longest = 1;   // frames a ping may last
    int64_t lookback = 1;  // frames before the opening searched for the start
    int64_t adapt = 1;     // frames into a ping after which the noise estimate takes them again
    double bright = 1;     // power over noise less 1 of a frame at 0 dB
    int64_t fade = 1;      // frames without a fifth of a window bright that end a ping
    int64_t merge = 1;     // frames after its end in which the same tone going on again is the same ping
    int64_t recent = 1;    // frames of a ping's level that a new meteor on its tone rises far over
    int64_t steady = 1;    // frames at one level after which a signal is no meteor's
    int64_t memory = 1;    // frames a bin's usual is measured over
    int64_t step = 1;      // frames of the whole band raised (or lowered) that make a new noise
    int32_t region = 1;    // bins each side of its tone a ping holds
};

DetectorLimits detectorLimits(const SearchGeometry& g, int64_t longestFrames);

// Finds pings in the frames: several at once, each on its own tone. A ping
// opens where the window's mean on some bin passes `open` over what the
// bin usually holds and over what the pings already open spread there, at
// the top of a lobe of its own; it reaches back to where it first passed
// `hold`, and closes after `hangover` frames under `hold`, or once its
// tone has stood under 0 dB for `fade` frames (its tail then opens nothing
// until it has gone). A ping that comes back on its tone within `merge`
// frames (a fading hole) goes on. A signal that holds one level for
// `steady` frames is a station, not a meteor: it is never reported, and its
// bins learn it as their usual. Frames in which the whole band rose (static
// crashes, clicks) count for nothing; a band that stays raised or lowered
// for `step` frames is a new noise, measured afresh. Frames are evaluated
// as soon as the window after them is in, and only with a noise estimate,
// so the result does not depend on how the stream was cut into pieces.
//
// The detector also feeds the noise estimate: every frame until it first
// has one, then each frame as it is evaluated, except the frames while a
// ping is open (a ping would raise the noise it is measured against). The
// frames of a ping found among those given before there was an estimate
// are taken back when it ends. A "ping" that goes on for seconds is more
// likely the noise changing, so after `adapt` frames its frames count again.
class PingDetector {
public:
    PingDetector(const SearchGeometry& g, const DetectorLimits& limits);

    // One frame's powers; pings that ended are appended to `ended`.
    void add(const float* powers, NoiseFloor& noise, std::vector<PingCandidate>& ended);
    // The stream has ended: the frames still waiting, then any open ping.
    void finish(NoiseFloor& noise, std::vector<PingCandidate>& ended);

private:
    // A ping being followed.
    struct Track {
        PingCandidate c;
        int32_t home = 0;  // the bin it opened on: the middle of the bins it holds
        int32_t bin = 0;   // its strongest bin so far
        int64_t lastAbove = 0;
        std::vector<double> pendingEnergy;  // of the frames since lastAbove
        std::vector<uint8_t> brightRecent;  // the last window's frames, a ring
        int32_t brightCount = 0;
        int64_t lastBright = -1;  // last frame with a fifth of its window bright; -1 none yet
        double early = 0;         // its level over its first frames
        int64_t earlyFrames = 0;
        double recent = 0;        // and lately
        double loudest = 0;       // its highest level
        bool steady = false;
        bool faded = false;
        // Its level at its tone, frame by frame, over the last `recent` frames.
        std::deque<double> levels;
        bool split = false;  // a new meteor on its tone ended it: listed at once
    };

    void catchUp(NoiseFloor& noise, std::vector<PingCandidate>& ended, bool all);
    void markBand(int64_t f, const NoiseFloor& noise);
    void evaluate(int64_t t, NoiseFloor& noise, std::vector<PingCandidate>& ended);
    void follow(Track& k, int64_t t, const NoiseFloor& noise);
    void noteBrightness(Track& k, int64_t t) const;
    bool ends(const Track& k, int64_t t) const;
    // A new ping risen on its tone, far over what it held lately.
    bool newPingOn(const Track& k, int64_t t) const;
    void openAt(int64_t t, int32_t bin, const NoiseFloor& noise);
    void resume(Track& k, int64_t t, const NoiseFloor& noise);
    // Takes the ping back to where `other` (opened on the same ping) began.
    void extendBack(Track& k, const Track& other, const NoiseFloor& noise);
    void addRow(Track& k, int64_t t, const NoiseFloor& noise);
    void close(Track& k);
    void report(Track& k, NoiseFloor& noise, std::vector<PingCandidate>& ended);
    bool flank(const Track& k) const;
    bool narrow(const Track& k) const;
    void takeOutOfNoise(Track& k, NoiseFloor& noise);
    void learnUsual(int64_t t, const NoiseFloor& noise);
    void startAfresh(NoiseFloor& noise, std::vector<PingCandidate>& ended);
    // Mean power over noise of the window round frame t at a bin, the
    // frames of raised band left out.
    double windowMean(int64_t t, int32_t bin, const NoiseFloor& noise) const;
    // ... above the bin's usual, and what it must pass there to open or hold.
    double excess(int64_t t, int32_t bin, const NoiseFloor& noise) const;
    double openLimit(int32_t bin) const;
    double holdLimit(int32_t bin) const;
    // The largest excess over its hold limit within two bins of `bin`.
    double nearHold(int64_t t, int32_t bin, const NoiseFloor& noise) const;
    // What the open pings spread into a bin, and whether it is the top of a
    // lobe of its own.
    double leakage(int64_t t, int32_t bin, const NoiseFloor& noise) const;
    bool peak(int64_t t, int32_t bin, const NoiseFloor& noise) const;
    const float* frame(int64_t f) const { return frames_.data() + (f - base_) * bins_; }
    void trim();

    int32_t bins_;
    int32_t half_;
    DetectorLimits limits_;
    std::vector<float> frames_;   // powers of the frames from base_ on
    std::vector<uint8_t> raised_; // per frame from base_ on: the whole band rose
    // Per bin, sums of the frames before each frame from base_ on, raised
    // frames left out, and how many frames those were.
    std::vector<double> sums_;
    std::vector<int64_t> counted_;
    int64_t base_ = 0;
    int64_t count_ = 0;   // frames added
    int64_t marked_ = 0;  // frames whose band was looked at
    int64_t next_ = 0;    // next frame to evaluate
    int64_t noised_ = 0;  // frames before this one went to the noise estimate or were passed over
    std::deque<Track> open_;
    std::deque<Track> waiting_;  // closed, reported once `merge` frames passed
    // Per bin: the usual window mean and its spread (exponential averages).
    std::vector<double> usual_, swing_;
    int64_t learned_ = 0;
    // Bins whose ping faded: nothing opens there until they fall, but a new
    // meteor far over what the tail held lately.
    struct Faded {
        int32_t bin;
        double level;    // the most it held lately
        double loudest;  // and ever
    };
    std::vector<Faded> disarmed_;
    struct Hush {
        int32_t bin;
        int64_t until;
    };
    std::vector<Hush> hushed_;  // bins of a ping's flank: nothing opens there for a while
    std::vector<Hush> stations_;  // bins a steady signal held lately: what opens there is it again
    struct Heard {
        int32_t bin;
        double energy;
        int64_t first, last;
    };
    std::deque<Heard> recent_;  // the last pings reported
    int64_t begun_ = 0;  // the first frame of the noise now measured
    int64_t lastEnd_ = -1;  // the last frame of the last ping that ended
    int32_t lastEndBin_ = 0;
    int64_t raisedRun_ = 0, loweredRun_ = 0, hugeRun_ = 0, silentRun_ = 0;
    std::vector<double> scratch_;
    // Every bin's window mean at the frame being evaluated.
    std::vector<double> means_;
    int64_t meansAt_ = -1;
};
