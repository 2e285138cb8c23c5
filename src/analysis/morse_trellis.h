#pragma once

// The most likely letters on a grid of slots one dot long: a Viterbi search
// over Morse timing (a dot one slot, a dash three, one slot between
// elements, three between letters, six or more between words) and the
// decoders' table of letters, from how each slot looks.

#include <cstdint>
#include <vector>

// Natural-log likelihood ratios, per slot k, of a mark against a space.
struct SlotEvidence {
    std::vector<float> dot;   // a mark in slot k alone
    std::vector<float> dash;  // one mark over slots k-2..k (over what there is of them at the start)

    int32_t slots() const { return static_cast<int32_t>(dot.size()); }
};

struct TrellisLetter {
    char letter = 0;
    const char* elements = "";  // its dots and dashes
    int32_t first = 0;          // its first slot
    int32_t last = 0;           // its last slot
    int32_t gapBefore = 0;      // slots of space before it since the last letter (or the start)
    bool cut = false;           // begun before the first slot: what it was is unknown
    // How much likelier (natural log) the path is than the best one with
    // another letter, or none, starting at `first`.
    float margin = 0;
};

// The letters of the likeliest path, in order. A letter still going at the
// last slot is given as far as it went (the path ends inside it).
struct TrellisPath {
    std::vector<TrellisLetter> letters;
    int32_t gapAfter = 0;  // slots of space after the last letter
    bool endsInside = false;  // the last letter was not finished
};

// With `margins`, each letter's margin is found too (a pass backwards).
TrellisPath likeliestLetters(const SlotEvidence& evidence, bool margins = false);

// The slots of a letter's elements with the space between them: "10111"
// for ".-".
std::vector<bool> letterSlots(const char* elements);
