#pragma once

#include <cstdint>

// What the ping finder looks for: Morse at `speed` within +-400 Hz of
// `frequency`, in samples at `sampleRate`.
struct PingSearch {
    int32_t sampleRate = 22050;
    int32_t frequency = 2000;  // DecodeFreq
    int32_t speed = 2000;      // DecodeSpeed, letters per minute
};

inline constexpr double pingSearchHalfBandHz = 400;

// How the finder looks, all following from the search:
// - the band round `frequency` is shifted to 0 Hz and kept at a lower rate;
// - that baseband is cut into frames one Morse dot long, so each frame is a
//   filter matched to a dot; frames overlap by half;
// - each frame's power is measured at bins a quarter of the dot's bandwidth
//   apart across +-400 Hz (and two bins beyond, to place a tone at the edge).
struct SearchGeometry {
    int32_t decimation = 1;   // input samples per baseband sample
    double basebandRate = 0;  // Hz
    int32_t taps = 1;         // of the band filter, odd
    double passHz = 0;        // the filter keeps +-passHz round the frequency
    int32_t frameLength = 1;  // baseband samples per frame: one dot
    int32_t hop = 1;          // baseband samples between frame starts
    double binSpacing = 0;    // Hz
    int32_t binsEachSide = 0; // bins -n..n round the frequency
    int32_t smoothHalf = 1;   // frames each side of the detection window

    int32_t bins() const { return 2 * binsEachSide + 1; }
    double binHz(int32_t bin) const { return (bin - binsEachSide) * binSpacing; }
    // Seconds from one frame to the next.
    double frameSeconds() const { return hop / basebandRate; }
    // Input samples from the stream's start to the middle of frame t.
    double frameCentre(int64_t t) const {
        return (static_cast<double>(t) * hop + (frameLength - 1) / 2.0) * decimation + (taps - 1) / 2.0;
    }
    // Frames in a stretch of seconds, at least one.
    int64_t framesIn(double seconds) const;
};

SearchGeometry searchGeometry(const PingSearch& s);

// The lowest and highest frequency a search at this speed and rate can
// take: below and above them the band's bins would meet its own mirror image
// at 0 Hz or at half the rate. An empty range (low above high) fits nowhere.
struct FrequencyRange {
    int32_t low = 0, high = 0;
};
FrequencyRange searchableFrequencies(int32_t sampleRate, int32_t speed);
bool searchFits(const PingSearch& s);

// Power over noise in one frame of a keyed tone at 0 dB (its power over the
// noise in 2500 Hz): the noise in 2500 Hz against the noise in the frame's band.
inline double zeroDbRatio(const SearchGeometry& g) { return 2500.0 * g.frameLength / g.basebandRate; }

// Power of a tone `offsetHz` from a bin's centre in one frame, relative to a
// tone on the centre.
double frameResponse(const SearchGeometry& g, double offsetHz);
