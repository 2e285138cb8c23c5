#pragma once

#include "meteor_sim.h"

#include <cstdint>
#include <string>
#include <vector>

// A receive period of a meteor-scatter contact: the other station and any
// others on the band each key their text over and over from the period's
// start, each heard only in its own pings, all in one noise. Built on the
// meteor simulator: its ping plan and its signal, one per station.

struct StationOnAir {
    std::string text;  // as the keyer sends it, ending in "<"
    int32_t speed = 2000;
    double toneHz = 2000;
    double offsetHz = 30;  // each ping's tone within toneHz +- offsetHz
    std::vector<SimulatedPing> pings;
};

struct PeriodOnAir {
    int32_t rate = 22050;
    double seconds = 60;
    double noise = 10;  // standard deviation in 8-bit steps
    uint64_t seed = 1;
    std::vector<StationOnAir> stations;
};

// Pings for a station: `count` of them, at least a second apart, with peak
// SNRs and decays drawn from the ranges (the simulator's own plan).
struct PingDraw {
    int32_t count = 0;
    double snrMin = 0, snrMax = 12;
    double decayMinMs = 20, decayMaxMs = 400;
};
std::vector<SimulatedPing> drawPings(const PeriodOnAir& period, const StationOnAir& station, const PingDraw& draw,
                                     uint64_t seed);

std::vector<int8_t> renderPeriod(const PeriodOnAir& period);

// Where a text's keying lies on the air: each time `keyed` (a piece of the
// station's text) was sent, from its first key-down to the end of its last,
// in samples from the period's start.
struct KeyedSpan {
    int64_t start = 0, end = 0;
};
std::vector<KeyedSpan> keyedSpans(const PeriodOnAir& period, const StationOnAir& station, const std::string& keyed);

// Where a ping stood at `snrDb` or more.
KeyedSpan pingAbove(const SimulatedPing& p, int32_t rate, double snrDb);
