#pragma once

#include "buffers/sample_buffer.h"

#include <cstdint>
#include <optional>

// Crop, cut and copy of a buffer's block. Every edit either succeeds whole or,
// when memory for the result cannot be had, returns false and leaves every
// buffer exactly as it was.
//
// The Main Buffer is the capture's loop: `keepLength` keeps its length and
// fills the freed end with silence; side buffers shrink to what is left. A
// side buffer left with no samples becomes empty.

// Keeps only the block, moved in order to the start. Without a block no
// sample changes. Either way the block, pick and zoom are reset, view from 1.
bool cropBlock(SampleBuffer& b, bool keepLength);

// Removes the block and closes the gap. A wrapped block keeps exactly the
// stretch between its end and its start.
bool cutBlock(SampleBuffer& b, bool keepLength);

// Replaces `target` with a copy of the block of `source` (wrapped blocks in
// order). Reads only inside `source`'s length, so a source being recorded
// into gives whatever the capture has written by then. `source` must differ
// from `target` and have a block.
bool copyBlock(const SampleBuffer& source, SampleBuffer& target);

// First side buffer without samples, 1..10; none when all are in use.
std::optional<int> firstEmptySideBuffer(const BufferStore& store);

// The block Space marks: five seconds that begin `spaceDelayMs` before
// `capturePos`, wrapping round the loop of `length` samples.
struct MarkedBlock {
    int32_t start;
    int32_t end;
};
MarkedBlock spaceBlock(int32_t capturePos, int32_t sampleRate, int32_t spaceDelayMs, int32_t length);
