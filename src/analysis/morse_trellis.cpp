#include "analysis/morse_trellis.h"

#include "analysis/morse_decoder.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace {

constexpr float never = -std::numeric_limits<float>::infinity();

// Slots of space after a letter that the trellis tells apart: three end a
// letter, six a word (the program's own keyer leaves six, most others
// seven); the last one holds any longer silence.
constexpr int gapStates = 7;
constexpr int letterGap = 3;
// What starting a letter after 1..7 slots of space costs: a gap of four or
// five slots is keyed by nobody, but timing that is a little off gives one.
constexpr float startCost[gapStates] = {never, never, 0, -2, -1, 0, 0};

// What each slot of a letter adds to a path: nothing, or the evidence of a
// dot or dash that ends there.
enum class SlotEnd : uint8_t { None, Dot, Dash };

struct Letter {
    char letter;
    const char* elements;
    std::vector<SlotEnd> ends;
    size_t base;  // its first state
};

struct Table {
    std::vector<Letter> letters;
    size_t states = 0;  // letter states, then the gap states
    float prior = 0;    // of each letter
};

const Table& table() {
    static const Table t = [] {
        Table t;
        for (const MorseLetter& m : morseLetters()) {
            Letter l{m.letter, m.elements.data(), {}, t.states};
            for (size_t i = 0; i < m.elements.size(); ++i) {
                if (i > 0) l.ends.push_back(SlotEnd::None);
                if (m.elements[i] == '-') {
                    l.ends.push_back(SlotEnd::None);
                    l.ends.push_back(SlotEnd::None);
                    l.ends.push_back(SlotEnd::Dash);
                } else {
                    l.ends.push_back(SlotEnd::Dot);
                }
            }
            t.states += l.ends.size();
            t.letters.push_back(std::move(l));
        }
        t.prior = -std::log(static_cast<float>(t.letters.size()));
        return t;
    }();
    return t;
}

float gainOf(const SlotEvidence& e, SlotEnd end, int32_t k) {
    switch (end) {
        case SlotEnd::Dot: return e.dot[static_cast<size_t>(k)];
        case SlotEnd::Dash: return e.dash[static_cast<size_t>(k)];
        case SlotEnd::None: break;
    }
    return 0.0f;
}

// Backwards: the best score of the slots from k on, for each gap state at
// slot k (rows of gapStates).
std::vector<float> gapsFrom(const SlotEvidence& e) {
    const Table& t = table();
    const int32_t slots = e.slots();
    const size_t gaps = t.states;
    std::vector<float> back(gaps + gapStates, 0.0f), prev(back.size());
    std::vector<float> rows(static_cast<size_t>(slots) * gapStates);
    for (const Letter& l : t.letters) {
        for (size_t p = 0; p < l.ends.size(); ++p) back[l.base + p] = gainOf(e, l.ends[p], slots - 1);
    }
    std::copy(back.begin() + static_cast<std::ptrdiff_t>(gaps), back.end(),
              rows.begin() + static_cast<std::ptrdiff_t>(slots - 1) * gapStates);
    for (int32_t k = slots - 2; k >= 0; --k) {
        float start = never;
        for (const Letter& l : t.letters) start = std::max(start, back[l.base]);
        start += t.prior;
        for (const Letter& l : t.letters) {
            const size_t last = l.ends.size() - 1;
            for (size_t p = 0; p < last; ++p) prev[l.base + p] = gainOf(e, l.ends[p], k) + back[l.base + p + 1];
            prev[l.base + last] = gainOf(e, l.ends[last], k) + back[gaps];
        }
        for (int g = 0; g < gapStates; ++g) {
            const float stay = back[gaps + static_cast<size_t>(std::min(g + 1, gapStates - 1))];
            prev[gaps + static_cast<size_t>(g)] = std::max(stay, startCost[g] + start);
        }
        back.swap(prev);
        std::copy(back.begin() + static_cast<std::ptrdiff_t>(gaps), back.end(),
                  rows.begin() + static_cast<std::ptrdiff_t>(k) * gapStates);
    }
    return rows;
}

// For each letter of the path, the best path with another letter or none
// starting where it starts, against the best path.
void setMargins(TrellisPath& path, const SlotEvidence& e, const std::vector<float>& gapsAfter, float best) {
    if (path.letters.empty()) return;
    const Table& t = table();
    const int32_t slots = e.slots();
    const std::vector<float> from = gapsFrom(e);
    const auto after = [&](int32_t k, int g) { return gapsAfter[static_cast<size_t>(k) * gapStates + static_cast<size_t>(g)]; };
    const auto ahead = [&](int32_t k, int g) {
        return k >= slots ? 0.0f : from[static_cast<size_t>(k) * gapStates + static_cast<size_t>(g)];
    };
    for (TrellisLetter& l : path.letters) {
        if (l.cut) continue;
        const int32_t s = l.first;
        // The best way into slot s from a gap, and the best with the gap going on.
        float into = s == 0 ? 0.0f : never;
        float none = never;
        for (int g = 0; s == 0 && g < gapStates; ++g) none = std::max(none, ahead(0, g));
        for (int g = 0; s > 0 && g < gapStates; ++g) {
            into = std::max(into, after(s - 1, g) + startCost[g]);
            none = std::max(none, after(s - 1, g) + ahead(s, std::min(g + 1, gapStates - 1)));
        }
        float other = none;
        // A path may begin with a letter at the first slot without its prior.
        const float prior = s == 0 ? 0.0f : t.prior;
        for (const Letter& j : t.letters) {
            if (j.letter == l.letter) continue;
            float w = into + prior;
            const auto length = static_cast<int32_t>(j.ends.size());
            for (int32_t p = 0; p < length && s + p < slots; ++p) w += gainOf(e, j.ends[static_cast<size_t>(p)], s + p);
            other = std::max(other, w + ahead(s + length, 0));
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

TrellisPath likeliestLetters(const SlotEvidence& evidence, bool margins) {
    const Table& t = table();
    const int32_t slots = evidence.slots();
    TrellisPath path;
    if (slots <= 0) return path;
    const size_t gaps = t.states;  // the first gap state
    const size_t all = t.states + gapStates;
    // Any state may be where the stream begins.
    std::vector<float> score(all, 0.0f), next(all);
    // Per slot: where each letter's first slot came from (a gap state, or
    // -1 at the stream's start), which letter the first gap slot followed,
    // and whether the last gap state followed itself.
    const size_t count = t.letters.size();
    std::vector<int8_t> entry(static_cast<size_t>(slots) * count);
    std::vector<uint8_t> ended(static_cast<size_t>(slots));
    std::vector<uint8_t> stayed(static_cast<size_t>(slots));
    // The gap states' scores after each slot, for the letters' margins.
    std::vector<float> gapsAfter(static_cast<size_t>(slots) * gapStates);
    const auto keepGaps = [&](int32_t k) {
        std::copy(score.begin() + static_cast<std::ptrdiff_t>(gaps), score.end(),
                  gapsAfter.begin() + static_cast<std::ptrdiff_t>(k) * gapStates);
    };

    const auto gain = [&](SlotEnd end, int32_t k) { return gainOf(evidence, end, k); };
    for (int32_t k = 0; k < slots; ++k) {
        const auto kk = static_cast<size_t>(k);
        if (k == 0) {
            for (const Letter& l : t.letters) {
                for (size_t p = 0; p < l.ends.size(); ++p) score[l.base + p] = gain(l.ends[p], 0);
            }
            std::fill(entry.begin(), entry.begin() + static_cast<std::ptrdiff_t>(count), int8_t{-1});
            keepGaps(0);
            continue;
        }
        // Starting a letter: from the best gap a letter may follow.
        float bestGap = never;
        int8_t from = -1;
        for (int g = 0; g < gapStates; ++g) {
            const float s = score[gaps + static_cast<size_t>(g)] + startCost[g];
            if (s > bestGap) {
                bestGap = s;
                from = static_cast<int8_t>(g);
            }
        }
        // The first gap slot: after the best finished letter.
        float bestEnd = never;
        uint8_t which = 0;
        for (size_t i = 0; i < count; ++i) {
            const Letter& l = t.letters[i];
            const float s = score[l.base + l.ends.size() - 1];
            if (s > bestEnd) {
                bestEnd = s;
                which = static_cast<uint8_t>(i);
            }
            for (size_t p = l.ends.size() - 1; p > 0; --p) next[l.base + p] = score[l.base + p - 1] + gain(l.ends[p], k);
            next[l.base] = bestGap + t.prior + gain(l.ends[0], k);
            entry[kk * count + i] = from;
        }
        next[gaps] = bestEnd;
        ended[kk] = which;
        for (int g = 1; g < gapStates - 1; ++g) next[gaps + static_cast<size_t>(g)] = score[gaps + static_cast<size_t>(g) - 1];
        const float longer = score[gaps + gapStates - 2], still = score[gaps + gapStates - 1];
        stayed[kk] = still >= longer ? 1 : 0;
        next[gaps + gapStates - 1] = std::max(longer, still);
        score.swap(next);
        keepGaps(k);
    }
    const float best = *std::max_element(score.begin(), score.end());

    // Back from the likeliest last state.
    size_t state = static_cast<size_t>(std::max_element(score.begin(), score.end()) - score.begin());
    int32_t k = slots - 1;
    int32_t gapRun = 0;
    bool atEnd = true;
    std::vector<TrellisLetter> reversed;
    while (k >= 0) {
        if (state >= gaps) {
            const auto g = static_cast<int>(state - gaps);
            ++gapRun;
            if (k == 0) break;
            if (g == 0) {
                const Letter& l = t.letters[ended[static_cast<size_t>(k)]];
                state = l.base + l.ends.size() - 1;
            } else if (g == gapStates - 1 && stayed[static_cast<size_t>(k)]) {
                state = gaps + gapStates - 1;
            } else {
                state = gaps + static_cast<size_t>(g - 1);
            }
            --k;
            atEnd = false;
            continue;
        }
        // Inside a letter: it began `p` slots ago.
        const auto found = std::upper_bound(t.letters.begin(), t.letters.end(), state,
                                            [](size_t s, const Letter& l) { return s < l.base; }) - 1;
        const Letter& l = *found;
        const auto p = static_cast<int32_t>(state - l.base);
        TrellisLetter out;
        out.letter = l.letter;
        out.elements = l.elements;
        out.last = k;
        if (atEnd) path.endsInside = p + 1 < static_cast<int32_t>(l.ends.size());
        if (atEnd) path.gapAfter = 0;
        if (!reversed.empty()) reversed.back().gapBefore = gapRun;
        if (reversed.empty() && !atEnd) path.gapAfter = gapRun;
        gapRun = 0;
        atEnd = false;
        const int32_t first = k - p;
        if (first < 0) {
            out.first = 0;
            out.cut = true;
            reversed.push_back(out);
            k = -1;
            break;
        }
        out.first = first;
        reversed.push_back(out);
        const int8_t from = first == 0 ? -1 : entry[static_cast<size_t>(first) * count + static_cast<size_t>(found - t.letters.begin())];
        if (from < 0) {
            k = -1;
            break;
        }
        state = gaps + static_cast<size_t>(from);
        k = first - 1;
    }
    if (!reversed.empty()) reversed.back().gapBefore += gapRun;
    path.letters.assign(reversed.rbegin(), reversed.rend());
    if (margins) setMargins(path, evidence, gapsAfter, best);
    return path;
}
