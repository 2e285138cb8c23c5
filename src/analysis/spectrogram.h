#pragma once

#include "analysis/tone_detector.h"
#include "buffers/sample_buffer.h"

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

// Where the Decode settings pictures start: the pick, else a block that
// starts after the view's start, else the view.
struct SpectrumStart {
    int32_t position = 0;
    std::string title;  // "Spectrum at ... (%06ld)" filled in
};

SpectrumStart spectrumStart(const SampleBuffer& b);

// Positions per picture: 20 dot lengths.
int32_t spectrumLength(int32_t sampleRate, int32_t speed);

// Unlimited tone power at `count` positions from `start`, wrapping round the
// buffer; each detector window reads on past the end as silence.
std::vector<int64_t> powersFrom(const SampleBuffer& b, const ToneDetector& d, int32_t start, int32_t count);

inline constexpr int spectrogramBands = 25;
inline constexpr int spectrogramWidth = 366;
inline constexpr int spectrogramHeight = 108;

// 25 bands of 500 Hz from 100 Hz, `length` positions each; band 0 stays 0.
struct Spectrogram {
    int32_t length = 0;
    std::vector<int64_t> values;  // band-major
    int64_t ceiling = 1;          // largest value + 1

    int64_t at(int band, int32_t j) const { return values[static_cast<size_t>(band) * length + j]; }
};

// Nothing when the memory for it cannot be had.
std::optional<Spectrogram> computeSpectrogram(const SampleBuffer& b, int32_t sampleRate, int32_t speed);

// Grey 0..15 of a value against the ceiling.
int shadeOf(int64_t value, int64_t ceiling);

// Picture geometry.
inline int bandRow(int band) { return (10800 + 21600 * band) / 5000; }
inline int spectrumColumn(int64_t j, int64_t length) { return static_cast<int>(j * 365 / length); }
inline int timeGridColumn(int k) { return 366 * k / 20 + 2; }
