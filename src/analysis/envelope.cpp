#include "analysis/envelope.h"

#include <algorithm>
#include <thread>

namespace {

// Positions are independent, so a long stretch is shared between threads.
void powersInParallel(const ToneDetector& d, std::span<const int8_t> samples, int64_t first, int64_t count,
                      int64_t* out) {
    const int64_t work = count * std::max(d.rounds, 1);
    const int threads = static_cast<int>(std::clamp<unsigned>(std::thread::hardware_concurrency(), 1, 8));
    if (threads == 1 || work < 200000) {
        tonePowers(d, samples, first, count, out);
        return;
    }
    std::vector<std::thread> helpers;
    const int64_t share = (count + threads - 1) / threads;
    for (int t = 1; t < threads; ++t) {
        const int64_t from = std::min(count, t * share);
        const int64_t n = std::min(count, from + share) - from;
        if (n > 0)
            helpers.emplace_back([&, from, n] { tonePowers(d, samples, first + from, n, out + from); });
    }
    tonePowers(d, samples, first, std::min(share, count), out);
    for (auto& h : helpers) h.join();
}

}  // namespace

void fillEnvelope(ToneEnvelope& e, const ToneDetector& d, std::span<const int8_t> samples,
                  const AnalysisRange& range, ProgressTrace* trace) {
    int64_t next = 0;
    // Chunks keep the progress dots moving while the work runs.
    const int64_t chunk = std::clamp<int64_t>(4000000 / std::max(d.rounds, 1), 4096, 1 << 20);
    std::vector<int64_t> powers;
    for (const SampleSpan& span : {range.first, range.second}) {
        if (span.isNone()) continue;
        progressLine(trace);
        const int64_t n = span.length();
        ProgressDots dots(trace, n);
        powers.resize(static_cast<size_t>(std::min(chunk, n)));
        for (int64_t done = 0; done < n; done += chunk) {
            const int64_t count = std::min(chunk, n - done);
            powersInParallel(d, samples, span.start + done, count, powers.data());
            for (int64_t i = 0; i < count; ++i) {
                e[static_cast<size_t>(next++)] = static_cast<uint32_t>(
                    std::clamp<int64_t>(powers[static_cast<size_t>(i)], 0, envelopeCeiling));
            }
            dots.through(done, done + count);
        }
    }
}

void peakHold(ToneEnvelope& e, int64_t total, ProgressTrace* trace) {
    ProgressDots dots(trace, total);
    for (int64_t p = 0; p + 3 < total; ++p) {
        e[p] = std::max({e[p], e[p + 1], e[p + 2]});
        dots.at(p);
    }
}

void normaliseSegments(ToneEnvelope& e, int64_t total, int64_t segment) {
    if (total <= 0) return;
    uint32_t m = e[0];
    int64_t n = 0;
    for (int64_t p = 1; p < total; ++p) {
        m = std::max(m, e[p]);
        const bool boundary = (segment > 0 && p % segment == 0) || p == total - 1;
        if (!boundary || m == 0) continue;
        const float factor = 100000.0f / static_cast<float>(m);
        for (int64_t q = n; q <= p; ++q) e[q] = scaled(e[q], factor);
        if (p == total - 1) continue;
        ++p;
        n = p;
        m = e[p];
    }
}

void normaliseWhole(ToneEnvelope& e, int64_t total) {
    if (e.empty()) return;
    const uint32_t m = total <= 1 ? e[0] : *std::max_element(e.begin(), e.begin() + total);
    if (m == 0) return;
    const float factor = 100000.0f / static_cast<float>(m);
    for (int64_t p = 0; p < total; ++p) e[p] = scaled(e[p], factor);
}

void smoothEnvelope(ToneEnvelope& e, int64_t total, ProgressTrace* trace) {
    for (int pass = 0; pass < 4; ++pass) {
        progressLine(trace);
        ProgressDots dots(trace, total);
        for (int64_t p = 0; p + 4 < total; ++p) {
            e[p] = (e[p] + e[p + 1] + e[p + 2] + e[p + 3]) >> 2;
            dots.at(p);
        }
    }
}
