#include "buffers/buffer_editing.h"
#include "buffers/buffer_store.h"

#include <algorithm>
#include <cstring>
#include <new>

namespace {

// A block whose ends lie outside the samples is treated as no block, so no
// edit ever reads or writes past the buffer.
bool hasUsableBlock(const SampleBuffer& b) {
    return b.holdsSamples() && b.hasBlock() && b.blockStart >= 0 && b.blockEnd >= 0 &&
           b.blockStart <= b.length && b.blockEnd <= b.length;
}

std::unique_ptr<int8_t[]> allocate(int32_t count) {
    return std::unique_ptr<int8_t[]>(new (std::nothrow) int8_t[static_cast<size_t>(std::max(count, 1))]);
}

// The block's samples in order into `to`, which holds blockLength(b).
void readBlock(const SampleBuffer& b, int8_t* to) {
    const int8_t* from = b.data.get();
    if (b.blockStart < b.blockEnd) {
        std::memcpy(to, from + b.blockStart, static_cast<size_t>(b.blockEnd - b.blockStart));
        return;
    }
    const int32_t tail = b.length - b.blockStart;
    std::memcpy(to, from + b.blockStart, static_cast<size_t>(tail));
    std::memcpy(to + tail, from, static_cast<size_t>(b.blockEnd));
}

// The edited buffer shows its whole content, without block or pick.
void afterEdit(SampleBuffer& b) {
    b.blockStart = b.blockEnd = b.pickPos = 0;
    b.zoom = 1;
    b.viewStart = 1;
}

// Side buffers: the new content replaces the old; none left means empty.
void replaceSamples(SampleBuffer& b, std::unique_ptr<int8_t[]> samples, int32_t count) {
    if (count > 0) {
        b.data = std::move(samples);
    } else {
        b.data.reset();
    }
    b.length = count;
}

}  // namespace

bool cropBlock(SampleBuffer& b, bool keepLength) {
    if (hasUsableBlock(b)) {
        const int32_t n = blockLength(b);
        int8_t* s = b.data.get();
        if (keepLength) {
            // In place, so the loop buffer never needs a second block.
            if (b.blockStart < b.blockEnd) {
                std::memmove(s, s + b.blockStart, static_cast<size_t>(n));
            } else {
                std::rotate(s, s + b.blockStart, s + b.length);
            }
            std::memset(s + n, 0, static_cast<size_t>(b.length - n));
        } else {
            auto kept = allocate(n);
            if (!kept) return false;
            readBlock(b, kept.get());
            replaceSamples(b, std::move(kept), n);
        }
    }
    afterEdit(b);
    return true;
}

bool cutBlock(SampleBuffer& b, bool keepLength) {
    if (!hasUsableBlock(b)) return true;
    if (b.blockStart > b.blockEnd) {
        std::swap(b.blockStart, b.blockEnd);
        if (cropBlock(b, keepLength)) return true;
        std::swap(b.blockStart, b.blockEnd);
        return false;
    }
    const int32_t n = b.blockEnd - b.blockStart;
    const int32_t rest = b.length - b.blockEnd;
    int8_t* s = b.data.get();
    if (keepLength) {
        std::memmove(s + b.blockStart, s + b.blockEnd, static_cast<size_t>(rest));
        std::memset(s + b.length - n, 0, static_cast<size_t>(n));
    } else {
        const int32_t left = b.length - n;
        auto kept = allocate(left);
        if (!kept) return false;
        std::memcpy(kept.get(), s, static_cast<size_t>(b.blockStart));
        std::memcpy(kept.get() + b.blockStart, s + b.blockEnd, static_cast<size_t>(rest));
        replaceSamples(b, std::move(kept), left);
    }
    afterEdit(b);
    return true;
}

bool copyBlock(const SampleBuffer& source, SampleBuffer& target) {
    if (&source == &target || !hasUsableBlock(source)) return true;
    const int32_t n = blockLength(source);
    auto copy = allocate(n);
    if (!copy) return false;
    readBlock(source, copy.get());
    target.data = std::move(copy);
    target.length = n;
    resetBufferState(target);
    return true;
}

std::optional<int> firstEmptySideBuffer(const BufferStore& store) {
    for (int n = 1; n < bufferCount; ++n) {
        if (!store.buffers[static_cast<size_t>(n)].holdsSamples()) return n;
    }
    return std::nullopt;
}

MarkedBlock spaceBlock(int32_t capturePos, int32_t sampleRate, int32_t spaceDelayMs, int32_t length) {
    if (length <= 0) return {0, 0};
    // 64-bit and a true modulo: a delay longer than the loop still lands inside it.
    const int64_t l = length;
    const int64_t back = int64_t{sampleRate} * spaceDelayMs / 1000;
    const int64_t start = ((capturePos - back) % l + l) % l;
    const int64_t end = (start + 5 * int64_t{sampleRate}) % l;
    return {static_cast<int32_t>(start), static_cast<int32_t>(end)};
}
