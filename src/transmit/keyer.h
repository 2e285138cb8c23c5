#pragma once

#include <cstdint>
#include <string>

// The Morse keyer: turns the text being sent into unsigned 8-bit transmit
// audio, one pattern position ("1" key down, blank key up) per Morse unit.

// Lives in AppState as `keyer`. The window writes it only while the transmit
// worker is idle; the worker alone uses it while sending.
struct KeyerState {
    char txText[100] = {};  // the text being sent, zero-terminated (at most 89 characters are loaded)
    int32_t txTextPos = 0;
    char elementPattern[100] = {};
    int32_t elementPos = 0;
    int32_t unitSamples = 0;
    int32_t unitCount = 0;
    uint32_t txTonePhase = 0;  // tone samples since the key went down (Tune: since it began)
};

inline constexpr int32_t maxTxTextLength = 89;

// The pattern of `c`: "1" and blanks, ending in three blanks; a character
// outside the table is three blanks. Lower case keys as upper case.
const char* txCodeTable(unsigned char c);

// True when `c` has Morse elements in the table (either case of a letter).
bool keyerSends(char32_t c);

// Copies the pattern of the character at `txTextPos` into `elementPattern`.
void loadPattern(KeyerState& k);

// Advances the keyer by one sample; true while the key is down.
bool nextUnit(KeyerState& k);

struct KeyerSettings {
    int32_t sampleRate;
    int32_t txSpeed;  // letters per minute, a letter counted as 10 units
    int32_t txTone;   // Hz
};

// Samples per unit for these settings; never below 1, so a speed too high
// for the rate cannot stall the keyer.
int32_t keyerUnitSamples(const KeyerSettings& s);

// The tone sample at `phase` for the step `w`, clamped into 8 bits.
uint8_t keyerToneSample(double w, uint32_t phase);

// With a block: `count` unsigned 8-bit samples for `txState` (1..6 text,
// 10 tune; any other state leaves the block unwritten).
// Without (nullptr): txTonePhase = 0.
void fillTransmit(KeyerState& k, int32_t txState, const KeyerSettings& s, uint8_t* block, int32_t count);

// Loads the first 89 characters of `text` (UTF-8), one byte each, and puts
// txTextPos, elementPos and unitCount to 0. A character beyond ASCII is
// outside the table: it keys its three blank units, as ":" does.
void loadTxText(KeyerState& k, const std::string& text);
