// The envelope wave view of a 60 s Main Buffer at 44100 Hz: the extents of
// the 445 columns by the program's code against the plain one-sample-at-a-time
// rule (they must agree on every column, or the run stops), and a whole
// redraw: background, then each column's line into a 445 x 173 picture.
#include "view/wave_envelope.h"
#include "view/wave_geometry.h"

#include <QImage>
#include <benchmark/benchmark.h>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <random>

namespace {

constexpr int32_t rate = 44100;
constexpr int32_t seconds = 60;

// Noise with a keyed 2000 Hz tone now and then.
SampleBuffer& minute(int32_t zoom) {
    static SampleBuffer b = [] {
        SampleBuffer s;
        s.length = rate * seconds;
        s.data = std::make_unique<int8_t[]>(static_cast<size_t>(s.length));
        std::mt19937 random(11);
        std::normal_distribution<double> noise(0, 8);
        for (int32_t i = 0; i < s.length; ++i) {
            const bool keyed = (i / 4410) % 7 == 3 && (i / 66) % 3 != 0;
            const double tone = keyed ? 80 * std::sin(2 * M_PI * 2000.0 * i / rate) : 0;
            s.data[static_cast<size_t>(i)] = static_cast<int8_t>(std::clamp(std::lround(tone + noise(random)), -128L, 127L));
        }
        return s;
    }();
    b.zoom = zoom;
    b.viewStart = zoom == 1 ? 0 : b.length / 3;
    return b;
}

void checkIdentical(int32_t zoom) {
    ColumnExtents fast, plain;
    envelopeColumns(minute(zoom), 0, viewWidth, fast);
    envelopeColumnsPlain(minute(zoom), 0, viewWidth, plain);
    if (fast != plain) {
        std::fprintf(stderr, "envelope columns differ at zoom %d\n", zoom);
        std::abort();
    }
}

void ProgramColumns(benchmark::State& state) {
    const auto zoom = static_cast<int32_t>(state.range(0));
    checkIdentical(zoom);
    ColumnExtents e;
    for (auto _ : state) {
        envelopeColumns(minute(zoom), 0, viewWidth, e);
        benchmark::DoNotOptimize(e.data());
    }
}

void PlainColumns(benchmark::State& state) {
    const auto zoom = static_cast<int32_t>(state.range(0));
    ColumnExtents e;
    for (auto _ : state) {
        envelopeColumnsPlain(minute(zoom), 0, viewWidth, e);
        benchmark::DoNotOptimize(e.data());
    }
}

// The columns, then the picture: what a full redraw in envelope mode costs.
void EnvelopeRedraw(benchmark::State& state) {
    const auto zoom = static_cast<int32_t>(state.range(0));
    QImage layer(viewWidth, viewHeight, QImage::Format_RGB32);
    const QRgb background = qRgb(32, 32, 32), signal = qRgb(0, 255, 0);
    ColumnExtents e;
    for (auto _ : state) {
        layer.fill(background);
        envelopeColumns(minute(zoom), 0, viewWidth, e);
        for (int x = 0; x < viewWidth; ++x) {
            if (e[static_cast<size_t>(x)].empty()) continue;
            for (int y = sampleRow(e[static_cast<size_t>(x)].low); y <= sampleRow(e[static_cast<size_t>(x)].high); ++y)
                reinterpret_cast<QRgb*>(layer.scanLine(y))[x] = signal;
        }
        benchmark::DoNotOptimize(layer.constBits());
    }
}

}  // namespace

BENCHMARK(ProgramColumns)->Arg(1)->Arg(200)->Unit(benchmark::kMicrosecond);
BENCHMARK(PlainColumns)->Arg(1)->Arg(200)->Unit(benchmark::kMicrosecond);
BENCHMARK(EnvelopeRedraw)->Arg(1)->Arg(200)->Unit(benchmark::kMicrosecond);

BENCHMARK_MAIN();
