#pragma once

#include "buffers/sample_buffer.h"
#include "view/scroll_request.h"

#include <cstdint>

// The coordinate model of the wave view: which samples it shows, where a
// sample lands on its 445 columns and 173 rows, and how scrolling, zooming
// and following move it. The arithmetic keeps the original truncations and
// single-precision constants so every column and index comes out the same.

// Samples across the view.
inline int32_t span(const SampleBuffer& b) { return b.length / (b.zoom > 0 ? b.zoom : 1); }

inline int32_t viewEnd(const SampleBuffer& b) { return b.viewStart + span(b); }

// Sample step between drawn dots; about `pixelDensity` dots cross the view.
int32_t dotStep(const SampleBuffer& b, int32_t pixelDensity);

// Column of a marker at sample s (445 at viewEnd, just outside the picture).
int32_t markerColumn(const SampleBuffer& b, int32_t s);

// Columns per sample for one drawing pass: 445 / span rounded to float once.
float dotScale(int32_t samplesAcross);

// Column of a dot `offset` samples right of the view start, for the scale of
// the pass. The product is exact, as an extended-precision one would be.
inline int32_t dotColumn(int32_t offset, float scale) {
    return static_cast<int32_t>(static_cast<long double>(offset) * scale);
}

// Row of a sample value: -128 at the top row 0, 0 on the middle line, 127 on 171.
inline int sampleRow(int8_t v) { return 86 + 172 * v / 256; }

// Sample under window x.
int32_t sampleAt(const SampleBuffer& b, int x);

// The "Pos:" readout under window x (float 1/445, so it may differ from sampleAt).
int32_t readoutPosition(const SampleBuffer& b, int x);

// Pulls a view that runs past the end back to the last full view.
void clampView(SampleBuffer& b);

// The view scroll bar 1049: range 1..30000, a page of 30000 / zoom.
inline constexpr int viewScrollRange = 30000;
int viewScrollPage(const SampleBuffer& b);
int viewScrollPosition(const SampleBuffer& b);

// Moves viewStart for a request of the view scroll bar; nothing on an empty buffer.
void scrollView(SampleBuffer& b, ScrollRequest request, int thumb);

// Changes zoom for a request of the zoom scroll bar (its largest position is
// `limit`); viewStart stays, the next clamp pulls it back.
inline constexpr int zoomLimit = 200;
void zoomBy(SampleBuffer& b, ScrollRequest request, int thumb, int limit);

// Zooms onto the marked block and uses it up.
void zoomToBlock(SampleBuffer& b);

// Re-centres the view on p when p runs out of it; true when the view moved.
bool followPosition(SampleBuffer& b, int32_t p);
