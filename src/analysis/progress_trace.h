#pragma once

#include <cstdint>

// Where a long analysis shows how far it has come: a line across the wave
// view and dots along it.
class ProgressTrace {
public:
    virtual ~ProgressTrace() = default;
    virtual void line() = 0;
    virtual void dot(int32_t x) = 0;  // window column 170..615
};

// Dots of one stage of n steps: a dot for step i lands at
// 170 + trunc(i x (445 / n)) and is drawn only when its column moves.
class ProgressDots {
public:
    ProgressDots(ProgressTrace* trace, int64_t steps)
        : trace_(trace), step_(steps > 0 ? 445.0f / static_cast<float>(steps) : 0.0f) {}

    void at(int64_t i) {
        if (!trace_) return;
        const int32_t x = 170 + static_cast<int32_t>(static_cast<float>(i) * step_);
        if (x == last_) return;
        last_ = x;
        trace_->dot(x);
    }
    void through(int64_t from, int64_t to) {
        if (!trace_) return;
        for (int64_t i = from; i < to; ++i) at(i);
    }

private:
    ProgressTrace* trace_;
    float step_;
    int32_t last_ = -1;
};

inline void progressLine(ProgressTrace* trace) {
    if (trace) trace->line();
}
