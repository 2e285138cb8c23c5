#include "analysis/ping_measure.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace {

// Where between three bins the top of a symmetric peak lies, -0.5..0.5.
double peakOffset(double left, double middle, double right) {
    const double curve = left - 2 * middle + right;
    if (curve >= 0) return 0;
    return std::clamp(0.5 * (left - right) / curve, -0.5, 0.5);
}

}  // namespace

std::optional<PingMeasure> measurePing(const PingCandidate& c, const SearchGeometry& g) {
    const int32_t bins = g.bins();
    const auto strongest = std::max_element(c.energy.begin(), c.energy.end());
    const auto k = static_cast<int32_t>(strongest - c.energy.begin());
    // On the outermost bins the tone lies beyond the band searched.
    if (k == 0 || k == bins - 1) return std::nullopt;
    PingMeasure m;
    const auto e = [&](int32_t j) { return c.energy[static_cast<size_t>(j)]; };
    m.offsetHz = g.binHz(k) + g.binSpacing * peakOffset(e(k - 1), e(k), e(k + 1));
    if (std::abs(m.offsetHz) > pingSearchHalfBandHz) return std::nullopt;

    // The tone's power above the noise in each frame, on the bin nearest to
    // it, taken back to a tone on the bin's centre.
    const auto near = static_cast<int32_t>(std::lround(m.offsetHz / g.binSpacing)) + g.binsEachSide;
    const double response = frameResponse(g, m.offsetHz - g.binHz(near));
    const int64_t rows = c.rows(bins);
    std::vector<double> tone(static_cast<size_t>(rows));
    double peak = 0;
    for (int64_t i = 0; i < rows; ++i) {
        tone[static_cast<size_t>(i)] = c.ratios[static_cast<size_t>(i * bins + near)] / response - 1;
        if (c.rowsFrom + i >= c.firstFrame && c.rowsFrom + i <= c.lastFrame)
            peak = std::max(peak, tone[static_cast<size_t>(i)]);
    }
    m.snrDb = 10 * std::log10(std::max(peak / zeroDbRatio(g), 1e-3));

    // The first frame at 0 dB or more, and the last one of a cluster of them:
    // below 0 dB a fading ping still throws a single frame over now and then.
    const double zero = zeroDbRatio(g);
    const int64_t last = std::min(c.lastFrame, c.rowsFrom + rows - 1);
    const auto at = [&](int64_t f) { return tone[static_cast<size_t>(f - c.rowsFrom)]; };
    // The first frame at 0 dB or more that a fifth of the window after it
    // follows: noise alone throws a single frame over now and then.
    const int64_t reach = g.smoothHalf;  // half a window of seven dots
    const int64_t needed = std::max<int64_t>(2, (2 * reach + 1) / 5);
    m.firstFrame = -1;
    int64_t single = -1;  // without such a cluster, the first frame alone
    for (int64_t f = c.rowsFrom; f <= last && m.firstFrame < 0; ++f) {
        if (at(f) < zero) continue;
        if (single < 0) single = f;
        int64_t bright = 0;
        for (int64_t u = f; u <= std::min(f + 2 * reach, last); ++u) bright += at(u) >= zero ? 1 : 0;
        if (bright >= needed) m.firstFrame = f;
    }
    if (m.firstFrame < 0) m.firstFrame = single;
    if (m.firstFrame < 0) return std::nullopt;
    m.lastFrame = m.firstFrame;
    std::vector<double> window;
    for (int64_t t = last; t >= m.firstFrame; --t) {
        window.clear();
        for (int64_t f = std::max(t - reach, c.rowsFrom); f <= std::min(t + reach, last); ++f) window.push_back(at(f));
        const auto top = window.begin() + static_cast<std::ptrdiff_t>(0.8 * static_cast<double>(window.size() - 1));
        std::nth_element(window.begin(), top, window.end());
        if (*top < zero) continue;
        for (int64_t f = std::min(t + reach, last); f >= m.firstFrame; --f) {
            if (at(f) >= zero) {
                m.lastFrame = f;
                break;
            }
        }
        break;
    }
    return m;
}
