/*
 * Builds Analyze's envelope in steps that share the range's total length, ending with the progress
 * line, and gives the view's pixels per sample: 445 columns over length/zoom samples.
 */
#include "analysis/analyze_trace.h"

#include <span>

ToneEnvelope analyzeEnvelope(const SampleBuffer& b, const AnalysisRange& range, const DecodeParameters& p,
                             ProgressTrace* trace) {
    const int64_t total = range.total();
    ToneEnvelope e = heldToneEnvelope(b, range, p, trace);
    smoothEnvelope(e, total, trace);
    normaliseWhole(e, total);
    progressLine(trace);
    return e;
}

float viewPixelsPerSample(const SampleBuffer& b) {
    const int32_t span = b.length / (b.zoom > 0 ? b.zoom : 1);
    // An empty view span gives 0 instead of dividing by zero; 44100 samples give about 0.0101.
    return span > 0 ? 445.0f / static_cast<float>(span) : 0.0f;
}
