#include "view/wave_envelope.h"
#include "view/wave_geometry.h"

#include <algorithm>
#include <cmath>

namespace {

// The samples of the view: offsets 0..count - 1 from viewStart.
struct ViewSamples {
    const int8_t* first = nullptr;
    int32_t count = 0;
    float scale = 0;  // columns per sample of a full redraw
};

ViewSamples viewSamples(const SampleBuffer& b) {
    ViewSamples v;
    if (!b.holdsSamples() || b.viewStart < 0 || b.viewStart >= b.length) return v;
    const int32_t across = span(b);
    v.first = b.data.get() + b.viewStart;
    v.count = static_cast<int32_t>(std::min<int64_t>(int64_t{b.viewStart} + across, b.length) - b.viewStart);
    v.scale = dotScale(across);
    return v;
}

// The first offset whose dot lands in column c or right of it.
int32_t firstOffsetOf(int c, float scale, int32_t count) {
    if (c <= 0) return 0;
    auto o = static_cast<int64_t>(std::ceil(static_cast<long double>(c) / scale));
    o = std::clamp<int64_t>(o, 0, count);
    // The quotient can land one off the truncated product either way.
    while (o > 0 && dotColumn(static_cast<int32_t>(o - 1), scale) >= c) --o;
    while (o < count && dotColumn(static_cast<int32_t>(o), scale) < c) ++o;
    return static_cast<int32_t>(o);
}

// As unsigned bytes (the sign bit flipped) the smallest and largest are
// found with the plain byte minimum and maximum every vector unit has.
ColumnExtent extentOf(const int8_t* samples, int32_t n) {
    uint8_t low = 255, high = 0;
    for (int32_t i = 0; i < n; ++i) {
        const auto u = static_cast<uint8_t>(static_cast<uint8_t>(samples[i]) ^ 0x80u);
        low = std::min(low, u);
        high = std::max(high, u);
    }
    if (n <= 0) return {};
    return {static_cast<int8_t>(low ^ 0x80u), static_cast<int8_t>(high ^ 0x80u)};
}

}  // namespace

void envelopeColumns(const SampleBuffer& b, int firstColumn, int endColumn, ColumnExtents& out) {
    firstColumn = std::max(firstColumn, 0);
    endColumn = std::min(endColumn, viewWidth);
    const ViewSamples v = viewSamples(b);
    if (v.count <= 0) {
        for (int c = firstColumn; c < endColumn; ++c) out[static_cast<size_t>(c)] = {};
        return;
    }
    int32_t from = firstOffsetOf(firstColumn, v.scale, v.count);
    for (int c = firstColumn; c < endColumn; ++c) {
        const int32_t to = firstOffsetOf(c + 1, v.scale, v.count);
        out[static_cast<size_t>(c)] = extentOf(v.first + from, to - from);
        from = to;
    }
}

void envelopeColumnsPlain(const SampleBuffer& b, int firstColumn, int endColumn, ColumnExtents& out) {
    firstColumn = std::max(firstColumn, 0);
    endColumn = std::min(endColumn, viewWidth);
    for (int c = firstColumn; c < endColumn; ++c) out[static_cast<size_t>(c)] = {};
    const ViewSamples v = viewSamples(b);
    for (int32_t o = 0; o < v.count; ++o) {
        const int c = dotColumn(o, v.scale);
        if (c < firstColumn || c >= endColumn) continue;
        ColumnExtent& e = out[static_cast<size_t>(c)];
        e.low = std::min(e.low, v.first[o]);
        e.high = std::max(e.high, v.first[o]);
    }
}
