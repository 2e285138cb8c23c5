/*
 * Turns text into Morse keying, one sample at a time, from a table built at compile time that
 * holds, for every byte value, a key pattern of one character per unit ('1' down, blank up) with
 * three closing blanks as the letter gap. loadTxText fills the text and resets the positions.
 * fillTransmit with a null block resets the tone phase; with a block it reloads the current
 * character's pattern and asks nextUnit once per sample, writing a tone sample while the key is
 * down and 128 while it is up. Positions live in KeyerState, so keying carries on across blocks.
 */
#include "transmit/keyer.h"
#include "transmit/utf8_characters.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>
#include <string_view>

namespace {

// Each pattern must keep a zero after its last blank, because nextUnit finds its end with strlen;
// 22 used of 24 leaves that terminator.
constexpr size_t patternCapacity = 24;  // the longest, ",", takes 22 positions
using Pattern = std::array<char, patternCapacity>;

// ".-" becomes "1 111   ".
constexpr Pattern patternOf(std::string_view code) {
    // Zero filling is what terminates the string.
    Pattern p{};
    size_t n = 0;
    for (size_t i = 0; i < code.size(); ++i) {
        // One blank unit between elements, before every element but the first.
        if (i > 0) p[n++] = ' ';
        const size_t length = code[i] == '-' ? 3 : 1;
        for (size_t j = 0; j < length; ++j) p[n++] = '1';
    }
    // Three blanks end every pattern, so the empty code gives just the letter gap.
    for (int gap = 0; gap < 3; ++gap) p[n++] = ' ';
    return p;
}

struct Code {
    char c;
    std::string_view code;
};

constexpr Code codes[] = {
    {'A', ".-"},     {'B', "-..."},   {'C', "-.-."},  {'D', "-.."},    {'E', "."},     {'F', "..-."},
    {'G', "--."},    {'H', "...."},   {'I', ".."},    {'J', ".---"},   {'K', "-.-"},   {'L', ".-.."},
    {'M', "--"},     {'N', "-."},     {'O', "---"},   {'P', ".--."},   {'Q', "--.-"},  {'R', ".-."},
    {'S', "..."},    {'T', "-"},      {'U', "..-"},   {'V', "...-"},   {'W', ".--"},   {'X', "-..-"},
    {'Y', "-.--"},   {'Z', "--.."},   {'0', "-----"}, {'1', ".----"},  {'2', "..---"}, {'3', "...--"},
    {'4', "....-"},  {'5', "....."},  {'6', "-...."}, {'7', "--..."},  {'8', "---.."}, {'9', "----."},
    {'+', ".-.-."},  {',', "--..--"}, {'-', "-...-"}, {'.', ".-.-.-"}, {'/', "-..-."}, {'=', "-.-.-"},
    {'?', "..--.."},
};

constexpr std::array<Pattern, 256> buildTable() {
    std::array<Pattern, 256> table{};
    // Every byte outside the codes list keys three blank units.
    for (Pattern& p : table) p = patternOf("");
    for (const Code& c : codes) {
        const Pattern p = patternOf(c.code);
        table[static_cast<unsigned char>(c.c)] = p;
        // Lower-case letters share the upper-case pattern.
        if (c.c >= 'A' && c.c <= 'Z') table[static_cast<unsigned char>(c.c - 'A' + 'a')] = p;
    }
    return table;
}

constexpr std::array<Pattern, 256> patterns = buildTable();

}  // namespace

const char* txCodeTable(unsigned char c) { return patterns[c].data(); }

// The range check keeps the index inside the 256 entries; only sendable entries start with '1'.
bool keyerSends(char32_t c) { return c < 0x80 && patterns[c][0] == '1'; }

void loadPattern(KeyerState& k) {
    const unsigned char c = static_cast<unsigned char>(k.txText[k.txTextPos]);
    std::memcpy(k.elementPattern, txCodeTable(c), patternCapacity);
}

bool nextUnit(KeyerState& k) {
    // The step happens when a unit is full, so after loadTxText (unitCount 0) the first sample
    // stays on position 0.
    if (k.unitCount >= k.unitSamples) {
        ++k.elementPos;
        k.unitCount = 0;
        if (k.elementPos >= static_cast<int32_t>(std::strlen(k.elementPattern))) {
            k.elementPos = 0;
            ++k.txTextPos;
            // The text wraps to its start at its end or at a '<', so nothing from '<' on is ever
            // keyed.
            if (k.txTextPos >= static_cast<int32_t>(std::strlen(k.txText)) || k.txText[k.txTextPos] == '<') {
                k.txTextPos = 0;
            }
            loadPattern(k);
        }
    }
    ++k.unitCount;
    return k.elementPattern[k.elementPos] == '1';
}

int32_t keyerUnitSamples(const KeyerSettings& s) {
    const int64_t speed = std::max<int64_t>(s.txSpeed, 1);
    // E.g. 8000 Hz at 60 letters a minute: 8000*60/600 = 800 samples a unit; speed 0 or less
    // counts as 1.
    const int64_t unit = int64_t{s.sampleRate} * 60 / (speed * 10);
    return static_cast<int32_t>(std::clamp<int64_t>(unit, 1, INT32_MAX));
}

uint8_t keyerToneSample(double w, uint32_t phase) {
    // At the crest 128 + 128 would wrap to silence's opposite: hold it at 255.
    const int32_t v = 128 + static_cast<int32_t>(std::trunc(128 * std::sin(w * phase)));
    return static_cast<uint8_t>(std::clamp(v, 0, 255));
}

void fillTransmit(KeyerState& k, int32_t txState, const KeyerSettings& s, uint8_t* block, int32_t count) {
    if (!block) {
        k.txTonePhase = 0;
        return;
    }
    const bool tune = txState == 10;
    if (!tune && (txState < 1 || txState > 6)) return;
    // Radians per sample: one full turn every sampleRate/txTone samples.
    const double w = 6.2831852 / (static_cast<double>(s.sampleRate) / s.txTone);
    k.unitSamples = keyerUnitSamples(s);
    if (tune) {
        for (int32_t i = 0; i < count; ++i) block[i] = keyerToneSample(w, k.txTonePhase++);
        return;
    }
    // Reloads the current character's pattern; elementPos is kept, so a block continues where the
    // last one stopped.
    loadPattern(k);
    for (int32_t i = 0; i < count; ++i) {
        if (nextUnit(k)) {
            block[i] = keyerToneSample(w, k.txTonePhase++);
        } else {
            block[i] = 128;
            // Each key-down starts the tone at phase 0.
            k.txTonePhase = 0;
        }
    }
}

void loadTxText(KeyerState& k, const std::string& text) {
    std::memset(k.txText, 0, sizeof k.txText);
    const std::u32string characters = utf8Characters(text);
    // At most 89 bytes fill the 100-byte buffer, so the memset above leaves its terminator.
    for (size_t i = 0; i < characters.size() && i < maxTxTextLength; ++i) {
        k.txText[i] = characters[i] < 0x80 ? static_cast<char>(characters[i]) : ' ';
    }
    k.txTextPos = 0;
    k.elementPos = 0;
    k.unitCount = 0;
}
