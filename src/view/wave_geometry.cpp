/*
 * Maps between the samples of a SampleBuffer and the 445 columns of the wave view, and moves the
 * view for scroll, zoom, block and follow requests. Every column and index derives from span
 * (length / zoom), so changing zoom or length shifts all of them at once. scrollView and
 * followPosition bound viewStart themselves for most requests, while zoomBy leaves it for
 * clampView. Truncating integer and single-precision arithmetic keep the columns and indices
 * reproducible.
 */
#include "view/wave_geometry.h"
#include "view/view_geometry_constants.h"

#include <algorithm>
#include <cmath>

namespace {

// The original's single-precision constants.
constexpr float oneOverViewWidth = 1.0f / 445.0f;
constexpr float oneOverScrollRange = 1.0f / 30000.0f;

// Clamps a window x to columns 0..444, so a press left or right of the view reads the first or
// last column.
int viewColumnAt(int x) { return std::clamp(x - viewLeft, 0, viewWidth - 1); }

}  // namespace

int32_t dotStep(const SampleBuffer& b, int32_t pixelDensity) {
    const double zoom = b.zoom > 0 ? b.zoom : 1;
    const double density = pixelDensity > 0 ? pixelDensity : 1;
    // Truncated, with a floor of 1 so the dot loop always advances; e.g. length 100000, density
    // 2000 and zoom 5 give a step of 10.
    const double step = std::trunc(static_cast<double>(b.length) / density / zoom);
    return step >= 1 ? static_cast<int32_t>(step) : 1;
}

int32_t markerColumn(const SampleBuffer& b, int32_t s) {
    const int32_t samples = span(b);
    if (samples <= 0) return 0;
    // The product is taken in 64 bits because (s - viewStart) x 445 passes 2^31 on long buffers.
    return static_cast<int32_t>((int64_t{s} - b.viewStart) * viewWidth / samples);
}

float dotScale(int32_t samplesAcross) {
    return samplesAcross > 0 ? static_cast<float>(static_cast<double>(viewWidth) / samplesAcross) : 0.0f;
}

int32_t sampleAt(const SampleBuffer& b, int x) {
    const int64_t c = viewColumnAt(x);
    // Integer division; e.g. span 890 and column 10 give viewStart + 20.
    return static_cast<int32_t>(b.viewStart + c * span(b) / viewWidth);
}

int32_t readoutPosition(const SampleBuffer& b, int x) {
    const int64_t product = int64_t{viewColumnAt(x)} * span(b);
    // The float reciprocal can truncate one lower than sampleAt's exact division.
    return b.viewStart + static_cast<int32_t>(static_cast<double>(product) * oneOverViewWidth);
}

void clampView(SampleBuffer& b) {
    // Wide: a view moved onto a block near the end of a long buffer can reach past 2^31.
    if (int64_t{b.viewStart} + span(b) > b.length) b.viewStart = b.length - span(b);
}

int viewScrollPage(const SampleBuffer& b) { return viewScrollRange / (b.zoom > 0 ? b.zoom : 1); }

int viewScrollPosition(const SampleBuffer& b) {
    // At zoom 1 the thumb sits at 1, the bar's smallest position.
    if (b.zoom == 1 || b.length <= 0) return 1;
    return static_cast<int>(static_cast<double>(b.viewStart) / b.length * viewScrollRange);
}

void scrollView(SampleBuffer& b, ScrollRequest request, int thumb) {
    if (!b.holdsSamples()) return;
    const int32_t s = span(b);
    const int32_t last = b.length - s;
    // A page is two thirds of the view, at least 10 samples.
    const auto page = static_cast<int32_t>(std::max<int64_t>(int64_t{2} * s / 3, 10));
    int32_t& v = b.viewStart;
    switch (request) {
        case ScrollRequest::LineLeft:
            v = v <= 100 ? 0 : v - 100;
            break;
        case ScrollRequest::LineRight:
            // v + 99 >= last means a step of 100 would pass last, so the view stops there.
            v = v + 99 >= last ? last : v + 100;
            break;
        case ScrollRequest::PageLeft:
            v = v <= page ? 0 : v - page;
            break;
        case ScrollRequest::PageRight:
            v = v + page - 1 >= last ? last : v + page;
            break;
        case ScrollRequest::ThumbPosition:
        case ScrollRequest::ThumbTrack:
            // The thumb's 0..30000 scales onto the buffer; e.g. thumb 15000 of 60000 samples gives
            // viewStart 30000.
            v = static_cast<int32_t>(static_cast<double>(int64_t{b.length} * thumb) * oneOverScrollRange);
            break;
        case ScrollRequest::LeftEnd:
        case ScrollRequest::RightEnd:
            v = last;
            break;
        default:
            break;
    }
}

void zoomBy(SampleBuffer& b, ScrollRequest request, int thumb, int limit) {
    if (!b.holdsSamples()) return;
    int32_t& z = b.zoom;
    switch (request) {
        case ScrollRequest::LineLeft:
            if (z > 1) --z;
            break;
        case ScrollRequest::LineRight:
            if (z < limit) ++z;
            break;
        case ScrollRequest::PageLeft:
            z = z > 5 ? z - 5 : 1;
            break;
        case ScrollRequest::PageRight:
            // z + 4 < limit means z + 5 still fits under the limit.
            z = z + 4 < limit ? z + 5 : limit;
            break;
        case ScrollRequest::ThumbPosition:
        case ScrollRequest::ThumbTrack:
            z = thumb;
            break;
        case ScrollRequest::LeftEnd:
            z = limit;
            break;
        case ScrollRequest::RightEnd:
            z = 1;
            break;
        default:
            break;
    }
}

void zoomToBlock(SampleBuffer& b) {
    const uint32_t width = static_cast<uint32_t>(b.blockEnd - b.blockStart);
    // A zero-width block takes the largest zoom; e.g. length 100000 and a block 1000 wide give
    // zoom 100, and a block 100 wide gives 1000, clamped to 200.
    const uint32_t z = width == 0 ? zoomLimit : static_cast<uint32_t>(b.length) / width;
    b.zoom = static_cast<int32_t>(std::clamp<uint32_t>(z, 1, zoomLimit));
    b.viewStart = b.blockStart;
    // Clearing the block ends its marking once the view has moved onto it.
    b.blockStart = b.blockEnd = 0;
}

bool followPosition(SampleBuffer& b, int32_t p) {
    const int32_t s = span(b);
    if (s <= 0) return false;
    const int64_t x = (int64_t{p} - b.viewStart) * viewWidth / s;
    // Past column 395 or left of the view, p is centred: viewStart becomes p - span / 2, kept
    // within 1..length - span.
    if (x > 395 || x < 0) {
        int32_t v = p - s / 2;
        if (v < 1) v = 1;
        if (v > b.length - s) v = b.length - s;
        b.viewStart = v;
        return true;
    }
    // Division truncates toward zero, so a p just left of viewStart (e.g. 5 samples left with a
    // span above 2225) gets column 0 and is caught here.
    if (p < b.viewStart) {
        b.viewStart = 1;
        return true;
    }
    return false;
}
