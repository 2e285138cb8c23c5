#include "analysis/morse_trellis.h"

#include "analysis/morse_decoder.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace {

constexpr float never = -std::numeric_limits<float>::infinity();
// The weight of punctuation other than "/" against a letter.
constexpr float rarePunctuation = 0.05f;

// Slots of space after a letter that the trellis tells apart: three end a
// letter, six a word (the program's own keyer leaves six, most others
// seven); the last one holds any longer silence.
constexpr int gapStates = 7;
constexpr int letterGap = 3;
// What starting a letter after 1..7 slots of space costs: a gap of four or
// five slots is keyed by nobody, but timing that is a little off gives one.
constexpr float startCost[gapStates] = {never, never, 0, -2, -1, 0, 0};

// A letter as the trellis weighs it: the slots it takes, and where in them
// its elements end (each element's evidence is taken at its last slot).
struct Letter {
    char letter;
    const char* elements;
    int32_t length = 0;
    struct End {
        int32_t at;
        bool dash;
    };
    std::vector<End> ends;
    float prior = 0;  // natural log
};

struct Table {
    std::vector<Letter> letters;
};

// How often a letter comes, against a letter or digit: a meteor-scatter
// exchange is calls, reports and R's; "/" comes in calls, the rest of the
// punctuation hardly ever.
float weightOf(char letter) {
    if ((letter >= 'A' && letter <= 'Z') || (letter >= '0' && letter <= '9')) return 1;
    return letter == '/' ? 0.25f : rarePunctuation;
}

const Table& table() {
    static const Table t = [] {
        Table t;
        float total = 0;
        for (const MorseLetter& m : morseLetters()) total += weightOf(m.letter);
        for (const MorseLetter& m : morseLetters()) {
            Letter l{m.letter, m.elements.data(), 0, {}, std::log(weightOf(m.letter) / total)};
            for (size_t i = 0; i < m.elements.size(); ++i) {
                if (i > 0) ++l.length;
                l.length += m.elements[i] == '-' ? 3 : 1;
                l.ends.push_back({l.length - 1, m.elements[i] == '-'});
            }
            t.letters.push_back(std::move(l));
        }
        return t;
    }();
    return t;
}

// The evidence of letter l begun at slot `first` (before the first slot for
// a letter cut by the stream's start), over its slots up to `last`.
float lettersEvidence(const SlotEvidence& e, const Letter& l, int32_t first, int32_t last) {
    float sum = 0;
    for (const Letter::End& end : l.ends) {
        const int32_t k = first + end.at;
        if (k < 0) continue;
        if (k > last) break;
        sum += (end.dash ? e.dash : e.dot)[static_cast<size_t>(k)];
    }
    return sum;
}

// A path's score at each gap state after each slot: rows of gapStates.
using GapRows = std::vector<float>;

float at(const GapRows& rows, int32_t k, int g) { return rows[static_cast<size_t>(k) * gapStates + static_cast<size_t>(g)]; }

// Backwards: the best score of the slots from k on, for each gap state at
// slot k.
GapRows gapsFrom(const SlotEvidence& e) {
    const Table& t = table();
    const int32_t slots = e.slots();
    GapRows rows(static_cast<size_t>(slots) * gapStates, 0.0f);
    const auto ahead = [&](int32_t k, int g) { return k >= slots ? 0.0f : at(rows, k, g); };
    for (int32_t k = slots - 2; k >= 0; --k) {
        // The best letter begun at k + 1, with what follows it.
        float start = never;
        for (const Letter& l : t.letters) {
            const int32_t end = k + 1 + l.length;
            start = std::max(start, l.prior + lettersEvidence(e, l, k + 1, slots - 1) + ahead(end, 0));
        }
        for (int g = 0; g < gapStates; ++g) {
            const float stay = at(rows, k + 1, std::min(g + 1, gapStates - 1));
            rows[static_cast<size_t>(k) * gapStates + static_cast<size_t>(g)] = std::max(stay, startCost[g] + start);
        }
    }
    return rows;
}

// For each letter of the path, the best path with another letter or none
// starting where it starts, against the best path.
void setMargins(TrellisPath& path, const SlotEvidence& e, const GapRows& gapsAfter, float best) {
    if (path.letters.empty()) return;
    const Table& t = table();
    const int32_t slots = e.slots();
    const GapRows from = gapsFrom(e);
    const auto ahead = [&](int32_t k, int g) { return k >= slots ? 0.0f : at(from, k, g); };
    for (TrellisLetter& l : path.letters) {
        if (l.cut) continue;
        const int32_t s = l.first;
        // The best way into slot s from a gap, and the best with the gap going on.
        float into = s == 0 ? 0.0f : never;
        float none = never;
        for (int g = 0; s == 0 && g < gapStates; ++g) none = std::max(none, ahead(0, g));
        for (int g = 0; s > 0 && g < gapStates; ++g) {
            into = std::max(into, at(gapsAfter, s - 1, g) + startCost[g]);
            none = std::max(none, at(gapsAfter, s - 1, g) + ahead(s, std::min(g + 1, gapStates - 1)));
        }
        float other = none;
        for (const Letter& j : t.letters) {
            if (j.letter == l.letter) continue;
            // A path may begin with a letter at the first slot without its prior.
            const float prior = s == 0 ? 0.0f : j.prior;
            other = std::max(other, into + prior + lettersEvidence(e, j, s, slots - 1) + ahead(s + j.length, 0));
        }
        l.margin = best - other;
    }
}

}  // namespace

std::vector<bool> letterSlots(const char* elements) {
    std::vector<bool> slots;
    for (const char* e = elements; *e; ++e) {
        if (e != elements) slots.push_back(false);
        slots.insert(slots.end(), *e == '-' ? 3 : 1, true);
    }
    return slots;
}

// Forwards over the slots: a path is letters and the gaps between them, a
// letter's score its prior and the evidence of its elements, so only the
// gap states need keeping slot by slot; a letter ending at slot k is the
// best way into its first slot plus its evidence.
TrellisPath likeliestLetters(const SlotEvidence& evidence, bool margins) {
    const Table& t = table();
    const int32_t slots = evidence.slots();
    TrellisPath path;
    if (slots <= 0) return path;
    const auto count = static_cast<int32_t>(t.letters.size());
    GapRows gaps(static_cast<size_t>(slots) * gapStates, 0.0f);
    // Per slot: the best way into a letter that begins there (and the gap
    // it came from, -1 at the stream's start), the letter after which the
    // first gap slot came, and whether the last gap state followed itself.
    std::vector<float> start(static_cast<size_t>(slots), 0.0f);
    std::vector<int8_t> from(static_cast<size_t>(slots), -1);
    std::vector<uint8_t> ended(static_cast<size_t>(slots), 0);
    std::vector<uint8_t> stayed(static_cast<size_t>(slots), 0);
    // Where a letter beginning at `first` stands at slot `last`: cut letters
    // (begun before the first slot) start from nothing.
    const auto letterAt = [&](const Letter& l, int32_t first, int32_t last) {
        return (first < 0 ? 0.0f : start[static_cast<size_t>(first)] + (first > 0 ? l.prior : 0.0f)) +
               lettersEvidence(evidence, l, first, last);
    };
    for (int32_t k = 0; k < slots; ++k) {
        const auto kk = static_cast<size_t>(k);
        float* row = gaps.data() + kk * gapStates;
        // Any gap may be where the stream begins.
        if (k > 0) {
            float best = never;
            for (int32_t i = 0; i < count; ++i) {
                const Letter& l = t.letters[static_cast<size_t>(i)];
                const float s = letterAt(l, k - l.length, k - 1);
                if (s > best) {
                    best = s;
                    ended[kk] = static_cast<uint8_t>(i);
                }
            }
            const float* before = row - gapStates;
            row[0] = best;
            for (int g = 1; g < gapStates - 1; ++g) row[g] = before[g - 1];
            stayed[kk] = before[gapStates - 1] >= before[gapStates - 2] ? 1 : 0;
            row[gapStates - 1] = std::max(before[gapStates - 2], before[gapStates - 1]);
        }
        // Into a letter beginning at k + 1.
        float into = never;
        for (int g = 0; g < gapStates; ++g) {
            if (row[g] + startCost[g] > into) {
                into = row[g] + startCost[g];
                from[kk] = static_cast<int8_t>(g);
            }
        }
        if (k + 1 < slots) start[kk + 1] = into;
    }

    // The likeliest end: in a gap, or inside (or at the end of) a letter.
    float best = never;
    int bestGap = 0;
    for (int g = 0; g < gapStates; ++g) {
        if (at(gaps, slots - 1, g) > best) {
            best = at(gaps, slots - 1, g);
            bestGap = g;
        }
    }
    int32_t lastLetter = -1, lastFirst = 0;
    for (int32_t i = 0; i < count; ++i) {
        const Letter& l = t.letters[static_cast<size_t>(i)];
        for (int32_t first = slots - l.length; first < slots; ++first) {
            const float s = letterAt(l, first, slots - 1);
            if (s > best) {
                best = s;
                lastLetter = i;
                lastFirst = first;
            }
        }
    }

    // Back from there.
    std::vector<TrellisLetter> reversed;
    const auto addLetter = [&](int32_t i, int32_t first, int32_t last) {
        const Letter& l = t.letters[static_cast<size_t>(i)];
        TrellisLetter out;
        out.letter = l.letter;
        out.elements = l.elements;
        out.first = std::max(first, 0);
        out.last = last;
        out.cut = first < 0;
        reversed.push_back(out);
    };
    int32_t k = slots - 1;
    int g = bestGap;
    int32_t gapRun = 0;
    if (lastLetter >= 0) {
        const Letter& l = t.letters[static_cast<size_t>(lastLetter)];
        path.endsInside = lastFirst + l.length - 1 > slots - 1;
        addLetter(lastLetter, lastFirst, slots - 1);
        if (lastFirst <= 0) k = -1;
        else {
            k = lastFirst - 1;
            g = from[static_cast<size_t>(k)];
        }
    }
    while (k >= 0) {
        // In gap g at slot k.
        ++gapRun;
        if (k == 0) break;
        if (g == 0) {
            const int32_t i = ended[static_cast<size_t>(k)];
            const Letter& l = t.letters[static_cast<size_t>(i)];
            const int32_t first = k - l.length;
            if (reversed.empty()) path.gapAfter = gapRun;
            else reversed.back().gapBefore = gapRun;
            gapRun = 0;
            addLetter(i, first, k - 1);
            if (first <= 0) {
                k = -1;
                break;
            }
            k = first - 1;
            g = from[static_cast<size_t>(k)];
            continue;
        }
        if (g < gapStates - 1 || !stayed[static_cast<size_t>(k)]) --g;
        --k;
    }
    if (!reversed.empty()) reversed.back().gapBefore += gapRun;
    else path.gapAfter = gapRun;
    path.letters.assign(reversed.rbegin(), reversed.rend());
    if (margins) setMargins(path, evidence, gaps, best);
    return path;
}
