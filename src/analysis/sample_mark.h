#pragma once

#include "buffers/sample_buffer.h"

#include <cstdint>

// Where something was found in a buffer, with a fingerprint of its samples
// then, so that it can be shown again while the buffer still holds them: the
// capture overwrites the loop, a side buffer is cleared or loaded anew.
struct SampleMark {
    int bufferIndex = mainBufferIndex;  // 0 the Main Buffer, 1..10 a side buffer
    int32_t bufferLength = 0;
    int32_t start = 0;  // first sample
    int32_t end = 0;    // sample after the last; below `start` the stretch runs round the end
    uint64_t fingerprint = 0;

    // Samples in the stretch.
    int32_t length() const;
};

// The mark of start..end of buffer `bufferIndex` as it holds them now.
SampleMark markOf(const BufferStore& store, int bufferIndex, int32_t start, int32_t end);

// Whether the buffer still holds what was marked: the same length, and the
// same samples at the places the fingerprint was taken from.
bool stillHolds(const BufferStore& store, const SampleMark& m);

// The marked stretch with `margin` samples on either side, as a block of its
// buffer: round the end of the Main Buffer, which is a loop, or of a stretch
// that ran round already; within the ends of a side buffer otherwise. The
// margins shrink rather than let the block cover the whole loop.
struct MarkBlock {
    int32_t start = 0;
    int32_t end = 0;
};
MarkBlock blockAround(const SampleMark& m, int32_t margin);

// Zooms `b` so the block takes about a third of the view, and centres the
// view on it (within the buffer's ends).
void viewOnBlock(SampleBuffer& b, MarkBlock block);
