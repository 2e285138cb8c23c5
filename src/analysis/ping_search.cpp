#include "analysis/ping_search.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace {

// The band a ping can take: the search band and the keying's main lobe
// (one over the dot length) on either side of it.
double passBand(const PingSearch& s) { return pingSearchHalfBandHz + s.speed / 6.0; }

}  // namespace

int64_t SearchGeometry::framesIn(double seconds) const {
    return std::max<int64_t>(1, std::llround(seconds / frameSeconds()));
}

SearchGeometry searchGeometry(const PingSearch& s) {
    SearchGeometry g;
    const int32_t rate = std::max(s.sampleRate, 1);
    const int32_t speed = std::max(s.speed, 1);
    g.passHz = passBand(s);
    // A baseband rate of five times the pass band leaves a wide transition,
    // so the filter stays short.
    g.decimation = std::max(1, static_cast<int32_t>(rate / (5 * g.passHz)));
    g.basebandRate = static_cast<double>(rate) / g.decimation;
    // Hann-windowed: a transition of about 3.3 / taps of the input rate.
    const double transition = std::max(g.basebandRate - 2 * g.passHz, g.passHz / 2);
    g.taps = static_cast<int32_t>(std::ceil(3.3 * rate / transition)) | 1;

    const double dotSeconds = 6.0 / speed;
    g.frameLength = std::max(2, static_cast<int32_t>(std::lround(dotSeconds * g.basebandRate)));
    g.hop = std::max(1, g.frameLength / 2);
    const double dotBandwidth = g.basebandRate / g.frameLength;
    // A tone half way between bins loses under 0.3 dB; slow speeds keep a
    // floor so the bins stay few.
    g.binSpacing = std::max(dotBandwidth / 4, 5.0);
    g.binsEachSide = static_cast<int32_t>(std::ceil(pingSearchHalfBandHz / g.binSpacing)) + 2;
    // Seven dots: a letter gap and a bit more, so a window always holds keying.
    g.smoothHalf = std::max(1, static_cast<int32_t>(std::lround(3.5 * g.frameLength / g.hop)));
    return g;
}

FrequencyRange searchableFrequencies(int32_t sampleRate, int32_t speed) {
    const SearchGeometry g = searchGeometry({sampleRate, 0, speed});
    // The bins reach this far from the frequency; the mirror image, twice the
    // distance to the edge away, brings the keying's lobe with it.
    const double bins = g.binsEachSide * g.binSpacing;
    const double lobe = g.basebandRate / g.frameLength;
    const auto margin = static_cast<int32_t>(std::ceil((bins + lobe) / 2));
    return {margin, sampleRate / 2 - margin};
}

bool searchFits(const PingSearch& s) {
    if (s.sampleRate <= 0 || s.speed <= 0) return false;
    const FrequencyRange r = searchableFrequencies(s.sampleRate, s.speed);
    return s.frequency >= r.low && s.frequency <= r.high;
}

double frameResponse(const SearchGeometry& g, double offsetHz) {
    const double x = std::numbers::pi * offsetHz / g.basebandRate;
    if (std::abs(std::sin(x)) < 1e-12) return 1;
    const double r = std::sin(x * g.frameLength) / (g.frameLength * std::sin(x));
    return r * r;
}
