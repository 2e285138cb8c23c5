#pragma once

#include "analysis/ping_detector.h"
#include "analysis/ping_search.h"

#include <cstdint>
#include <optional>

// What a candidate's frames tell about the ping in it.
struct PingMeasure {
    double offsetHz = 0;  // of the tone from the searched frequency
    double snrDb = 0;     // at the peak, over the noise in 2500 Hz
    // The ping as the ear takes it: from the first frame in which the keyed
    // tone stood at 0 dB or more to the last of a cluster of such frames.
    int64_t firstFrame = 0;
    int64_t lastFrame = 0;
};

// Nothing when the tone lies outside the searched band, or never stood at
// 0 dB: a ping is where its SNR is 0 dB or more.
std::optional<PingMeasure> measurePing(const PingCandidate& c, const SearchGeometry& g);
