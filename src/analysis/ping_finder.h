#pragma once

#include "analysis/band_decimator.h"
#include "analysis/frame_spectrum.h"
#include "analysis/morse_decoder.h"
#include "analysis/ping_detector.h"
#include "analysis/ping_search.h"

#include <cstdint>
#include <functional>
#include <optional>
#include <span>
#include <string>
#include <vector>

// A burst of Morse found in the noise.
struct Ping {
    int32_t start = 0;  // first sample (an index of the stretch or loop searched)
    int32_t end = 0;    // sample after the last; below `start` when the ping wraps round the loop
    int64_t streamStart = 0;  // samples since the search began
    int64_t streamEnd = 0;
    double snrDb = 0;   // keyed tone at its peak over the noise in 2500 Hz
    double toneHz = 0;
    std::string text;   // the ping decoder's text, read at toneHz
    int32_t speed = 0;  // letters per minute the keying was read at
};

// The Decode command's settings for a ping's stretch: DecodeSpeed, the
// ping's tone, and a width of one over the dot length (DecodeSpeed / 6 Hz).
DecodeParameters pingDecodeParameters(const PingSearch& s, double toneHz);

// What the ping decoder reads besides the ping itself: the noise before
// it, and its tail after the end where the ear loses it.
inline constexpr double pingReadBeforeSeconds = 0.05, pingReadAfterSeconds = 0.1;

// Finds pings in a stream of samples that arrives in pieces: the recording
// into the Main Buffer, a loop `loopLength` samples long. Each piece is the
// samples the capture wrote since the last call; positions are loop indices
// and a piece may run round the loop's end. Each ping is reported once,
// a few hundred milliseconds after it ended (after a second more while the
// noise is measured, at the start or anew after the noise changed), and
// decoded from the loop, which still holds it then. A stream that starts anew needs a new finder. A
// search that does not fit (searchFits) finds nothing. One thread at a time:
// the finder keeps no lock, and reads the loop where the capture is not
// writing (behind the pieces it was given).
class PingFinder {
public:
    PingFinder(const PingSearch& search, int32_t loopLength);

    // loop[from..to) was written (to below from: it wrapped; to == from:
    // nothing new). Returns the pings that ended.
    std::vector<Ping> feed(std::span<const int8_t> loop, int32_t from, int32_t to);
    // The stream has ended: whatever is still open ends with it.
    std::vector<Ping> finish(std::span<const int8_t> loop);

    const SearchGeometry& geometry() const { return g_; }
    // Samples taken so far.
    int64_t consumed() const { return band_.consumed(); }

private:
    void take(std::span<const int8_t> piece, std::vector<PingCandidate>& ended);
    std::vector<Ping> report(std::span<const int8_t> loop, const std::vector<PingCandidate>& ended) const;
    std::optional<Ping> toPing(const PingCandidate& c, std::span<const int8_t> loop) const;
    // Reads the ping's text from its start to `heardTo`.
    void decode(std::span<const int8_t> loop, Ping& p, int64_t heardTo) const;

    PingSearch search_;
    SearchGeometry g_;
    int32_t loopLength_;
    std::optional<int32_t> origin_;  // loop index of the stream's first sample
    BandDecimator band_;
    FrameSpectrum spectrum_;
    NoiseFloor noise_;
    PingDetector detector_;
    std::vector<std::complex<float>> baseband_;
    std::vector<float> powers_;
    bool finished_ = false;
    bool fits_;
};

// Told between pieces of about a second how much of the stretch was searched
// (0..1); false stops the search.
using SearchProgress = std::function<bool(double searched)>;

// The pings of a whole stretch (a side buffer, an opened file), in time
// order; of a stopped search, those found before it stopped.
std::vector<Ping> findPings(std::span<const int8_t> samples, const PingSearch& search,
                            const SearchProgress& progress = {});
