// Editing a full Main Buffer (60 s at 44100 Hz) on the window thread: the
// operator waits for these, and a recording restarts only after them.
#include "buffers/buffer_editing.h"

#include <benchmark/benchmark.h>
#include <cstring>

namespace {

constexpr int32_t loopLength = 60 * 44100;

SampleBuffer fullLoop() {
    SampleBuffer b;
    b.data.reset(new int8_t[loopLength]);
    std::memset(b.data.get(), 3, loopLength);
    b.length = loopLength;
    return b;
}

// Crop of a wrapped five-second block, done in place in the loop buffer.
void BM_MainBufferWrappedCrop(benchmark::State& state) {
    SampleBuffer b = fullLoop();
    for (auto _ : state) {
        b.blockStart = loopLength - 2 * 44100;
        b.blockEnd = 3 * 44100;
        cropBlock(b, true);
        benchmark::DoNotOptimize(b.data.get());
    }
}
BENCHMARK(BM_MainBufferWrappedCrop)->Unit(benchmark::kMillisecond);

// Enter and Ctrl+F1..F10: a wrapped five-second block into a side buffer.
void BM_CopyFiveSecondsOut(benchmark::State& state) {
    SampleBuffer source = fullLoop();
    source.blockStart = loopLength - 2 * 44100;
    source.blockEnd = 3 * 44100;
    SampleBuffer target;
    for (auto _ : state) {
        copyBlock(source, target);
        benchmark::DoNotOptimize(target.data.get());
    }
}
BENCHMARK(BM_CopyFiveSecondsOut)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
