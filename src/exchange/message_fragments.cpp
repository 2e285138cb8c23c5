/*
 * Puts together the pieces of a repeated message. combineFragments trims each fragment and adds it
 * to the pieces kept so far, then merges the best-agreeing pair again and again until no pair
 * overlaps enough, so the order of arrival can shape the result. Pieces still apart at the end are
 * joined by the separator.
 */
#include "exchange/message_fragments.h"

#include <optional>

namespace {

constexpr char unsure = '~';

// Cuts spaces and "~" at both ends, so "  ~AB~ " gives "AB". An all-blank fragment gives empty and
// is dropped.
std::string trimmed(const std::string& text) {
    const size_t first = text.find_first_not_of(" ~");
    if (first == std::string::npos) return {};
    return text.substr(first, text.find_last_not_of(" ~") - first + 1);
}

struct Merge {
    std::string text;
    size_t agreeing = 0;  // characters read alike, "~" not counted
};

// `b` laid over `a` where they agree best, or nothing.
std::optional<Merge> merged(const std::string& a, const std::string& b) {
    std::optional<Merge> best;
    const auto la = static_cast<long>(a.size()), lb = static_cast<long>(b.size());
    // Every shift of b against a is tried, from b's last character over a's first (1 - lb) to b's
    // first over a's last (la - 1). One differing pair of sure characters rules the shift out.
    for (long offset = 1 - lb; offset < la; ++offset) {
        size_t agreeing = 0;
        bool fits = true;
        for (long i = std::max(0L, offset); i < std::min(la, offset + lb) && fits; ++i) {
            const char x = a[static_cast<size_t>(i)], y = b[static_cast<size_t>(i - offset)];
            if (x == unsure || y == unsure) continue;
            fits = x == y;
            agreeing += fits;
        }
        // A shift needs at least minimumOverlap agreeing characters and must beat the best so far
        // strictly, so among equal overlaps the leftmost wins. For example, "ABCDEF" and "CDEFGH"
        // agree on four at shift 2 and merge to "ABCDEFGH".
        if (!fits || agreeing < minimumOverlap || (best && agreeing <= best->agreeing)) continue;
        const long from = std::min(0L, offset), to = std::max(la, offset + lb);
        std::string text;
        for (long i = from; i < to; ++i) {
            const bool inA = i >= 0 && i < la, inB = i >= offset && i < offset + lb;
            const char x = inA ? a[static_cast<size_t>(i)] : unsure;
            const char y = inB ? b[static_cast<size_t>(i - offset)] : unsure;
            // a's character wins unless it is "~" or lies past a's ends, so b fills a's unsure
            // places.
            text += x == unsure ? y : x;
        }
        best = Merge{text, agreeing};
    }
    return best;
}

// Merges the two pieces that agree best, if any do; true when it did.
bool mergeBestPair(std::vector<std::string>& pieces) {
    std::optional<Merge> best;
    size_t first = 0, second = 0;
    for (size_t i = 0; i < pieces.size(); ++i) {
        for (size_t j = i + 1; j < pieces.size(); ++j) {
            const std::optional<Merge> m = merged(pieces[i], pieces[j]);
            if (m && (!best || m->agreeing > best->agreeing)) {
                best = m;
                first = i;
                second = j;
            }
        }
    }
    if (!best) return false;
    pieces[first] = best->text;
    pieces.erase(pieces.begin() + static_cast<long>(second));
    return true;
}

}  // namespace

std::string combineFragments(const std::vector<std::string>& fragments) {
    std::vector<std::string> pieces;
    for (const std::string& f : fragments) {
        std::string piece = trimmed(f);
        if (piece.empty()) continue;
        pieces.push_back(std::move(piece));
        while (mergeBestPair(pieces)) {
        }
    }
    std::string text;
    for (const std::string& p : pieces) {
        if (!text.empty()) text += fragmentSeparator;
        text += p;
    }
    return text;
}
