/*
 * Builds marks of found stretches, checks later whether their buffer still holds the same samples,
 * and turns a mark into a block with margins and then a view zoomed onto it. markOf records the
 * buffer's length and, when the stretch lies inside the buffer, a fingerprint. stillHolds
 * recomputes that fingerprint and compares it, so it only means something for marks made through
 * markOf. blockAround and viewOnBlock go one after the other: the block from the first is what the
 * second centres on.
 */
#include "analysis/sample_mark.h"

#include <algorithm>

namespace {

// Places across the stretch the fingerprint reads: enough that an overwrite
// of any part longer than a sixty-fourth of it changes it, and cheap enough
// to check at every composition of the view.
constexpr int32_t fingerprintPlaces = 64;
// Highest zoom factor; it is also taken when the block is empty.
constexpr int32_t largestZoom = 200;

// Index i taken into 0..length-1, negative i included: -3 with length 100 gives 97. length must be
// above 0.
int32_t wrapped(int64_t i, int32_t length) {
    const int64_t r = i % length;
    return static_cast<int32_t>(r < 0 ? r + length : r);
}

// A Main Buffer mark may always run round the loop; a side buffer's mark wraps only when it
// already did, with end below start.
bool wraps(const SampleMark& m) { return m.bufferIndex == mainBufferIndex || m.end < m.start; }

const SampleBuffer* bufferOf(const BufferStore& store, int index) {
    if (index < 0 || index >= bufferCount) return nullptr;
    const SampleBuffer& b = store.buffers[static_cast<size_t>(index)];
    return b.holdsSamples() ? &b : nullptr;
}

// FNV-1a over the length and the samples at evenly spread places.
uint64_t fingerprintOf(const SampleBuffer& b, const SampleMark& m) {
    uint64_t h = 14695981039346656037ull;
    const auto mix = [&h](uint64_t byte) {
        h ^= byte;
        h *= 1099511628211ull;
    };
    const int32_t n = m.length();
    // The length goes in first, byte by byte, so stretches with the same sampled values but
    // different lengths give different fingerprints.
    for (int shift = 0; shift < 32; shift += 8) mix((static_cast<uint32_t>(n) >> shift) & 0xff);
    const int32_t places = std::min(n, fingerprintPlaces);
    for (int32_t k = 0; k < places; ++k) {
        // Places run from the first sample to the last: n = 1000 with 64 places gives offsets 0,
        // 15, 31, ..., 999. A stretch shorter than 64 reads each of its samples once.
        const int64_t offset = places > 1 ? int64_t{k} * (n - 1) / (places - 1) : 0;
        mix(static_cast<uint8_t>(b.data[static_cast<size_t>(wrapped(m.start + offset, b.length))]));
    }
    return h;
}

// The recorded length must equal the buffer's length now, so a buffer reloaded at another length
// fails before any sample is read. end may equal the length; start may not.
bool fits(const SampleBuffer& b, const SampleMark& m) {
    return m.bufferLength == b.length && m.start >= 0 && m.start < b.length && m.end >= 0 &&
           m.end <= b.length;
}

}  // namespace

int32_t SampleMark::length() const {
    if (end >= start) return end - start;
    return bufferLength - start + end;
}

SampleMark markOf(const BufferStore& store, int bufferIndex, int32_t start, int32_t end) {
    SampleMark m;
    m.bufferIndex = bufferIndex;
    m.start = start;
    m.end = end;
    const SampleBuffer* b = bufferOf(store, bufferIndex);
    // Without a buffer that holds samples, bufferLength stays 0, so fits fails and stillHolds is
    // false for this mark.
    if (!b) return m;
    m.bufferLength = b->length;
    // A mark outside the buffer keeps fingerprint 0, and stillHolds rejects it through the same
    // fits check.
    if (fits(*b, m)) m.fingerprint = fingerprintOf(*b, m);
    return m;
}

bool stillHolds(const BufferStore& store, const SampleMark& m) {
    const SampleBuffer* b = bufferOf(store, m.bufferIndex);
    // An empty stretch never holds, whatever its fingerprint.
    return b && fits(*b, m) && m.length() > 0 && fingerprintOf(*b, m) == m.fingerprint;
}

MarkBlock blockAround(const SampleMark& m, int32_t margin) {
    const int32_t length = m.bufferLength;
    const int32_t n = m.length();
    if (length <= 0) return {};
    margin = std::max(margin, 0);
    if (wraps(m)) {
        // At least one sample of the loop stays outside the block: a 100-sample loop with an
        // 80-sample stretch allows at most 9 samples on each side, 98 in all.
        margin = std::min(margin, std::max((length - n - 1) / 2, 0));
        return {wrapped(int64_t{m.start} - margin, length), wrapped(int64_t{m.end} + margin, length)};
    }
    // A side buffer's block is cut at its ends instead of running round.
    return {std::max(m.start - margin, 0), std::min(m.end + margin, length)};
}

void viewOnBlock(SampleBuffer& b, MarkBlock block) {
    if (!b.holdsSamples() || b.length <= 0) return;
    const int32_t n = block.end >= block.start ? block.end - block.start : b.length - block.start + block.end;
    // The block should span about a third of the view: a 300000-sample buffer with a 10000-sample
    // block gives zoom 10, so the view covers 30000 samples.
    const int64_t zoom = n > 0 ? b.length / (int64_t{n} * 3) : largestZoom;
    b.zoom = static_cast<int32_t>(std::clamp<int64_t>(zoom, 1, largestZoom));
    const int32_t across = b.length / b.zoom;
    const int64_t middle = wrapped(int64_t{block.start} + n / 2, b.length);
    // The start is clamped so the view never runs past either end of the buffer, even when that
    // puts the block off centre.
    b.viewStart = static_cast<int32_t>(std::clamp<int64_t>(middle - across / 2, 0, b.length - across));
}
