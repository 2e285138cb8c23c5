#pragma once

#include "buffers/sample_buffer.h"

#include <cstdint>
#include <string>

// Most samples a buffer holds: its "end", one past the last sample, still
// fits the 32-bit arithmetic of the view.
inline constexpr int64_t maxBufferLength = int64_t{INT32_MAX} - 1;

// The longest Period whose Main Buffer fits at `sampleRate` samples per second.
int32_t longestPeriodFor(int32_t sampleRate);

// Content replaced or removed: no block, no pick, whole view. The start-up
// reset, re-creating the Main Buffer, crop and cut leave viewStart 1 instead.
void resetBufferState(SampleBuffer& b, int32_t viewStart = 0);

// Every buffer empty, in the start-up reset state.
void resetBufferStore(BufferStore& store);

// Side buffer resampled by index from `oldRate` to `newRate`; on a memory
// failure it is left as it was.
void resampleSideBuffer(SampleBuffer& b, int32_t oldRate, int32_t newRate);

// Resamples the side buffers, then makes the Main Buffer afresh with
// period x sampleRate zero samples. False when its block cannot be had.
bool resizeLoopBufferData(BufferStore& store, int32_t oldRate, int32_t newRate, int32_t period,
                          int32_t sampleRate);

// Main Buffer: zeroed in place. Side buffer: freed. Both reset.
void clearBufferData(SampleBuffer& b, int index);

// Caption of buffer button `index`, normal or while active.
std::string bufferButtonCaption(int index, bool active);

// Block size: 0 without a block, the wrapped size when blockEnd < blockStart.
int32_t blockLength(const SampleBuffer& b);
