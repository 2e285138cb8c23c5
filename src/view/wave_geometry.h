#pragma once

#include "buffers/sample_buffer.h"

#include <cstdint>

// The coordinate model of the wave view: which samples it shows and where a
// sample lands on its 445 columns.

// Samples across the view.
inline int32_t span(const SampleBuffer& b) { return b.length / (b.zoom > 0 ? b.zoom : 1); }

inline int32_t viewEnd(const SampleBuffer& b) { return b.viewStart + span(b); }

// Column of a marker at sample s (445 at viewEnd, just outside the picture).
int32_t markerColumn(const SampleBuffer& b, int32_t s);

// Sample under window x.
int32_t sampleAt(const SampleBuffer& b, int x);
