#pragma once

#include "buffers/sample_buffer.h"

#include <cstdint>

// A half-open stretch of sample indices; {0, 0} stands for "none".
struct SampleSpan {
    int32_t start = 0;
    int32_t end = 0;

    int32_t length() const { return end > start ? end - start : 0; }
    bool isNone() const { return start == 0 && end == 0; }
};

// The part of the active buffer that Decode and Analyze work on: the block
// where it touches the view (two pieces when it wraps), else a zoomed view.
struct AnalysisRange {
    SampleSpan first;
    SampleSpan second;

    int32_t total() const { return first.length() + second.length(); }
};

AnalysisRange analysisRange(const SampleBuffer& b);
