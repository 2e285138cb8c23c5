#include "analysis/envelope.h"

#include <algorithm>
#include <atomic>
#include <thread>

namespace {

// Positions are independent, so the window thread and helpers take pieces
// of a stretch as they come free. A helper that gets no processor time on a
// busy machine then only holds up the piece it has started.
class SharedFill {
public:
    SharedFill(ToneEnvelope& e, const ToneDetector& d, std::span<const int8_t> samples, int64_t first,
               int64_t count, int64_t into)
        : e_(e), d_(d), samples_(samples), first_(first), count_(count), into_(into) {}

    int64_t pieceSize() const { return std::clamp<int64_t>(2000000 / std::max(d_.rounds, 1), 256, 1 << 16); }

    // Computes pieces until none is left; calls `done(from, to)` after each.
    template <typename Done>
    void work(Done done) {
        const int64_t size = pieceSize();
        std::vector<int64_t> powers(static_cast<size_t>(size));
        for (;;) {
            const int64_t from = next_.fetch_add(size);
            if (from >= count_) return;
            const int64_t n = std::min(size, count_ - from);
            tonePowers(d_, samples_, first_ + from, n, powers.data());
            for (int64_t i = 0; i < n; ++i) {
                e_[static_cast<size_t>(into_ + from + i)] = static_cast<uint32_t>(
                    std::clamp<int64_t>(powers[static_cast<size_t>(i)], 0, envelopeCeiling));
            }
            done(from, from + n);
        }
    }

private:
    ToneEnvelope& e_;
    const ToneDetector& d_;
    std::span<const int8_t> samples_;
    int64_t first_, count_, into_;
    std::atomic<int64_t> next_{0};
};

int helperCount(int64_t work) {
    if (work < 2000000) return 0;
    return static_cast<int>(std::clamp<unsigned>(std::thread::hardware_concurrency(), 1, 8)) - 1;
}

}  // namespace

void fillEnvelope(ToneEnvelope& e, const ToneDetector& d, std::span<const int8_t> samples,
                  const AnalysisRange& range, ProgressTrace* trace) {
    int64_t into = 0;
    for (const SampleSpan& span : {range.first, range.second}) {
        if (span.isNone()) continue;
        progressLine(trace);
        const int64_t n = span.length();
        SharedFill fill(e, d, samples, span.start, n, into);
        std::vector<std::thread> helpers;
        for (int h = helperCount(n * d.rounds); h > 0; --h) {
            helpers.emplace_back([&fill] { fill.work([](int64_t, int64_t) {}); });
        }
        ProgressDots dots(trace, n);
        fill.work([&](int64_t from, int64_t to) { dots.through(from, to); });
        for (auto& h : helpers) h.join();
        // The helpers' pieces, in order with the rest.
        ProgressDots all(trace, n);
        all.through(0, n);
        into += n;
    }
}

namespace {

// Stages run in stretches of plain loops the compiler can vectorise, with
// the progress dots of each stretch drawn after it.
constexpr int64_t stretch = 8192;

}  // namespace

void peakHold(ToneEnvelope& e, int64_t total, ProgressTrace* trace) {
    ProgressDots dots(trace, total);
    uint32_t* v = e.data();
    for (int64_t from = 0; from + 3 < total; from += stretch) {
        const int64_t to = std::min(from + stretch, total - 3);
        // Each value reads only successors not yet written: the old values.
        for (int64_t p = from; p < to; ++p) v[p] = std::max(std::max(v[p], v[p + 1]), v[p + 2]);
        dots.through(from, to);
    }
}

void normaliseSegments(ToneEnvelope& e, int64_t total, int64_t segment) {
    if (total <= 0) return;
    uint32_t* v = e.data();
    uint32_t m = v[0];
    int64_t n = 0;
    for (int64_t p = 1; p < total; ++p) {
        // On to the next boundary: a multiple of the segment, or the end.
        int64_t boundary = total - 1;
        if (segment > 0) boundary = std::min(boundary, (p + segment - 1) / segment * segment);
        for (; p < boundary; ++p) m = std::max(m, v[p]);
        m = std::max(m, v[p]);
        // A segment without any tone runs on to the next boundary.
        if (m == 0) continue;
        scaleStretch(v + n, p - n + 1, 100000.0f / static_cast<float>(m));
        if (p == total - 1) continue;
        ++p;
        n = p;
        m = v[p];
    }
}

void normaliseWhole(ToneEnvelope& e, int64_t total) {
    if (e.empty()) return;
    const uint32_t m = total <= 1 ? e[0] : *std::max_element(e.begin(), e.begin() + total);
    if (m == 0) return;
    const float factor = 100000.0f / static_cast<float>(m);
    scaleStretch(e.data(), total, factor);
}

void smoothEnvelope(ToneEnvelope& e, int64_t total, ProgressTrace* trace) {
    uint32_t* v = e.data();
    for (int pass = 0; pass < 4; ++pass) {
        progressLine(trace);
        ProgressDots dots(trace, total);
        for (int64_t from = 0; from + 4 < total; from += stretch) {
            const int64_t to = std::min(from + stretch, total - 4);
            for (int64_t p = from; p < to; ++p) v[p] = (v[p] + v[p + 1] + v[p + 2] + v[p + 3]) >> 2;
            dots.through(from, to);
        }
    }
}
