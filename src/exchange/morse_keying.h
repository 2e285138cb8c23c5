#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

// The keying of a text as the program's keyer sends it, counted in Morse
// units: key-down runs of one unit (a dot) or three (a dash), one unit
// between the elements of a character, three after each character, three
// more for a blank.

struct KeyRun {
    int32_t start = 0;   // units after the text's first key-down
    int32_t length = 0;  // 1 or 3
};

struct Keying {
    std::vector<KeyRun> runs;
    // Where each character's runs begin in `runs` (one entry per character
    // that keys something, plus the end), and where it begins in units.
    std::vector<int32_t> characterRun;
    std::vector<int32_t> characterUnit;
    int32_t units = 0;  // from the first key-down to the end of the last

    int32_t characters() const { return static_cast<int32_t>(characterUnit.size()); }
    bool empty() const { return runs.empty(); }
};

// The keying of `text`; characters the keyer does not send only add their
// gap. Leading and trailing gaps are not part of it.
Keying keyingOf(std::string_view text);

// Units a character takes with its letter gap, as the keyer sends it.
int32_t characterUnits(char c);

// The characters a faint or mistaken copy can turn one of a text's
// characters into: every letter, digit and sign the keyer sends.
const std::string& keyedCharacters();
