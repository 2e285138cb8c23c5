#pragma once

#include "analysis/analysis_range.h"
#include "analysis/envelope.h"
#include "analysis/progress_trace.h"
#include "buffers/sample_buffer.h"

#include <cstdint>
#include <span>
#include <string>
#include <string_view>

// Run lengths in samples that follow from the dot length at a speed in
// letters per minute.
struct DotLengths {
    double D = 0;     // dot length
    int64_t T2 = 0;   // dash limit; a longer silence ends a letter
    int64_t T05 = 0;  // settle time
    int64_t T10 = 0;  // normalisation segment
};

DotLengths dotLengths(int32_t sampleRate, int32_t speed);

struct DecodeParameters {
    int32_t sampleRate = 22050;
    int32_t speed = 2000;  // letters per minute
    int32_t frequency = 2000;
    int32_t width = 1500;
};

inline constexpr int maxElements = 4999;
inline constexpr int maxDecodedCharacters = 49;

// "." ".." "-" and "!" between letters ("!!" between words) from the cleaned
// envelope. The run still open at the end is not written.
std::string cutIntoRuns(const ToneEnvelope& e, int64_t total, const DotLengths& lengths);

// Letters for element groups closed by "!"; "~" for anything else.
std::string translateElements(const std::string& elements);

// The letters the decoders know, each with its dots and dashes.
struct MorseLetter {
    char letter;
    std::string_view elements;
};
std::span<const MorseLetter> morseLetters();

// Decode's envelope: fill, peak hold, segment normalisation, smoothing.
// Throws std::bad_alloc when the envelope cannot be had.
// The tone power of the range with its peaks held: the common start of the
// Decode and Analyze envelopes.
ToneEnvelope heldToneEnvelope(std::span<const int8_t> samples, const AnalysisRange& range,
                              const DecodeParameters& p, ProgressTrace* trace);
ToneEnvelope heldToneEnvelope(const SampleBuffer& b, const AnalysisRange& range, const DecodeParameters& p,
                              ProgressTrace* trace);

ToneEnvelope decodeEnvelope(std::span<const int8_t> samples, const AnalysisRange& range,
                            const DecodeParameters& p, ProgressTrace* trace);
ToneEnvelope decodeEnvelope(const SampleBuffer& b, const AnalysisRange& range, const DecodeParameters& p,
                            ProgressTrace* trace);

enum class DecodeStatus { Done, NoEnvelopeMemory, NoElementMemory, NoTextMemory };

struct DecodeResult {
    DecodeStatus status = DecodeStatus::Done;
    std::string elements;
    std::string text;  // without the brackets
};

// The whole Decode command's computation on the buffer's analysis range.
DecodeResult decodeBuffer(const SampleBuffer& b, const DecodeParameters& p, ProgressTrace* trace);

// The same on any range of `samples`, as if it were the buffer's block.
DecodeResult decodeSamples(std::span<const int8_t> samples, const AnalysisRange& range,
                           const DecodeParameters& p, ProgressTrace* trace);

// The menu bar's text for a decoded text.
inline std::string bracketed(const std::string& text) { return "[" + text + "]"; }
