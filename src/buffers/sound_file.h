#pragma once

#include "buffers/sample_buffer.h"

#include <cstdint>
#include <filesystem>
#include <string>

// Open's reading of audio files: the 8-bit mono PCM loader for what it
// accepts, and libsndfile for what it refuses (16-, 24- or 32-bit and float
// PCM, several channels, FLAC, Ogg, MP3, ...). Those are averaged into one
// channel, scaled to 8 bits from their full scale (a 16-bit sample s becomes
// s >> 8) and then placed as an 8-bit mono file at their own rate would be:
// resampled to `sampleRate`, at most `maxLength` samples, read only as far as
// those need.
//
// Returns the message to show, or an empty text when the file was loaded;
// a file neither can read gives the 8-bit loader's message with libsndfile's
// reason on a line of its own. On any failure `target` is left as it was.
std::string loadSoundFile(const std::filesystem::path& path, int32_t sampleRate, int64_t maxLength,
                          SampleBuffer& target);
