/*
 * Produces simulated meteor-scatter receiver audio and the list of pings behind it. planPings
 * draws ping times, either a fixed count or a Poisson process, and draws each ping's SNR, decay,
 * tone and fading from seeded SimRandom streams. MeteorSignal turns that plan into 8-bit samples.
 * For each sample it adds Gaussian noise, each station's keyed tone (gated by its keyer and shaped
 * by the live trails), and static-crash impulses, and it outputs zeros before the quiet point.
 * MeteorSignal keeps its position, keyer and random state between calls, so successive next calls
 * continue one file. writeSimulation streams this into a WAV file together with a truth file;
 * simulate returns it in memory; checkOptions validates the options beforehand.
 */
#include "meteor_sim.h"

#include "buffers/wav_file.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <numbers>

namespace {

// Advances x by a fixed increment and mixes the result. The SimRandom constructor calls it four
// times to fill its state from one number.
uint64_t splitMix(uint64_t& x) {
    uint64_t z = (x += 0x9e3779b97f4a7c15ULL);
    z = (z ^ (z >> 30)) * 0xbf58476d1ce4e5b9ULL;
    z = (z ^ (z >> 27)) * 0x94d049bb133111ebULL;
    return z ^ (z >> 31);
}

// k must lie within 1..63; k = 0 would shift by 64 bits. It is called only with 7 and 45.
uint64_t rotl(uint64_t x, int k) { return (x << k) | (x >> (64 - k)); }

// Separate streams, so that the noise stays the same whatever the pings are,
// and each condition of the band leaves the others as they were.
constexpr uint64_t planStream = 1, noiseStream = 2, fadeStream = 3, qrmPlanStream = 4, crashPlanStream = 5,
                   crashNoiseStream = 6;

constexpr double twoPi = 2 * std::numbers::pi;

// Below this a trail's amplitude no longer changes a rounded sample.
constexpr double negligibleAmplitude = 0.01;

// Returns true when some character before the first '<' has a '1' in its code string from
// txCodeTable.
bool keysSomething(const std::string& text) {
    for (const char c : text) {
        if (c == '<') break;
        if (std::strchr(txCodeTable(static_cast<unsigned char>(c)), '1')) return true;
    }
    return false;
}

// The message is cut at 160 bytes. %g prints whole limits without decimals, such as 8000..192000.
std::string outside(const char* name, double low, double high) {
    char text[160];
    std::snprintf(text, sizeof text, "%s must lie within %g..%g", name, low, high);
    return text;
}

double quietSeconds(const MeteorSimOptions& o) { return o.quietMs / 1000; }

// Pings at least a second apart anywhere in the file after the quiet start:
// the free time is spread at random between them.
std::vector<double> exactTimes(const MeteorSimOptions& o, SimRandom& random) {
    const int32_t n = *o.pings;
    // n - 1 seconds are reserved for the gaps. Example: 60 s, no quiet time and 10 pings leave 51
    // free seconds. The 10 draws in [0, 51) are sorted and the i-th gets i added, so neighbours
    // are at least 1 s apart and the last lies below 60 s. checkOptions keeps free above 0.
    const double free = o.seconds - quietSeconds(o) - (n - 1);
    std::vector<double> times(static_cast<size_t>(n));
    for (double& t : times) t = quietSeconds(o) + random.uniform(0, free);
    std::sort(times.begin(), times.end());
    for (int32_t i = 0; i < n; ++i) times[static_cast<size_t>(i)] += i;
    return times;
}

std::vector<double> poissonTimes(double perMinute, double from, double seconds, SimRandom& random) {
    std::vector<double> times;
    // A rate of 0 or less gives no times, which avoids dividing by zero. At 10 per minute the mean
    // gap is 6 s.
    if (perMinute <= 0) return times;
    for (double t = from + random.exponential(60 / perMinute); t < seconds; t += random.exponential(60 / perMinute))
        times.push_back(t);
    return times;
}

// A ping of the trail at `t` seconds, its peak SNR and tone drawn.
SimulatedPing pingAt(const MeteorSimOptions& o, double t, double snrLow, double snrHigh, double toneHz,
                     SimRandom& random) {
    // The draws happen in a fixed order: SNR, then decay, then tone. Reordering them changes every
    // later ping of the same seed.
    SimulatedPing p;
    // The start is truncated. A time that is still below seconds can therefore land on or past the
    // rounded sample count.
    p.start = static_cast<int64_t>(t * o.rate);
    p.peakSnrDb = random.uniform(snrLow, snrHigh);
    p.decayMs = random.uniform(o.decayMinMs, o.decayMaxMs);
    p.toneHz = toneHz + random.uniform(-o.offsetHz, o.offsetHz);
    p.amplitude = amplitudeForSnr(p.peakSnrDb, o.noise, o.rate);
    // The SNR falls as the square of the amplitude: 0 dB after tau x ln(snr) / 2.
    const double above = std::max(p.peakSnrDb, 0.0) * std::log(10.0) / 10;
    // Example: a 10 dB peak with a 100 ms decay gives above = 2.303, so the ping lasts 4 + 115.1 =
    // 119.1 ms. A peak at or below 0 dB lasts only the rise.
    const double lastsMs = pingRiseMs + p.decayMs * above / 2;
    p.end = std::min<int64_t>(simSampleCount(o), p.start + std::llround(lastsMs * o.rate / 1000));
    return p;
}

void drawFading(const MeteorSimOptions& o, SimulatedPing& p, SimRandom& random) {
    // Depths of 0.5..0.8 give holes of (1 - a)/(1 + a), that is 1/3 (-9.5 dB) down to 0.11 (-19.1
    // dB).
    if (o.fadeHz <= 0) return;
    p.fadeDepth = random.uniform(0.5, 0.8);
    p.fadePhase = random.uniform(0, twoPi);
}

std::string checkSecondStation(const MeteorSimOptions& o) {
    using L = SimLimits;
    // Without a second-station SNR, none of the other second-station fields are checked.
    if (!o.qrmSnrDb) return {};
    // The negated range test also rejects NaN, which fails every comparison.
    if (!(*o.qrmSnrDb >= L::snrLow && *o.qrmSnrDb <= L::snrHigh)) return outside("--qrm-snr", L::snrLow, L::snrHigh);
    if (o.qrmText.empty() || o.qrmText.size() > L::textMax || !keysSomething(o.qrmText))
        return "--qrm-text needs something to key, at most 89 characters";
    if (!(std::abs(o.qrmOffsetHz) <= L::offsetMax)) return outside("--qrm-offset", -L::offsetMax, L::offsetMax);
    // With pings of its own, the second station's tone varies by plus or minus offsetHz, so both
    // band edges are tested with that spread. A steady tone is tested exactly.
    const double spread = o.qrmPerMinute ? o.offsetHz : 0;
    if (o.tone + o.qrmOffsetHz + spread >= o.rate / 2.0 || o.tone + o.qrmOffsetHz - spread <= 0)
        return "--tone + --qrm-offset (+- --offset in pings) must lie above 0 and below half of --rate";
    if (o.qrmSpeed && (*o.qrmSpeed < L::speedMin || *o.qrmSpeed > L::speedMax))
        return outside("--qrm-speed", L::speedMin, L::speedMax);
    if (o.qrmPerMinute && !(*o.qrmPerMinute >= 0 && *o.qrmPerMinute <= L::perMinuteMax))
        return outside("--qrm-per-minute", 0, L::perMinuteMax);
    return {};
}

}  // namespace

SimRandom::SimRandom(uint64_t seed, uint64_t stream) {
    // The stream number is mixed into the seed, so the same seed gives unrelated sequences for
    // noise, pings, fading and crashes.
    uint64_t x = seed ^ (stream * 0xd1b54a32d192ed03ULL);
    for (uint64_t& s : s_) s = splitMix(x);
}

uint64_t SimRandom::next() {
    // The output is taken from the state before the state update below.
    const uint64_t result = rotl(s_[1] * 5, 7) * 9;
    const uint64_t t = s_[1] << 17;
    s_[2] ^= s_[0];
    s_[3] ^= s_[1];
    s_[1] ^= s_[2];
    s_[0] ^= s_[3];
    s_[2] ^= t;
    s_[3] = rotl(s_[3], 45);
    return result;
}

// The top 53 bits are scaled by 2^-53, so every value is a multiple of 2^-53 and 1 is never
// reached.
double SimRandom::uniform() { return static_cast<double>(next() >> 11) * 0x1.0p-53; }

double SimRandom::gaussian() {
    // The values come in pairs. Every second call returns the cached sine partner and draws
    // nothing, so a stream's position depends on how many gaussians were taken.
    if (spare_) {
        spare_ = false;
        return spareValue_;
    }
    // Box-Muller; 1 - u keeps the logarithm away from 0.
    const double r = std::sqrt(-2 * std::log(1 - uniform()));
    const double a = 2 * std::numbers::pi * uniform();
    spareValue_ = r * std::sin(a);
    spare_ = true;
    return r * std::cos(a);
}

// This is the inverse of the exponential distribution's CDF. Because 1 - uniform() lies in (0, 1],
// the logarithm stays finite.
double SimRandom::exponential(double mean) { return -mean * std::log(1 - uniform()); }

// The checks run in a fixed order, and the first failing one decides the message. The second
// station is checked last.
std::string checkOptions(const MeteorSimOptions& o) {
    using L = SimLimits;
    if (o.text.empty()) return "--text is needed: the text the other station sends";
    if (o.text.size() > L::textMax) return "--text holds at most 89 characters";
    if (!keysSomething(o.text)) return "--text has nothing to key before its \"<\"";
    if (o.rate < L::rateMin || o.rate > L::rateMax) return outside("--rate", L::rateMin, L::rateMax);
    if (!(o.seconds > 0 && o.seconds <= L::secondsMax)) return "--seconds must lie above 0 and at most 3600";
    if (!(o.quietMs >= 0 && o.quietMs < o.seconds * 1000)) return "--quiet-ms must lie within 0 and the file's length";
    if (o.speed < L::speedMin || o.speed > L::speedMax) return outside("--speed", L::speedMin, L::speedMax);
    if (o.tone < L::toneMin || o.tone > L::toneMax) return outside("--tone", L::toneMin, L::toneMax);
    // Example: with 60 s and no quiet time, up to 60 pings pass (59 < 60), which leaves exactTimes
    // 1 free second.
    if (o.pings && (*o.pings < 0 || *o.pings - 1 >= o.seconds - quietSeconds(o)))
        return "--pings must lie within 0 and one per second of the file (after --quiet-ms)";
    if (!(o.perMinute >= 0 && o.perMinute <= L::perMinuteMax)) return outside("--per-minute", 0, L::perMinuteMax);
    for (const double snr : {o.snrMin, o.snrMax}) {
        if (!(snr >= L::snrLow && snr <= L::snrHigh)) return outside("--snr-min and --snr-max", L::snrLow, L::snrHigh);
    }
    if (o.snrMin > o.snrMax) return "--snr-min must not lie above --snr-max";
    for (const double d : {o.decayMinMs, o.decayMaxMs}) {
        if (!(d >= L::decayLow && d <= L::decayHigh))
            return outside("--decay-min and --decay-max", L::decayLow, L::decayHigh);
    }
    if (o.decayMinMs > o.decayMaxMs) return "--decay-min must not lie above --decay-max";
    if (!(o.offsetHz >= 0 && o.offsetHz <= L::offsetMax)) return outside("--offset", 0, L::offsetMax);
    if (o.tone + o.offsetHz >= o.rate / 2.0 || o.tone - o.offsetHz <= 0)
        return "--tone +- --offset must lie above 0 and below half of --rate";
    if (!(o.noise >= L::noiseLow && o.noise <= L::noiseHigh)) return outside("--noise", L::noiseLow, L::noiseHigh);
    if (!(o.fadeHz >= 0 && o.fadeHz <= L::fadeMax)) return outside("--fade-hz", 0, L::fadeMax);
    if (!(o.crashesPerMinute >= 0 && o.crashesPerMinute <= L::crashesMax))
        return outside("--crashes", 0, L::crashesMax);
    return checkSecondStation(o);
}

int64_t quietSamples(const MeteorSimOptions& o) { return std::llround(quietSeconds(o) * o.rate); }

int64_t simSampleCount(const MeteorSimOptions& o) { return std::llround(o.seconds * o.rate); }

double amplitudeForSnr(double snrDb, double sigma, int32_t rate) {
    // Example: 0 dB with sigma 10 at 22050 Hz gives 10 x sqrt(10000 / 22050) = 6.73, and 20 dB
    // gives 67.3.
    return sigma * std::sqrt(std::pow(10.0, snrDb / 10) * 10000.0 / rate);
}

std::vector<SimulatedPing> planPings(const MeteorSimOptions& o) {
    // Times and ping draws share planStream, while fading has its own stream. Turning fading on or
    // off therefore leaves the times, SNRs and tones as they were.
    SimRandom random(o.seed, planStream);
    SimRandom fading(o.seed, fadeStream);
    const std::vector<double> times =
        o.pings ? exactTimes(o, random) : poissonTimes(o.perMinute, quietSeconds(o), o.seconds, random);
    const int64_t total = simSampleCount(o);
    std::vector<SimulatedPing> pings;
    for (const double t : times) {
        SimulatedPing p = pingAt(o, t, o.snrMin, o.snrMax, o.tone, random);
        drawFading(o, p, fading);
        // Example: if seconds x rate is 100.4, total is 100, and a time at 100.3 samples starts at
        // 100 and is dropped.
        if (p.start < total) pings.push_back(p);
    }
    // The second station gets planned pings only when it has both an SNR and a rate per minute;
    // otherwise it is steady.
    if (o.qrmSnrDb && o.qrmPerMinute) {
        SimRandom qrm(o.seed, qrmPlanStream);
        const double top = *o.qrmSnrDb;
        for (const double t : poissonTimes(*o.qrmPerMinute, quietSeconds(o), o.seconds, qrm)) {
            // Example: a top of 10 dB with snrMin 0 and snrMax 20 draws peaks within -10..10 dB.
            SimulatedPing p = pingAt(o, t, top - (o.snrMax - o.snrMin), top, o.tone + o.qrmOffsetHz, qrm);
            p.station = 1;
            drawFading(o, p, qrm);
            if (p.start < total) pings.push_back(p);
        }
        // The stable sort keeps the wanted station's ping ahead of the second station's when both
        // start on the same sample.
        std::stable_sort(pings.begin(), pings.end(),
                         [](const SimulatedPing& a, const SimulatedPing& b) { return a.start < b.start; });
    }
    return pings;
}

// Milliseconds are truncated; for example, sample 22049 at 22050 Hz prints as 999.
std::string truthLine(const SimulatedPing& p, int32_t rate) {
    char line[96];
    std::snprintf(line, sizeof line, "%lld %lld %.1f %.1f", static_cast<long long>(p.start * 1000 / rate),
                  static_cast<long long>(p.end * 1000 / rate), p.peakSnrDb, p.toneHz);
    return line;
}

MeteorSignal::MeteorSignal(const MeteorSimOptions& o, std::vector<SimulatedPing> pings)
    : o_(o), quiet_(quietSamples(o)), noise_(o.seed, noiseStream), crashNoise_(o.seed, crashNoiseStream) {
    // addStation relies on each station's trails being ordered by start, so the copy is sorted
    // here whatever order the caller gave.
    std::sort(pings.begin(), pings.end(),
              [](const SimulatedPing& a, const SimulatedPing& b) { return a.start < b.start; });
    const bool second = o.qrmSnrDb.has_value();
    stations_.resize(second ? 2 : 1);
    for (const SimulatedPing& p : pings) {
        // Any nonzero station number goes to index 1. Such pings are dropped when the options have
        // no second-station SNR.
        if (p.station == 0 || second) stations_[static_cast<size_t>(p.station != 0)].trails.push_back(trailOf(p));
    }
    // Loads the text into the keyer, sets its unit length from rate, speed and tone, and builds
    // its pattern. steadyStep is used only by a steady second station.
    const auto key = [&](Station& s, const std::string& text, int32_t speed, double toneHz) {
        loadTxText(s.keyer, text);
        s.keyer.unitSamples = keyerUnitSamples({o.rate, speed, static_cast<int32_t>(toneHz)});
        loadPattern(s.keyer);
        s.steadyStep = 6.2831852 / (static_cast<double>(o.rate) / toneHz);
    };
    key(stations_[0], o.text, o.speed, o.tone);
    if (second) {
        key(stations_[1], o.qrmText, o.qrmSpeed.value_or(o.speed), o.tone + o.qrmOffsetHz);
        // A steady second station is heard at this fixed amplitude whenever its key is down, with
        // no trails.
        if (!o.qrmPerMinute) stations_[1].steadyAmplitude = amplitudeForSnr(*o.qrmSnrDb, o.noise, o.rate);
    }
    planCrashes();
}

MeteorSignal::Trail MeteorSignal::trailOf(const SimulatedPing& p) const {
    Trail t{p, 0, 0, 0};
    // Both the rise length and the fade time are rounded to whole samples.
    t.peak = p.start + std::llround(pingRiseMs * o_.rate / 1000);
    const double fadeMs =
        p.amplitude > negligibleAmplitude ? p.decayMs * std::log(p.amplitude / negligibleAmplitude) : 0;
    t.stop = t.peak + std::llround(fadeMs * o_.rate / 1000) + 1;
    // The keyer's own tone step, at this ping's frequency.
    t.step = 6.2831852 / (static_cast<double>(o_.rate) / p.toneHz);
    return t;
}

// A crash: one to five impulses within 20 ms, each white noise of 3 to 20
// times the noise's deviation decaying in 0.2 to 1.5 ms: the clicks of a
// distant lightning stroke through the receiver's filter.
void MeteorSignal::planCrashes() {
    SimRandom random(o_.seed, crashPlanStream);
    for (const double t : poissonTimes(o_.crashesPerMinute, quietSeconds(o_), o_.seconds, random)) {
        // uniform() stays below 1, so each crash has 1 to 5 impulses.
        const int impulses = 1 + static_cast<int>(random.uniform() * 5);
        for (int i = 0; i < impulses; ++i) {
            Impulse p{};
            p.start = std::llround((t + random.uniform(0, 0.02)) * o_.rate);
            p.sigma = o_.noise * random.uniform(3, 20);
            p.decaySamples = random.uniform(0.2, 1.5) / 1000 * o_.rate;
            // The impulse is cut after six decay constants, where exp(-6) leaves about 0.25% of
            // sigma.
            p.stop = p.start + std::llround(6 * p.decaySamples) + 1;
            impulses_.push_back(p);
        }
    }
    // Sorted so that crashAt can move firstImpulse_ forward past impulses that have ended.
    std::sort(impulses_.begin(), impulses_.end(), [](const Impulse& a, const Impulse& b) { return a.start < b.start; });
}

double MeteorSignal::trailAt(const Trail& t, int64_t n, uint32_t phase) const {
    if (n < t.ping.start || n >= t.stop) return 0;
    double gain;
    if (n < t.peak) {
        // A raised-cosine rise: no click at the trail's start.
        gain = 0.5 * (1 - std::cos(std::numbers::pi * static_cast<double>(n - t.ping.start) /
                                   static_cast<double>(t.peak - t.ping.start)));
    } else {
        gain = std::exp(-static_cast<double>(n - t.peak) * 1000 / (t.ping.decayMs * o_.rate));
    }
    if (t.ping.fadeDepth > 0) {
        // Two paths: |1 + a e^(j theta)|, its peaks at the trail's level.
        const double a = t.ping.fadeDepth;
        const double theta = twoPi * o_.fadeHz * static_cast<double>(n - t.ping.start) / o_.rate + t.ping.fadePhase;
        // The gain is 1 where the paths are in phase, and (1 - a)/(1 + a) where they oppose.
        gain *= std::sqrt(1 + a * a + 2 * a * std::cos(theta)) / (1 + a);
    }
    // phase is the station's counter, which restarts at 0 at each key-down. Every trail of a
    // station therefore starts each element at the same phase.
    return t.ping.amplitude * gain * std::sin(t.step * phase);
}

void MeteorSignal::addStation(Station& s, double& v) {
    // The keyer is advanced once per sample whether or not the key is down, which keeps the keying
    // on time. While the key is up, nothing is added and the tone phase restarts.
    if (!nextUnit(s.keyer)) {
        s.tonePhase = 0;
        return;
    }
    if (s.steadyAmplitude > 0) v += s.steadyAmplitude * std::sin(s.steadyStep * s.tonePhase);
    while (s.firstLive < s.trails.size() && s.trails[s.firstLive].stop <= position_) ++s.firstLive;
    // The loop stops at the first trail that has not started yet, which relies on the start order
    // set in the constructor.
    for (size_t t = s.firstLive; t < s.trails.size() && s.trails[t].ping.start <= position_; ++t)
        v += trailAt(s.trails[t], position_, s.tonePhase);
    ++s.tonePhase;
}

double MeteorSignal::crashAt(int64_t n) {
    while (firstImpulse_ < impulses_.size() && impulses_[firstImpulse_].stop <= n) ++firstImpulse_;
    double v = 0;
    for (size_t i = firstImpulse_; i < impulses_.size() && impulses_[i].start <= n; ++i) {
        const Impulse& p = impulses_[i];
        // An impulse that has ended but sits behind one that is still live is skipped here.
        if (n >= p.stop) continue;
        // Each live impulse draws its own gaussian on every sample, from a stream kept apart from
        // the background noise.
        v += p.sigma * std::exp(-static_cast<double>(n - p.start) / p.decaySamples) * crashNoise_.gaussian();
    }
    return v;
}

void MeteorSignal::next(int8_t* out, int64_t count) {
    for (int64_t i = 0; i < count; ++i, ++position_) {
        // Noise is drawn on every sample, including the quiet ones, so the noise after the quiet
        // point does not depend on quietMs.
        double v = o_.noise * noise_.gaussian();
        addStation(stations_[0], v);
        if (stations_.size() > 1) addStation(stations_[1], v);
        if (!impulses_.empty()) v += crashAt(position_);
        // Before the receiver is switched on, nothing at all.
        out[i] = position_ < quiet_ ? 0 : static_cast<int8_t>(std::clamp<long>(std::lround(v), -128, 127));
    }
}

// Uses the same plan for the samples and for truth.
std::vector<int8_t> simulate(const MeteorSimOptions& o, std::vector<SimulatedPing>* truth) {
    std::vector<SimulatedPing> pings = planPings(o);
    std::vector<int8_t> samples(static_cast<size_t>(simSampleCount(o)));
    MeteorSignal(o, pings).next(samples.data(), static_cast<int64_t>(samples.size()));
    if (truth) *truth = std::move(pings);
    return samples;
}

std::string writeSimulation(const MeteorSimOptions& o, const std::filesystem::path& wav,
                            const std::optional<std::filesystem::path>& truth, std::vector<SimulatedPing>* pings) {
    // The plan is drawn once and used for both the samples and the truth file, so the two always
    // agree.
    const std::vector<SimulatedPing> plan = planPings(o);
    const int64_t total = simSampleCount(o);
    std::ofstream file(wav, std::ios::binary | std::ios::trunc);
    if (!file) return "cannot create " + wav.string();
    // The header of an empty file, with the sizes of the whole one put in.
    std::string header = wavFileBytes(nullptr, 0, o.rate);
    const auto put32 = [&](size_t at, uint32_t v) {
        for (int i = 0; i < 4; ++i) header[at + static_cast<size_t>(i)] = static_cast<char>((v >> (8 * i)) & 0xff);
    };
    // The sizes are written little-endian at byte offsets 4 and 42. The SimLimits keep them within
    // 32 bits: at most 3600 x 192000 = 691200000 samples.
    put32(4, static_cast<uint32_t>(total + 38));
    put32(42, static_cast<uint32_t>(total));
    file.write(header.data(), static_cast<std::streamsize>(header.size()));

    MeteorSignal signal(o, plan);
    constexpr int64_t piece = 1 << 16;
    std::vector<int8_t> samples(piece);
    std::vector<char> bytes(piece);
    // Writing stops at the first failed write, and the failure shows up after close.
    for (int64_t done = 0; done < total && file; done += piece) {
        const int64_t n = std::min(piece, total - done);
        signal.next(samples.data(), n);
        // Flipping the top bit turns signed samples into WAV's unsigned 8-bit form: -128 becomes 0
        // and 0 becomes 128.
        for (int64_t i = 0; i < n; ++i) bytes[static_cast<size_t>(i)] = static_cast<char>(samples[static_cast<size_t>(i)] ^ 0x80);
        file.write(bytes.data(), static_cast<std::streamsize>(n));
    }
    file.close();
    if (!file) return "cannot write " + wav.string();

    // The truth file is written only after the WAV file succeeded.
    if (truth) {
        std::ofstream lines(*truth, std::ios::trunc);
        if (!lines) return "cannot create " + truth->string();
        for (const SimulatedPing& p : plan) lines << truthLine(p, o.rate) << '\n';
        lines.close();
        if (!lines) return "cannot write " + truth->string();
    }
    if (pings) *pings = plan;
    return {};
}
