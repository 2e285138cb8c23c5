#pragma once

#include <cstdint>
#include <filesystem>
#include <vector>

// Proofs that no block was lost or repeated on the way through the sound
// server, from what the program recorded and what the sink heard.

// The recorded pattern: 8-bit values where the three before give the next
// (a 24-bit shift register of the longest period, moved eight bits a value),
// played as 16-bit stereo so that the capture's conversion gives back exactly
// those bytes. It repeats only after 2^24 - 1 values (12 minutes at 22050
// Hz), so samples lost or repeated anywhere, in any number, break the rule;
// silence does not fit it.
uint8_t nextPatternValue(uint8_t oldest, uint8_t middle, uint8_t newest);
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
