/*
 * Manages the buffers' memory and view state: allocation bounded by `maxBufferLength`, resampling
 * side buffers when the rate changes, rebuilding the Main Buffer as silence, clearing, captions
 * and block sizes.
 */
#include "buffers/buffer_store.h"

#include <cstdio>
#include <cstring>
#include <limits>
#include <new>

namespace {

std::unique_ptr<int8_t[]> allocateSamples(int64_t count) {
    // Rejects a negative or oversized count; `nothrow` turns a failed allocation into null as
    // well.
    if (count < 0 || count > maxBufferLength) return nullptr;
    return std::unique_ptr<int8_t[]>(new (std::nothrow) int8_t[static_cast<size_t>(count)]);
}

// Truncates toward zero.
int32_t scaled(int32_t v, double r) { return static_cast<int32_t>(v * r); }

}  // namespace

int32_t longestPeriodFor(int32_t sampleRate) {
    if (sampleRate <= 0) return std::numeric_limits<int32_t>::max();
    // At 8000 samples per second this gives 2147483646 / 8000 = 268435 seconds.
    return static_cast<int32_t>(maxBufferLength / sampleRate);
}

void resetBufferState(SampleBuffer& b, int32_t viewStart) {
    b.blockStart = b.blockEnd = b.pickPos = 0;
    b.zoom = 1;
    b.viewStart = viewStart;
    b.name.clear();
}

void resetBufferStore(BufferStore& store) {
    for (auto& b : store.buffers) {
        b.data.reset();
        b.length = 0;
        resetBufferState(b, 1);
    }
}

void resampleSideBuffer(SampleBuffer& b, int32_t oldRate, int32_t newRate) {
    if (!b.holdsSamples() || oldRate == newRate || oldRate <= 0 || newRate <= 0) return;
    // For example, 8000 to 11025 gives r = 1.378125, so 1000 samples become 1378.
    const double r = static_cast<double>(newRate) / oldRate;
    const double s = 1.0 / r;
    const int64_t newLength = static_cast<int64_t>(b.length * r);
    auto fresh = allocateSamples(newLength);
    if (!fresh) return;
    for (int64_t i = 0; i < newLength; ++i) {
        // Each new sample copies the source sample at or just below its scaled position; the index
        // is clamped to the last sample.
        const int64_t from = static_cast<int64_t>(static_cast<double>(i) * s);
        fresh[static_cast<size_t>(i)] = b.data[static_cast<size_t>(from < b.length ? from : b.length - 1)];
    }
    b.data = std::move(fresh);
    b.length = static_cast<int32_t>(newLength);
    // The block, pick and view are scaled by the same ratio as the samples.
    b.blockStart = scaled(b.blockStart, r);
    b.blockEnd = scaled(b.blockEnd, r);
    b.pickPos = scaled(b.pickPos, r);
    b.viewStart = scaled(b.viewStart, r);
}

bool resizeLoopBufferData(BufferStore& store, int32_t oldRate, int32_t newRate, int32_t period,
                          int32_t sampleRate) {
    // A side buffer that cannot be resampled is left at the old rate, and the rest continue.
    for (int n = 1; n < bufferCount; ++n) resampleSideBuffer(store.buffers[n], oldRate, newRate);

    SampleBuffer& main = store.main();
    // The old Main Buffer is freed before the new one is allocated, so the two are never held
    // together. On failure the Main Buffer is left empty with length 0.
    main.data.reset();
    main.length = 0;
    resetBufferState(main, 1);
    // The product is computed in 64 bits, so allocateSamples can refuse an oversized value instead
    // of it wrapping.
    const int64_t length = int64_t{period} * sampleRate;
    main.data = allocateSamples(length);
    if (!main.data) return false;
    std::memset(main.data.get(), 0, static_cast<size_t>(length));
    main.length = static_cast<int32_t>(length);
    return true;
}

void clearBufferData(SampleBuffer& b, int index) {
    if (index == mainBufferIndex) {
        // The Main Buffer keeps its allocation and length, only silenced.
        if (b.holdsSamples()) std::memset(b.data.get(), 0, static_cast<size_t>(b.length));
    } else {
        b.data.reset();
        b.length = 0;
    }
    // Uses the default viewStart of 0.
    resetBufferState(b);
}

std::string bufferButtonCaption(int index, bool active) {
    if (index == mainBufferIndex) return active ? "*** Main Buffer ***" : "Main Buffer";
    char number[8];
    // Two digits, so index 7 gives "07", or "** 07 **" while active.
    std::snprintf(number, sizeof number, "%02d", index);
    return active ? "** " + std::string(number) + " **" : std::string(number);
}

int32_t blockLength(const SampleBuffer& b) {
    if (b.blockStart < b.blockEnd) return b.blockEnd - b.blockStart;
    // A wrapped block runs to the end and on from the start. For example, length 100, start 90,
    // end 10 gives 20.
    if (b.blockStart > b.blockEnd) return b.length - b.blockStart + b.blockEnd;
    return 0;
}
