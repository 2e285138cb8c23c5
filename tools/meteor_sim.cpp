#include "meteor_sim.h"

#include "buffers/wav_file.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <numbers>

namespace {

uint64_t splitMix(uint64_t& x) {
    uint64_t z = (x += 0x9e3779b97f4a7c15ULL);
    z = (z ^ (z >> 30)) * 0xbf58476d1ce4e5b9ULL;
    z = (z ^ (z >> 27)) * 0x94d049bb133111ebULL;
    return z ^ (z >> 31);
}

uint64_t rotl(uint64_t x, int k) { return (x << k) | (x >> (64 - k)); }

// Separate streams, so that the noise stays the same whatever the pings are.
constexpr uint64_t planStream = 1, noiseStream = 2;

// Below this a trail's amplitude no longer changes a rounded sample.
constexpr double negligibleAmplitude = 0.01;

bool keysSomething(const std::string& text) {
    for (const char c : text) {
        if (c == '<') break;
        if (std::strchr(txCodeTable(static_cast<unsigned char>(c)), '1')) return true;
    }
    return false;
}

std::string outside(const char* name, double low, double high) {
    char text[160];
    std::snprintf(text, sizeof text, "%s must lie within %g..%g", name, low, high);
    return text;
}

// Pings at least a second apart anywhere in the file: the free time is
// spread at random between them.
std::vector<double> exactTimes(const MeteorSimOptions& o, SimRandom& random) {
    const int32_t n = *o.pings;
    const double free = o.seconds - (n - 1);
    std::vector<double> times(static_cast<size_t>(n));
    for (double& t : times) t = random.uniform(0, free);
    std::sort(times.begin(), times.end());
    for (int32_t i = 0; i < n; ++i) times[static_cast<size_t>(i)] += i;
    return times;
}

std::vector<double> poissonTimes(const MeteorSimOptions& o, SimRandom& random) {
    std::vector<double> times;
    if (o.perMinute <= 0) return times;
    for (double t = random.exponential(60 / o.perMinute); t < o.seconds; t += random.exponential(60 / o.perMinute))
        times.push_back(t);
    return times;
}

}  // namespace

SimRandom::SimRandom(uint64_t seed, uint64_t stream) {
    uint64_t x = seed ^ (stream * 0xd1b54a32d192ed03ULL);
    for (uint64_t& s : s_) s = splitMix(x);
}

uint64_t SimRandom::next() {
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

double SimRandom::uniform() { return static_cast<double>(next() >> 11) * 0x1.0p-53; }

double SimRandom::gaussian() {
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

double SimRandom::exponential(double mean) { return -mean * std::log(1 - uniform()); }

std::string checkOptions(const MeteorSimOptions& o) {
    using L = SimLimits;
    if (o.text.empty()) return "--text is needed: the text the other station sends";
    if (o.text.size() > L::textMax) return "--text holds at most 89 characters";
    if (!keysSomething(o.text)) return "--text has nothing to key before its \"<\"";
    if (o.rate < L::rateMin || o.rate > L::rateMax) return outside("--rate", L::rateMin, L::rateMax);
    if (!(o.seconds > 0 && o.seconds <= L::secondsMax)) return "--seconds must lie above 0 and at most 3600";
    if (o.speed < L::speedMin || o.speed > L::speedMax) return outside("--speed", L::speedMin, L::speedMax);
    if (o.tone < L::toneMin || o.tone > L::toneMax) return outside("--tone", L::toneMin, L::toneMax);
    if (o.pings && (*o.pings < 0 || *o.pings - 1 >= o.seconds))
        return "--pings must lie within 0 and one per second of the file";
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
    return {};
}

int64_t simSampleCount(const MeteorSimOptions& o) { return std::llround(o.seconds * o.rate); }

double amplitudeForSnr(double snrDb, double sigma, int32_t rate) {
    return sigma * std::sqrt(std::pow(10.0, snrDb / 10) * 10000.0 / rate);
}

std::vector<SimulatedPing> planPings(const MeteorSimOptions& o) {
    SimRandom random(o.seed, planStream);
    const std::vector<double> times = o.pings ? exactTimes(o, random) : poissonTimes(o, random);
    const int64_t total = simSampleCount(o);
    std::vector<SimulatedPing> pings;
    for (const double t : times) {
        SimulatedPing p;
        p.start = static_cast<int64_t>(t * o.rate);
        p.peakSnrDb = random.uniform(o.snrMin, o.snrMax);
        p.decayMs = random.uniform(o.decayMinMs, o.decayMaxMs);
        p.toneHz = o.tone + random.uniform(-o.offsetHz, o.offsetHz);
        p.amplitude = amplitudeForSnr(p.peakSnrDb, o.noise, o.rate);
        // The SNR falls as the square of the amplitude: 0 dB after tau x ln(snr) / 2.
        const double above = std::max(p.peakSnrDb, 0.0) * std::log(10.0) / 10;
        const double lastsMs = pingRiseMs + p.decayMs * above / 2;
        p.end = std::min<int64_t>(total, p.start + std::llround(lastsMs * o.rate / 1000));
        if (p.start < total) pings.push_back(p);
    }
    return pings;
}

std::string truthLine(const SimulatedPing& p, int32_t rate) {
    char line[96];
    std::snprintf(line, sizeof line, "%lld %lld %.1f %.1f", static_cast<long long>(p.start * 1000 / rate),
                  static_cast<long long>(p.end * 1000 / rate), p.peakSnrDb, p.toneHz);
    return line;
}

MeteorSignal::MeteorSignal(const MeteorSimOptions& o, std::vector<SimulatedPing> pings)
    : o_(o), noise_(o.seed, noiseStream) {
    std::sort(pings.begin(), pings.end(),
              [](const SimulatedPing& a, const SimulatedPing& b) { return a.start < b.start; });
    for (const SimulatedPing& p : pings) {
        Trail t{p, 0, 0, 0};
        t.peak = p.start + std::llround(pingRiseMs * o.rate / 1000);
        const double fadeMs = p.amplitude > negligibleAmplitude
                                  ? p.decayMs * std::log(p.amplitude / negligibleAmplitude)
                                  : 0;
        t.stop = t.peak + std::llround(fadeMs * o.rate / 1000) + 1;
        // The keyer's own tone step, at this ping's frequency.
        t.step = 6.2831852 / (static_cast<double>(o.rate) / p.toneHz);
        trails_.push_back(t);
    }
    loadTxText(keyer_, o.text);
    keyer_.unitSamples = keyerUnitSamples({o.rate, o.speed, o.tone});
    loadPattern(keyer_);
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
    return t.ping.amplitude * gain * std::sin(t.step * phase);
}

void MeteorSignal::next(int8_t* out, int64_t count) {
    for (int64_t i = 0; i < count; ++i, ++position_) {
        const bool down = nextUnit(keyer_);
        double v = o_.noise * noise_.gaussian();
        if (down) {
            while (firstLive_ < trails_.size() && trails_[firstLive_].stop <= position_) ++firstLive_;
            for (size_t t = firstLive_; t < trails_.size() && trails_[t].ping.start <= position_; ++t)
                v += trailAt(trails_[t], position_, tonePhase_);
            ++tonePhase_;
        } else {
            tonePhase_ = 0;
        }
        out[i] = static_cast<int8_t>(std::clamp<long>(std::lround(v), -128, 127));
    }
}

std::vector<int8_t> simulate(const MeteorSimOptions& o, std::vector<SimulatedPing>* truth) {
    std::vector<SimulatedPing> pings = planPings(o);
    std::vector<int8_t> samples(static_cast<size_t>(simSampleCount(o)));
    MeteorSignal(o, pings).next(samples.data(), static_cast<int64_t>(samples.size()));
    if (truth) *truth = std::move(pings);
    return samples;
}

std::string writeSimulation(const MeteorSimOptions& o, const std::filesystem::path& wav,
                            const std::optional<std::filesystem::path>& truth, std::vector<SimulatedPing>* pings) {
    const std::vector<SimulatedPing> plan = planPings(o);
    const int64_t total = simSampleCount(o);
    std::ofstream file(wav, std::ios::binary | std::ios::trunc);
    if (!file) return "cannot create " + wav.string();
    // The header of an empty file, with the sizes of the whole one put in.
    std::string header = wavFileBytes(nullptr, 0, o.rate);
    const auto put32 = [&](size_t at, uint32_t v) {
        for (int i = 0; i < 4; ++i) header[at + static_cast<size_t>(i)] = static_cast<char>((v >> (8 * i)) & 0xff);
    };
    put32(4, static_cast<uint32_t>(total + 38));
    put32(42, static_cast<uint32_t>(total));
    file.write(header.data(), static_cast<std::streamsize>(header.size()));

    MeteorSignal signal(o, plan);
    constexpr int64_t piece = 1 << 16;
    std::vector<int8_t> samples(piece);
    std::vector<char> bytes(piece);
    for (int64_t done = 0; done < total && file; done += piece) {
        const int64_t n = std::min(piece, total - done);
        signal.next(samples.data(), n);
        for (int64_t i = 0; i < n; ++i) bytes[static_cast<size_t>(i)] = static_cast<char>(samples[static_cast<size_t>(i)] ^ 0x80);
        file.write(bytes.data(), static_cast<std::streamsize>(n));
    }
    file.close();
    if (!file) return "cannot write " + wav.string();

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
