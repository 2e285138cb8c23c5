#pragma once

#include "transmit/keyer.h"

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

// A meteor-scatter receiver's audio: a text keyed all the time by the
// program's own keyer, heard only while a meteor trail reflects it (a ping),
// in white Gaussian noise. A real band adds to it: fading inside the pings,
// a second station (steady, or heard in pings of its own), static crashes,
// and a receiver that is switched on late. Every number comes from the
// seed, so a seed gives the same samples on every run; each of these has a
// random stream of its own, so adding one leaves the rest as they were.

struct MeteorSimOptions {
    int32_t rate = 22050;  // samples per second
    double seconds = 60;
    int32_t speed = 2000;  // letters per minute
    int32_t tone = 2000;   // Hz
    std::string text;
    std::optional<int32_t> pings;  // exactly this many, at least a second apart; else a Poisson process
    double perMinute = 10;         // mean pings per minute of the Poisson process
    double snrMin = 0, snrMax = 20;             // dB, tone power at the peak over noise in 2500 Hz
    // Time constant of the trail's decay: at 0..20 dB, pings of a tenth of a
    // second to a few seconds.
    double decayMinMs = 20, decayMaxMs = 1000;
    double offsetHz = 100;                      // each ping's tone within tone +- offset
    double noise = 10;                          // standard deviation in 8-bit steps
    uint64_t seed = 1;
    // Two paths of the trail beating at this rate, so each ping fades in and
    // out (holes down to -10..-19 dB); 0: none.
    double fadeHz = 0;
    // The second station: heard all the time at this SNR (steady), or, with
    // `qrmPerMinute`, in pings of its own peaking at up to this SNR (each
    // lower by up to snrMax - snrMin, as the wanted station's spread).
    std::optional<double> qrmSnrDb;
    double qrmOffsetHz = 300;  // its tone from `tone`
    std::string qrmText = "QZ5QRM QZ5QRM TEST <";
    std::optional<int32_t> qrmSpeed;      // letters per minute; `speed` when not given
    std::optional<double> qrmPerMinute;  // mean pings a minute; steady when not given
    double crashesPerMinute = 0;  // static crashes: bursts of wideband impulses
    double quietMs = 0;           // digital silence before the receiver is heard
};

// Ranges the simulator accepts; `checkOptions` names the first value outside them.
struct SimLimits {
    static constexpr int32_t rateMin = 8000, rateMax = 192000;
    static constexpr double secondsMax = 3600;
    static constexpr int32_t speedMin = 50, speedMax = 20000;
    static constexpr int32_t toneMin = 100, toneMax = 3000;
    static constexpr double perMinuteMax = 600;
    static constexpr double snrLow = -30, snrHigh = 60;
    static constexpr double decayLow = 1, decayHigh = 10000;
    static constexpr double offsetMax = 1000;
    static constexpr double noiseLow = 0.1, noiseHigh = 60;
    static constexpr size_t textMax = 89;  // what the keyer loads
    static constexpr double fadeMax = 50;
    static constexpr double crashesMax = 600;
};

// The text of the first fault, or an empty text.
std::string checkOptions(const MeteorSimOptions& o);

// Samples the file holds.
int64_t simSampleCount(const MeteorSimOptions& o);

inline constexpr double pingRiseMs = 4;

struct SimulatedPing {
    int64_t start = 0;    // first sample of the rise
    int64_t end = 0;      // where the SNR has fallen to 0 dB (at most the file's end)
    double peakSnrDb = 0;
    double toneHz = 0;
    double decayMs = 0;   // time constant of the amplitude
    double amplitude = 0; // at the peak, in 8-bit steps
    int32_t station = 0;  // 0 the wanted one, 1 the second station
    // The second path against the first (0: none) and its phase at the start.
    double fadeDepth = 0;
    double fadePhase = 0;
};

// Peak amplitude of a keyed tone for an SNR in dB at `rate` with noise `sigma`:
// (A^2 / 2) / (sigma^2 x 2500 / (rate / 2)) = 10^(snr/10).
double amplitudeForSnr(double snrDb, double sigma, int32_t rate);

// The pings of a file, both stations', in time order.
std::vector<SimulatedPing> planPings(const MeteorSimOptions& o);

// First sample after the quiet start.
int64_t quietSamples(const MeteorSimOptions& o);

// "start_ms end_ms peak_snr_db tone_hz" for the truth file.
std::string truthLine(const SimulatedPing& p, int32_t rate);

// xoshiro256** seeded through splitmix64: the same numbers on every
// platform, unlike the standard library's distributions.
class SimRandom {
public:
    SimRandom(uint64_t seed, uint64_t stream);
    uint64_t next();
    double uniform();  // [0, 1)
    double uniform(double low, double high) { return low + (high - low) * uniform(); }
    double gaussian();  // mean 0, deviation 1
    double exponential(double mean);

private:
    uint64_t s_[4];
    bool spare_ = false;
    double spareValue_ = 0;
};

// The samples in pieces, in order: each call gives the next `count`. The
// second station's steady signal and the crashes scale with the noise, so
// with a noise of 0 only the pings given are left: the noise-free twin.
class MeteorSignal {
public:
    MeteorSignal(const MeteorSimOptions& o, std::vector<SimulatedPing> pings);
    void next(int8_t* out, int64_t count);

private:
    // Each ping's contribution until its amplitude is negligible.
    struct Trail {
        SimulatedPing ping;
        int64_t peak;  // first sample of the decay
        int64_t stop;  // first sample not reached any more
        double step;   // tone phase per sample
    };
    // A keyed text and the trails that carry it.
    struct Station {
        KeyerState keyer{};
        uint32_t tonePhase = 0;
        std::vector<Trail> trails;
        size_t firstLive = 0;
        double steadyAmplitude = 0;  // heard without a trail
        double steadyStep = 0;
    };
    // One impulse of a static crash: white noise decaying from `sigma`.
    struct Impulse {
        int64_t start, stop;
        double sigma, decaySamples;
    };
    Trail trailOf(const SimulatedPing& p) const;
    double trailAt(const Trail& t, int64_t n, uint32_t phase) const;
    void addStation(Station& s, double& v);
    double crashAt(int64_t n);
    void planCrashes();

    MeteorSimOptions o_;
    std::vector<Station> stations_;
    std::vector<Impulse> impulses_;
    size_t firstImpulse_ = 0;
    int64_t quiet_ = 0;
    int64_t position_ = 0;
    SimRandom noise_;
    SimRandom crashNoise_;
};

// The whole file's samples at once (tests and benchmarks).
std::vector<int8_t> simulate(const MeteorSimOptions& o, std::vector<SimulatedPing>* truth = nullptr);

// Writes the 8-bit mono WAV file piece by piece, and the truth file when a
// path is given. The text of the fault, or an empty text.
std::string writeSimulation(const MeteorSimOptions& o, const std::filesystem::path& wav,
                            const std::optional<std::filesystem::path>& truth,
                            std::vector<SimulatedPing>* pings = nullptr);
