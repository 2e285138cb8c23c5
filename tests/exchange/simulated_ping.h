#pragma once

// One ping of a station keying its text over and over, in noise: the
// meteor simulator's signal, for the exchange's tests.
#include "exchange/keying_evidence.h"
#include "exchange_sim.h"
#include "transmit/keyer.h"

#include <algorithm>
#include <string>
#include <vector>

struct PingCase {
    std::string text;       // what the station keys, ending in "<"
    std::string carried;    // the ping begins just before this piece of the text
    int32_t rate = 22050;
    int32_t speed = 2000;
    double snrDb = 12;
    double decayMs = 600;
    double noise = 10;
    uint64_t seed = 1;
};

struct PingOnAir {
    PeriodOnAir air;
    std::vector<int8_t> samples;
    double dot = 0;
    double toneHz = 1800;

    PingSamples ping() const { return {samples, air.rate, toneHz, dot}; }
};

inline PingOnAir simulatedPing(const PingCase& c) {
    PingOnAir s;
    s.air.rate = c.rate;
    s.air.seconds = 3;
    s.air.noise = c.noise;
    s.air.seed = c.seed;
    StationOnAir station;
    station.text = c.text;
    station.speed = c.speed;
    station.toneHz = s.toneHz;
    // A second of noise first; then the ping, rising a dozen units before
    // the piece it must carry (what keys just before that piece is part of
    // what tells it from its rivals).
    s.dot = keyerUnitSamples({c.rate, c.speed, 1800});
    int64_t start = c.rate;
    if (!c.carried.empty()) {
        for (const KeyedSpan& k : keyedSpans(s.air, station, c.carried)) {
            if (k.start >= c.rate) {
                start = k.start - 12 * static_cast<int64_t>(s.dot);
                break;
            }
        }
    }
    SimulatedPing p;
    p.start = start;
    p.peakSnrDb = c.snrDb;
    p.toneHz = s.toneHz;
    p.decayMs = c.decayMs;
    p.amplitude = amplitudeForSnr(c.snrDb, c.noise, c.rate);
    station.pings.push_back(p);
    s.air.stations.push_back(station);
    s.samples = renderPeriod(s.air);
    return s;
}
