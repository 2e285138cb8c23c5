#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <string>

// One buffer of signed 8-bit mono samples at SampleRate, with its own view.
struct SampleBuffer {
    std::unique_ptr<int8_t[]> data;  // absent: the buffer is empty
    int32_t length = 0;
    int32_t blockStart = 0;
    int32_t blockEnd = 0;  // exclusive; below blockStart the block wraps round
    int32_t pickPos = 0;   // 0: no pick
    int32_t zoom = 1;
    int32_t viewStart = 1;
    std::string name;  // file name without folder; empty when none

    bool holdsSamples() const { return data != nullptr; }
    bool hasBlock() const { return blockStart != blockEnd; }
};

constexpr int bufferCount = 11;  // 0 the Main Buffer, 1..10 the side buffers
constexpr int mainBufferIndex = 0;

struct BufferStore {
    std::array<SampleBuffer, bufferCount> buffers;
    int32_t activeIndex = -1;

    // False only during start-up, before the first selection.
    bool hasActive() const { return activeIndex >= 0 && activeIndex < bufferCount; }

    SampleBuffer& active() { return buffers[static_cast<size_t>(activeIndex)]; }
    const SampleBuffer& active() const { return buffers[static_cast<size_t>(activeIndex)]; }
    SampleBuffer& main() { return buffers[mainBufferIndex]; }
    const SampleBuffer& main() const { return buffers[mainBufferIndex]; }
};
