#pragma once

#include <cstdint>
#include <filesystem>
#include <vector>

// Proofs that no block was lost or repeated on the way through the sound
// server, from what the program recorded and what the sink heard.

// The recorded pattern: 8-bit values where each gives the next
// (x -> 5x + 1 modulo 256), played as 16-bit stereo so that the capture's
// conversion gives back exactly those bytes. A lost or repeated block of
// 4000 samples moves the sequence by 160 and breaks the rule.
uint8_t nextPatternValue(uint8_t x);
bool writePatternFile(const std::filesystem::path& file, int32_t frames);

struct PatternCheck {
    int64_t checked = 0;  // steps between the pattern's first and last stretch
    int64_t breaks = 0;   // steps that break the rule in between
};
// The stored Main Buffer samples (the captured byte + 128).
PatternCheck checkRecordedPattern(const int8_t* samples, int32_t count);

struct SendCheck {
    int64_t matched = 0;      // keyed samples heard in order
    int64_t inserted = 0;     // silent samples the server put in between
    int64_t lost = 0;         // jumps forward in the keyed samples
    int64_t repeated = 0;     // jumps back
    int64_t unexplained = 0;  // samples heard that fit nowhere
};
// `heard`: one channel of the sink's monitor as 16-bit samples; `keyed`: the
// keyer's unsigned 8-bit samples from the start of the text on.
SendCheck checkSentSamples(const std::vector<int16_t>& heard, const std::vector<uint8_t>& keyed);

// One channel (0 left, 1 right) of a raw 16-bit stereo file.
std::vector<int16_t> readChannel(const std::filesystem::path& file, int channel);
