#pragma once

#include "buffers/sample_buffer.h"

#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

// 8-bit mono PCM WAV files: reading any rate into a buffer at the program's
// rate, and writing a buffer with the fixed 46-byte header.

// The buffer Open loads into: the active side buffer, else the first empty
// one of 01..09, else 10.
int openTargetBuffer(const BufferStore& store);

// Samples of a file at `fileRate` (unsigned bytes) placed at `sampleRate`
// into `length` samples: held when upsampling, picked by index otherwise;
// a later sample wins an index, an index without a sample stays 0. Bytes
// are added as they are read, so the file is never held whole.
class WavResampler {
public:
    WavResampler(int32_t fileRate, int32_t sampleRate, int32_t length);
    void add(const uint8_t* bytes, size_t count);
    // No further byte can land in the samples.
    bool full() const;
    std::unique_ptr<int8_t[]>& samples() { return samples_; }
    int32_t length() const { return length_; }

private:
    std::unique_ptr<int8_t[]> samples_;
    int32_t length_;
    double r_;
    bool up_;
    double p_ = 0;        // upsampling: where the next byte starts
    uint64_t taken_ = 0;  // picking: bytes placed so far
};

// The same for bytes held in memory.
std::vector<int8_t> resampleWavBytes(const std::vector<uint8_t>& bytes, int32_t fileRate, int32_t sampleRate,
                                     int32_t length);

// Reads `path` into `target` at `sampleRate`, at most `maxLength` samples.
// Returns the message to show, or an empty text when the file was loaded.
// On any failure `target` is left exactly as it was. Only a regular file is
// read, and only as far as `maxLength` samples need.
std::string loadWavFile(const std::filesystem::path& path, int32_t sampleRate, int64_t maxLength,
                        SampleBuffer& target);

// A loaded file becomes `target`'s content, named after the file, with no
// block and the whole buffer in view.
void takeLoadedSamples(WavResampler& placed, const std::filesystem::path& path, SampleBuffer& target);

// Samples Save As writes: trailing silence dropped, but never below 101.
int32_t savedSampleCount(const SampleBuffer& b);

// Header and samples of a file of the first `count` samples.
std::string wavFileBytes(const int8_t* samples, int32_t count, int32_t sampleRate);

// The most samples a file can hold: the RIFF size (38 + samples) is 32-bit.
inline constexpr uint64_t wavMostSamples = 0xFFFFFFFFull - 38;
// The 46-byte header of a file of `count` samples (at most wavMostSamples),
// for a writer that puts the samples after it in pieces.
std::string wavHeaderBytes(uint32_t count, int32_t sampleRate);

// Writes the file; false when it cannot be created or written.
bool writeWavFile(const std::filesystem::path& path, const int8_t* samples, int32_t count,
                  int32_t sampleRate);

inline constexpr const char* wavInvalidHeader = "Invalid header in WAV file !";
inline constexpr const char* wavInvalidHeaderLength = "Invalid lenght of header in WAV file !";
inline constexpr const char* wavNotPcm = "Invalid format, not PCM file !";
inline constexpr const char* wavNotMono = "Not mono file !";
inline constexpr const char* wavRateMismatch = "Samplerate do not match bytes per second !";
inline constexpr const char* wavNot8Bit = "Not 8bit WAV file !";
inline constexpr const char* wavZeroRate = "Samplerate of 0 in WAV file !";
inline constexpr const char* wavNoData = "No data in WAV file !";
inline constexpr const char* wavCannotOpen = "Cannot open WAV file !";
inline constexpr const char* wavNotRegularFile = "Only regular files can be opened as WAV files !";
inline constexpr const char* wavCannotRead = "Cannot read WAV file !";
inline constexpr const char* wavCannotCreate = "Cannot create WAV file !";
inline constexpr const char* wavNoMemory = "Not enough memory for WAV file !";
inline constexpr const char* nothingInBuffer = "There is nothing in buffer !";
