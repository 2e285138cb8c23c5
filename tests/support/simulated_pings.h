#pragma once

#include "meteor_sim.h"

#include <cstdint>

// Pings that a search must find: strong (+15..+20 dB), a quarter of a second
// of decay each, near 2000 Hz, over modest noise; the text the simulator's
// callers key.
inline MeteorSimOptions strongPings(int32_t rate, int pings, double seconds, uint64_t seed) {
    MeteorSimOptions o;
    o.text = "QZ3RTW QZ7XK <";
    o.rate = rate;
    o.seconds = seconds;
    o.pings = pings;
    o.snrMin = 15;
    o.snrMax = 20;
    o.decayMinMs = o.decayMaxMs = 250;
    o.offsetHz = 30;
    o.noise = 6;
    o.seed = seed;
    return o;
}
