#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <vector>

// Audio files as other programs write them, made with libsndfile itself.

// Frame f, channel c of a file to write, in 32-bit full scale.
using FrameValue = std::function<int32_t(size_t f, int c)>;

// Writes `frames` frames of `channels` channels in libsndfile's `format`
// (SF_FORMAT_WAV | SF_FORMAT_PCM_16, ...). False when libsndfile cannot
// write it.
bool writeSound(const std::filesystem::path& path, int format, int channels, int32_t fileRate, size_t frames,
                const FrameValue& value);

// An 8-bit sample widened to 32-bit full scale: exact in every format of 8
// bits or more, float included.
inline int32_t widened(int8_t s) { return int32_t{s} * (1 << 24); }

// The same samples in every channel. `samples` must outlive the result.
inline FrameValue inEveryChannel(const std::vector<int8_t>& samples) {
    return [&samples](size_t f, int) { return widened(samples[f]); };
}
