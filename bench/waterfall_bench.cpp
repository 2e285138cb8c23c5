// The waterfall and the level meter as the program runs them while it
// records: each 100 ms tick computes the rows the capture completed (FFTW,
// the loudest frame per bin), draws their picture lines, and measures the
// tick's samples for the meter. A minute of the simulator's band (noise and
// pings) at the default 22050 Hz and at 48000 Hz, in the designed window's
// waterfall (322 x 393). The counter `core_percent` is the share of one core
// this takes for a second of recording; `full_ms` times a whole redraw (the
// shown buffer changed).
#include "meteor_sim.h"
#include "view/level_meter.h"
#include "view/waterfall_render.h"
#include "view/waterfall_rows.h"

#include <QImage>
#include <benchmark/benchmark.h>
#include <ctime>
#include <map>

namespace {

double threadCpuSeconds() {
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) * 1e-9;
}

constexpr int width = 322;
constexpr int rowsShown = 393;
constexpr int ticksASecond = 10;

const std::vector<int8_t>& band(int32_t rate) {
    static std::map<int32_t, std::vector<int8_t>> made;
    auto it = made.find(rate);
    if (it == made.end()) {
        MeteorSimOptions o;
        o.rate = rate;
        o.seconds = 60;
        o.text = "QZ3RTW QZ7XK <";
        o.perMinute = 20;
        o.seed = 5;
        it = made.emplace(rate, simulate(o)).first;
    }
    return it->second;
}

void WaterfallWhileRecording(benchmark::State& st) {
    const auto rate = static_cast<int32_t>(st.range(0));
    const std::vector<int8_t>& loop = band(rate);
    const auto length = static_cast<int32_t>(loop.size());
    WaterfallRows rows;
    rows.reset(rate, length, rowsShown);
    const WaterfallGrid& g = rows.grid();
    QImage image(width, g.rows, QImage::Format_RGB32);
    const WaterfallBand shown = waterfallBand(false, 2000);
    const double range = waterfallRangeDb(50);
    LevelWatch watch(rate);
    const int32_t perTick = rate / ticksASecond;
    int32_t fed = 0;
    int64_t seconds = 0;
    const double cpuBefore = threadCpuSeconds();
    for (auto _ : st) {
        for (int t = 0; t < ticksASecond; ++t) {
            const int32_t to = std::min(fed + perTick, length);
            const std::span<const int8_t> tick(loop.data() + fed, static_cast<size_t>(to - fed));
            LevelSum level;
            level.add(tick);
            watch.add(tick);
            benchmark::DoNotOptimize(level.reading());
            const int32_t first = g.rowOf(fed);
            const int32_t count = g.rowOf(to) - first;
            rows.compute(loop, true, first, count);
            for (int32_t r = first; r < first + count; ++r)
                drawWaterfallLine(image, waterfallLineOf(g.rows, r), rows, r, shown, range);
            fed = to == length ? 0 : to;
        }
        ++seconds;
    }
    st.counters["core_percent"] = (threadCpuSeconds() - cpuBefore) / static_cast<double>(seconds) * 100.0;
}
BENCHMARK(WaterfallWhileRecording)->Arg(22050)->Arg(48000)->Unit(benchmark::kMillisecond);

void WaterfallFullRedraw(benchmark::State& st) {
    const auto rate = static_cast<int32_t>(st.range(0));
    const std::vector<int8_t>& loop = band(rate);
    WaterfallRows rows;
    QImage image(width, rowsShown, QImage::Format_RGB32);
    const WaterfallBand shown = waterfallBand(false, 2000);
    for (auto _ : st) {
        rows.reset(rate, static_cast<int32_t>(loop.size()), rowsShown);
        rows.compute(loop, true, 0, rows.grid().rows);
        for (int32_t r = 0; r < rows.grid().rows; ++r)
            drawWaterfallLine(image, waterfallLineOf(rows.grid().rows, r), rows, r, shown, waterfallRangeDb(50));
    }
}
BENCHMARK(WaterfallFullRedraw)->Arg(22050)->Arg(48000)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
