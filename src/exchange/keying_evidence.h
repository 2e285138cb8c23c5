#pragma once

#include <cstdint>
#include <span>
#include <vector>

// A ping as the matcher takes it, whoever found it: its samples (with some
// noise either side, from which the noise is measured), the tone it came
// on and the length of one Morse unit measured in it.
struct PingSamples {
    std::span<const int8_t> samples;
    int32_t sampleRate = 0;
    double toneHz = 0;
    double dotSamples = 0;
};

// How strongly the ping says "key down" for one dot or one dash starting at
// each point of a grid `steps` points per unit: the log-likelihood ratio of
// a run keyed at the ping's level against no keying there. Within a run the
// tone is taken as one coherent piece; between runs its phase is free.
struct RunEvidence {
    int32_t steps = 4;
    double stepSamples = 0;
    double origin = 0;        // sample of grid point 0
    std::vector<float> dot;
    std::vector<float> dash;
    double toneHz = 0;        // the tone as refined here
    double dotSamples = 0;    // and the unit
    double noisePower = 0;    // of one unit's sum, in squared 8-bit steps
    std::vector<float> level; // the fitted amplitude of one unit over its noise, per grid point

    int32_t positions() const { return static_cast<int32_t>(dot.size()); }
};

// Nothing (no positions) when the stretch is shorter than a few units or
// the arguments make no sense.
RunEvidence runEvidence(const PingSamples& ping, int32_t steps = 4);

// The samples of a ping found in a loop (a recording buffer) from `start`
// to before `end`, with `pad` samples of the noise either side, in time
// order also where it runs round the loop's end (`end` below `start`);
// never more than the loop.
std::vector<int8_t> pingStretch(std::span<const int8_t> loop, int32_t start, int32_t end, int32_t pad);

