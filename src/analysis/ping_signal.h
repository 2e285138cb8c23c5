#pragma once

// What a ping holds, read from its samples: its tone mixed down to 0 Hz and
// summed in short steps, so that the sum over any stretch (a dot, a slot of
// the dot grid, a whole element) costs two look-ups; and the dot length and
// grid of the keying, measured in the ping itself. Free functions on plain
// data, for everything that reads a ping: its decoder, and whatever matches
// known texts in it.

#include <complex>
#include <cstdint>
#include <span>
#include <vector>

// The keying speeds a ping is read at, in letters per minute (a letter of
// ten dots' time).
inline constexpr int32_t slowestPingSpeed = 1000, fastestPingSpeed = 20000;

// Input samples of one dot at a speed, and the speed of a dot.
inline double dotSamples(int32_t sampleRate, double lettersPerMinute) { return 6.0 * sampleRate / lettersPerMinute; }
inline double speedOfDot(int32_t sampleRate, double dot) { return 6.0 * sampleRate / dot; }

struct PingSignal {
    int32_t sampleRate = 0;
    double toneHz = 0;
    int64_t from = 0;  // index of the first input sample
    int32_t step = 1;  // input samples summed into each step
    // sums[n]: the mixed-down signal summed over the first n steps, so
    // sums.size() is one more than the steps.
    std::vector<std::complex<double>> sums;

    int64_t steps() const { return static_cast<int64_t>(sums.size()) - 1; }
    // Index of the sample after the last step.
    int64_t to() const { return from + steps() * step; }
    // The signal summed over input samples [a, b) (indices of the samples
    // given, fractional): exact on step edges, linear between them, 0 outside.
    std::complex<double> sum(double a, double b) const;
};

// Samples [from, to) mixed down from `toneHz` (a tone there comes out at
// 0 Hz as amplitude / 2 per sample), in steps of `step` samples; the last
// incomplete step is left out.
PingSignal mixDown(std::span<const int8_t> samples, int64_t from, int64_t to, int32_t sampleRate, double toneHz,
                   int32_t step);

// A step fine enough to follow the fastest keying: a few steps a dot.
int32_t finestPingStep(int32_t sampleRate);

// Where the keying's edges fall: on a grid of slots one dot long.
struct DotGrid {
    double dot = 0;      // input samples per dot
    double origin = 0;   // a slot edge, as a sample index
    double strength = 0; // how far the edges keep to the grid above what noise gives (noise: about 1)
    bool measured = false;  // else the speed started from, found nowhere in the ping

    double speed(int32_t sampleRate) const { return speedOfDot(sampleRate, dot); }
    // The first slot edge at or after `at`.
    double edgeFrom(double at) const;
};

// The dot grid of the keying in `s`, at slowestPingSpeed..fastestPingSpeed:
// first near `startSpeed`, then, where the keying keeps to no grid near it,
// over the whole range. A ping too weak for its edges gives the grid at
// `startSpeed` (measured false).
DotGrid measureDotGrid(const PingSignal& s, int32_t startSpeed);

// The signal summed over each slot of `grid` whose start lies in [from, to).
std::vector<std::complex<double>> slotSums(const PingSignal& s, const DotGrid& grid, double from, double to);
