/*
 * Clips the buffer's block to the visible samples v to e, where e = viewStart + length/zoom; a
 * block with blockStart above blockEnd wraps and can give two pieces. Without a visible block, a
 * zoomed view is the range, and at zoom 1 the range stays none.
 */
#include "analysis/analysis_range.h"

#include <algorithm>

AnalysisRange analysisRange(const SampleBuffer& b) {
    const int32_t zoom = b.zoom > 0 ? b.zoom : 1;
    const int32_t v = b.viewStart;
    const int32_t e = v + b.length / zoom;
    const int32_t s = b.blockStart;
    const int32_t end = b.blockEnd;
    auto inView = [&](int32_t p) { return v <= p && p <= e; };

    AnalysisRange r;
    if (b.hasBlock() && (inView(s) || inView(end))) {
        if (s < end) {
            if (!(s > e || end < v)) r.first = {std::max(s, v), std::min(end, e)};
        } else {
            if (s < e) r.first = {std::max(s, v), e};
            if (end > v) r.second = {v, std::min(end, e)};
        }
    } else if (zoom > 1) {
        r.first = {v, e};
    }
    return r;
}
