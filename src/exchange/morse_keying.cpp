/*
 * Turns text into Morse keying from the keyer's per-character patterns, where each pattern
 * character is one unit and "1" is key down. keyingOf joins neighbouring "1"s into runs and counts
 * units only from the first key-down. `units` ends at the last run, so leading and trailing gaps
 * drop out.
 */
#include "exchange/morse_keying.h"

#include "transmit/keyer.h"

#include <cstring>

Keying keyingOf(std::string_view text) {
    Keying k;
    int32_t unit = 0;
    bool started = false;
    for (const char c : text) {
        const char* pattern = txCodeTable(static_cast<unsigned char>(c));
        const bool keys = std::strchr(pattern, '1') != nullptr;
        if (keys) {
            k.characterRun.push_back(static_cast<int32_t>(k.runs.size()));
            k.characterUnit.push_back(unit);
            started = true;
        }
        for (const char* p = pattern; *p; ++p) {
            if (*p == '1') {
                // A run begins at each "1" that opens the pattern or follows a gap, so runs never
                // join across characters.
                if (p == pattern || p[-1] != '1') k.runs.push_back({unit, 0});
                ++k.runs.back().length;
            }
            // Nothing counts before the first key-down.
            if (started) ++unit;
        }
    }
    k.characterRun.push_back(static_cast<int32_t>(k.runs.size()));
    if (!k.runs.empty()) k.units = k.runs.back().start + k.runs.back().length;
    return k;
}

int32_t characterUnits(char c) { return static_cast<int32_t>(std::strlen(txCodeTable(static_cast<unsigned char>(c)))); }

const std::string& keyedCharacters() {
    static const std::string all = [] {
        std::string s;
        for (int c = 1; c < 128; ++c) {
            if (keyerSends(static_cast<char32_t>(c)) && !(c >= 'a' && c <= 'z')) s += static_cast<char>(c);
        }
        return s;
    }();
    return all;
}
