// What the Pings window costs the window thread. The ticks over the wave
// view at every composition, with the whole loop in view, as the list grows
// to its cap: a long live search in a 60 s Main Buffer at 22050 Hz, where the
// capture has gone over all but the last minute's pings, and a "Find pings"
// in a long side buffer, whose pings the buffer all still holds. And the
// click on "Find pings" in an hour's buffer: the copy the search works on
// and the start of its thread (the search itself runs beside the window).
#include "analysis/ping_find_job.h"
#include "analysis/ping_log.h"
#include "view/view_geometry_constants.h"

#include <benchmark/benchmark.h>

#include <random>

namespace {

constexpr int32_t rate = 22050;
constexpr int32_t pingLength = rate / 5;
constexpr int heldPings = 60;  // a busy minute

SampleBuffer& fillNoise(BufferStore& store, int index, int32_t length) {
    SampleBuffer& b = store.buffers[static_cast<size_t>(index)];
    b.data = std::make_unique<int8_t[]>(static_cast<size_t>(length));
    b.length = length;
    b.zoom = 1;
    b.viewStart = 0;
    std::mt19937 random(7);
    for (int32_t i = 0; i < length; ++i) b.data[i] = static_cast<int8_t>(random());
    return b;
}

LogEntry ping(const BufferStore& store, int index, int32_t start, bool live) {
    LogEntry e;
    if (live) e.clockSeconds = 0;
    e.mark = markOf(store, index, start, start + pingLength);
    e.text = "QZ3RTW QZ7XK";
    return e;
}

// A live session: every ping but the last minute's was overwritten by a
// later pass of the loop, and set aside as the capture went over it.
void LiveSession(benchmark::State& state) {
    const auto pings = static_cast<int>(state.range(0));
    BufferStore store;
    SampleBuffer& loop = fillNoise(store, mainBufferIndex, 60 * rate);
    std::mt19937 random(11);
    std::uniform_int_distribution<int32_t> place(0, loop.length - pingLength - 1);
    PingLog log;
    for (int i = 0; i < pings; ++i) {
        const int32_t start = place(random);
        log.add(ping(store, mainBufferIndex, start, true));
        if (i < pings - heldPings) {
            for (int32_t k = start; k < start + pingLength; ++k) ++loop.data[static_cast<size_t>(k)];
            log.setAsideOverwritten(store, mainBufferIndex, start, start + pingLength);
        }
    }
    size_t ticks = 0;
    for (auto _ : state) {
        const std::vector<int32_t> starts = log.pingStarts(store, mainBufferIndex, 0, loop.length, viewWidth);
        ticks = starts.size();
        benchmark::DoNotOptimize(starts.data());
    }
    state.counters["ticks"] = static_cast<double>(ticks);
}

// An hour searched in one side buffer; its pings all still there.
void SearchedHour(benchmark::State& state) {
    const auto pings = static_cast<int>(state.range(0));
    BufferStore store;
    const SampleBuffer& hour = fillNoise(store, 3, 3600 * rate);
    PingLog log;
    const int32_t apart = (hour.length - pingLength) / pings;
    for (int i = 0; i < pings; ++i) log.add(ping(store, 3, i * apart, false));
    size_t ticks = 0;
    for (auto _ : state) {
        const std::vector<int32_t> starts = log.pingStarts(store, 3, 0, hour.length, viewWidth);
        ticks = starts.size();
        benchmark::DoNotOptimize(starts.data());
    }
    state.counters["ticks"] = static_cast<double>(ticks);
}

void FindPingsClick(benchmark::State& state) {
    BufferStore store;
    const SampleBuffer& hour = fillNoise(store, 3, static_cast<int32_t>(state.range(0)) * rate);
    for (auto _ : state) {
        std::vector<int8_t> samples(hour.data.get(), hour.data.get() + hour.length);
        PingFindJob job(std::move(samples), {rate, 2000, 2000}, {});
        state.PauseTiming();
        job.stop();
        state.ResumeTiming();
    }
}

}  // namespace

BENCHMARK(FindPingsClick)->Arg(60)->Arg(3600)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(LiveSession)->Arg(1000)->Arg(10000)->Arg(100000)->Unit(benchmark::kMicrosecond);
BENCHMARK(SearchedHour)->Arg(1000)->Arg(10000)->Arg(100000)->Unit(benchmark::kMicrosecond);

BENCHMARK_MAIN();
