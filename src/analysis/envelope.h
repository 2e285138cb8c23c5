#pragma once

#include "analysis/analysis_range.h"
#include "analysis/progress_trace.h"
#include "analysis/tone_detector.h"

#include <cstdint>
#include <span>
#include <vector>

// The tone power along an analysis range, one value per position, range 1
// first. Allocated with one spare value; throws std::bad_alloc.
using ToneEnvelope = std::vector<uint32_t>;

inline constexpr uint32_t envelopeCeiling = 100000;

// Tone power at every position of both ranges, limited to 0..100000.
void fillEnvelope(ToneEnvelope& e, const ToneDetector& d, std::span<const int8_t> samples,
                  const AnalysisRange& range, ProgressTrace* trace);

// Each value the largest of itself and its two successors.
void peakHold(ToneEnvelope& e, int64_t total, ProgressTrace* trace);

// Scales each stretch of `segment` positions so its largest value becomes
// 100000 (Decode).
void normaliseSegments(ToneEnvelope& e, int64_t total, int64_t segment);

// Scales the whole range so its largest value becomes 100000 (Analyze).
void normaliseWhole(ToneEnvelope& e, int64_t total);

// Four passes of a four-value running mean.
void smoothEnvelope(ToneEnvelope& e, int64_t total, ProgressTrace* trace);

// The single-precision scaling both normalisations use. Envelope values
// never pass 100000, so going through a signed 32-bit value changes nothing
// and lets the loop run on vectors.
inline uint32_t scaled(uint32_t value, float factor) {
    return static_cast<uint32_t>(static_cast<float>(static_cast<int32_t>(value)) * factor);
}

inline void scaleStretch(uint32_t* values, int64_t count, float factor) {
    for (int64_t i = 0; i < count; ++i) values[i] = scaled(values[i], factor);
}
