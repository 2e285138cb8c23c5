/*
 * Builds test audio for several stations on top of the meteor simulator. drawPings plans one
 * station's pings with the simulator's own planner. renderPeriod adds up each station's noise-free
 * MeteorSignal and then adds the period's noise once. keyedSpans finds where a piece of a
 * station's text was keyed, and pingAbove gives the stretch of a ping that stays above a given
 * SNR. Every function turns a station and its period into MeteorSimOptions through stationOptions,
 * so rendering and the spans use the same rate, speed and tone.
 */
#include "exchange_sim.h"

#include "transmit/keyer.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <numbers>

namespace {

// Apart from the meteor simulator's own streams.
constexpr uint64_t noiseStream = 7;

// Only the fields that the period and station give are filled. The seed, the ping count and the
// second-station fields keep their defaults, so MeteorSignal drops any ping whose station is not
// 0.
MeteorSimOptions stationOptions(const PeriodOnAir& period, const StationOnAir& station) {
    MeteorSimOptions o;
    o.rate = period.rate;
    o.seconds = period.seconds;
    o.speed = station.speed;
    o.tone = static_cast<int32_t>(std::lround(station.toneHz));
    o.offsetHz = station.offsetHz;
    o.text = station.text;
    o.noise = period.noise;
    return o;
}

int64_t unitSamples(const PeriodOnAir& period, const StationOnAir& station) {
    return keyerUnitSamples({period.rate, station.speed, static_cast<int32_t>(station.toneHz)});
}

}  // namespace

std::vector<SimulatedPing> drawPings(const PeriodOnAir& period, const StationOnAir& station, const PingDraw& draw,
                                     uint64_t seed) {
    MeteorSimOptions o = stationOptions(period, station);
    o.pings = draw.count;
    o.snrMin = draw.snrMin;
    o.snrMax = draw.snrMax;
    o.decayMinMs = draw.decayMinMs;
    o.decayMaxMs = draw.decayMaxMs;
    o.seed = seed;
    return planPings(o);
}

std::vector<int8_t> renderPeriod(const PeriodOnAir& period) {
    const auto total = static_cast<size_t>(std::llround(period.seconds * period.rate));
    // The sum is kept in 32 bits because each station's samples are already clamped to 8 bits, and
    // several of them added together can leave that range before the final clamp.
    std::vector<int32_t> sum(total, 0);
    std::vector<int8_t> one(total);
    for (const StationOnAir& station : period.stations) {
        MeteorSimOptions o = stationOptions(period, station);
        o.noise = 0;  // the signal alone; the period's noise comes once, below
        MeteorSignal(o, station.pings).next(one.data(), static_cast<int64_t>(total));
        for (size_t n = 0; n < total; ++n) sum[n] += one[n];
    }
    // There is one noise stream per period seed, separate from the stations. The same seed
    // therefore gives the same noise whatever stations or pings are added.
    SimRandom noise(period.seed, noiseStream);
    std::vector<int8_t> out(total);
    for (size_t n = 0; n < total; ++n) {
        const double v = sum[n] + period.noise * noise.gaussian();
        out[n] = static_cast<int8_t>(std::clamp<long>(std::lround(v), -128, 127));
    }
    return out;
}

std::vector<KeyedSpan> keyedSpans(const PeriodOnAir& period, const StationOnAir& station, const std::string& keyed) {
    std::vector<KeyedSpan> spans;
    // Only the text before the first '<' is repeated. An empty keyed piece, or a text that starts
    // with '<', gives no spans.
    const std::string text = station.text.substr(0, station.text.find('<'));
    if (text.empty() || keyed.empty()) return spans;
    const int64_t unit = unitSamples(period, station);
    const auto total = static_cast<int64_t>(std::llround(period.seconds * period.rate));
    // The characters sent in the period, each with the unit it began on.
    std::string sent;
    std::vector<int64_t> units{0};
    // Characters are added, cycling through the text, until well past the period's end. This way
    // sent holds every match that can start inside the period, and units has an entry at at +
    // keyed.size() for each match.
    while (units.back() * unit < total + static_cast<int64_t>(keyed.size()) * 22 * unit) {
        const char c = text[sent.size() % text.size()];
        sent += c;
        // Each character lasts as many units as its code string from txCodeTable has characters.
        units.push_back(units.back() + static_cast<int64_t>(std::strlen(txCodeTable(static_cast<unsigned char>(c)))));
    }
    for (size_t at = sent.find(keyed); at != std::string::npos; at = sent.find(keyed, at + 1)) {
        // From the first key-down to the end of the last: the last
        // character's letter gap is not keying.
        const int64_t start = units[at] * unit;
        const int64_t end = (units[at + keyed.size()] - 3) * unit;
        // A match that would end after the period is not reported.
        if (end <= total) spans.push_back({start, end});
    }
    return spans;
}

KeyedSpan pingAbove(const SimulatedPing& p, int32_t rate, double snrDb) {
    const double gain = std::pow(10.0, (snrDb - p.peakSnrDb) / 20);
    // If the asked SNR is above the ping's peak, the result is an empty span at the ping's start.
    if (gain > 1) return {p.start, p.start};
    const double riseSamples = std::llround(pingRiseMs * rate / 1000);
    const double peak = static_cast<double>(p.start) + riseSamples;
    // The rise is the inverse of the raised cosine 0.5(1 - cos(pi x)) = gain, and the fall is the
    // inverse of exp(-t/decay) = gain. Example at 22050 Hz, 6.02 dB below the peak, decay 100 ms:
    // gain is 0.5, riseSamples is 88, rising is 44 samples and falling is 2205 x ln 2 = 1528
    // samples.
    const double rising = riseSamples * std::acos(1 - 2 * gain) / std::numbers::pi;
    const double falling = p.decayMs * rate / 1000 * std::log(1 / gain);
    return {p.start + static_cast<int64_t>(std::ceil(rising)), static_cast<int64_t>(peak + falling)};
}
