#include "view/wave_geometry.h"
#include "view/view_geometry_constants.h"

#include <algorithm>

int32_t markerColumn(const SampleBuffer& b, int32_t s) {
    const int32_t samples = span(b);
    if (samples <= 0) return 0;
    return static_cast<int32_t>((int64_t{s} - b.viewStart) * viewWidth / samples);
}

int32_t sampleAt(const SampleBuffer& b, int x) {
    const int64_t c = std::clamp(x - viewLeft, 0, viewWidth - 1);
    return static_cast<int32_t>(b.viewStart + c * span(b) / viewWidth);
}
