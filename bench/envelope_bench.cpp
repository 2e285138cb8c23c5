// Decode's envelope of a minute at 44100 Hz: the program's code against a
// plain loop that computes one position at a time. Both must agree on every
// value; the run stops if they do not.
#include "analysis/morse_decoder.h"

#include <benchmark/benchmark.h>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <random>

namespace {

constexpr int32_t rate = 44100;
constexpr int32_t seconds = 60;

// A keyed 2000 Hz tone in noise: a dot, a gap, a dash, a long gap, over and
// over.
const SampleBuffer& minute() {
    // Built once on first use and shared by both benchmarks; the fixed seed 7 makes every run hear
    // the same minute.
    static SampleBuffer b = [] {
        SampleBuffer s;
        s.length = rate * seconds;
        s.data = std::make_unique<int8_t[]>(static_cast<size_t>(s.length));
        std::mt19937 random(7);
        std::uniform_int_distribution<int> noise(-20, 20);
        // One dot is 44100 * 6 / 2000 = 132 samples (integer division).
        const int dot = rate * 6 / 2000;
        for (int32_t i = 0; i < s.length; ++i) {
            // A cycle of 12 dots: phase 0 is keyed (the dot), 1 is a gap, 2 to 4 are keyed (the
            // dash), and 5 to 11 are the long gap.
            const int phase = (i / dot) % 12;
            const bool keyed = phase == 0 || (phase >= 2 && phase < 5);
            const double tone = keyed ? 90 * std::sin(2 * M_PI * 2000 * i / rate) : 0;
            // Tone of amplitude 90 plus noise of at most 20 stays within -110..110, inside int8_t.
            s.data[static_cast<size_t>(i)] = static_cast<int8_t>(std::lround(tone) + noise(random));
        }
        s.blockStart = 0;
        s.blockEnd = s.length;
        return s;
    }();
    return b;
}

// The detector exactly as the arithmetic reads, one position at a time.
int64_t plainPower(const ToneDetector& d, const int8_t* samples, int64_t size, int64_t i) {
    int64_t s1 = 0, s2 = 0;
    for (int64_t j = 0; j < d.N; ++j) {
        // Windows near the end read zeros past the buffer's length instead of stopping early.
        const int32_t x = i + j < size ? samples[i + j] : 0;
        // Each step's recurrence value is truncated to an integer before it is kept in s1 and s2.
        const int64_t s0 = static_cast<int64_t>(d.coefficient * static_cast<double>(s1) -
                                                static_cast<double>(s2) - static_cast<double>(x));
        s2 = s1;
        s1 = s0;
    }
    return powerFromState(d, s1, s2);
}

ToneEnvelope referenceEnvelope(const SampleBuffer& b, const DecodeParameters& p) {
    const AnalysisRange range = analysisRange(b);
    const int64_t total = range.total();
    // One entry more than the positions; the loops fill the first `total`, and the last stays 0.
    ToneEnvelope e(static_cast<size_t>(total + 1), 0);
    const ToneDetector d = makeToneDetector(p.sampleRate, p.width, p.frequency);
    int64_t next = 0;
    // `next` runs on across both spans, so a wrapped range lands in one unbroken envelope.
    for (const SampleSpan& span : {range.first, range.second}) {
        for (int64_t i = span.start; i < span.end; ++i) {
            const int64_t power = plainPower(d, b.data.get(), b.length, i);
            e[static_cast<size_t>(next++)] =
                static_cast<uint32_t>(std::clamp<int64_t>(power, 0, envelopeCeiling));
        }
    }
    peakHold(e, total, nullptr);
    normaliseSegments(e, total, dotLengths(p.sampleRate, p.speed).T10);
    smoothEnvelope(e, total, nullptr);
    return e;
}

DecodeParameters withWidth(int32_t width) { return {rate, 2000, 2000, width}; }

void checkIdentical(int32_t width) {
    // Index 1 is for width 50 and 0 for any other, so each registered width is checked once per
    // process.
    static bool checked[2] = {};
    bool& done = checked[width == 50 ? 1 : 0];
    if (done) return;
    done = true;
    const ToneEnvelope fast = decodeEnvelope(minute(), analysisRange(minute()), withWidth(width), nullptr);
    const ToneEnvelope plain = referenceEnvelope(minute(), withWidth(width));
    // A single differing value aborts the whole run, not just this benchmark.
    if (fast != plain) {
        std::fprintf(stderr, "envelopes differ at width %d\n", width);
        std::abort();
    }
}

void ProgramEnvelope(benchmark::State& state) {
    const auto width = static_cast<int32_t>(state.range(0));
    // The comparison runs before the timed loop, so its cost is not measured.
    checkIdentical(width);
    for (auto _ : state) {
        ToneEnvelope e = decodeEnvelope(minute(), analysisRange(minute()), withWidth(width), nullptr);
        benchmark::DoNotOptimize(e.data());
    }
}

void ReferenceEnvelope(benchmark::State& state) {
    const auto width = static_cast<int32_t>(state.range(0));
    for (auto _ : state) {
        ToneEnvelope e = referenceEnvelope(minute(), withWidth(width));
        benchmark::DoNotOptimize(e.data());
    }
}

}  // namespace

BENCHMARK(ProgramEnvelope)->Arg(1500)->Arg(50)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(2.0);
// The plain loop is slow, so it runs exactly two iterations instead of a minimum time.
BENCHMARK(ReferenceEnvelope)->Arg(1500)->Arg(50)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(2);

BENCHMARK_MAIN();
