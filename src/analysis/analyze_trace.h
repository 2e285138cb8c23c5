#pragma once

#include "analysis/analysis_range.h"
#include "analysis/envelope.h"
#include "analysis/morse_decoder.h"

#include <cstdint>

// Analyze's envelope: fill, peak hold, smoothing, then the whole range
// scaled to 100000. Throws std::bad_alloc when it cannot be had.
ToneEnvelope analyzeEnvelope(const SampleBuffer& b, const AnalysisRange& range, const DecodeParameters& p,
                             ProgressTrace* trace);

// Pixels per sample of the view, in single precision.
float viewPixelsPerSample(const SampleBuffer& b);

// View column of sample `position`.
inline int32_t traceColumn(int32_t position, int32_t viewStart, float perSample) {
    return static_cast<int32_t>(static_cast<float>(position - viewStart) * perSample);
}

// Bar height of an envelope value: 100000 fills the view's 172 rows.
inline int32_t traceHeight(uint32_t value) { return static_cast<int32_t>(value / 580u); }
