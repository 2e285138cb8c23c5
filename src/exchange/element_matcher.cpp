#include "exchange/element_matcher.h"

#include <algorithm>
#include <limits>

namespace {

constexpr double never = -std::numeric_limits<double>::infinity();
// Units of key-up that set a character apart from the next.
constexpr int32_t letterGap = 3;
// Placements of one element tried in one ping, strongest first.
constexpr size_t placesPerPing = 24;
// The first rivals: the element itself one and two units either way.
constexpr size_t shiftedCopies = 4;

double runScore(const KeyRun& r, const RunEvidence& e, int32_t q) {
    if (q < 0 || q >= e.positions()) return 0;
    return r.length == 1 ? e.dot[static_cast<size_t>(q)] : e.dash[static_cast<size_t>(q)];
}

double partScore(const Keying& k, int32_t firstRun, int32_t endRun, const RunEvidence& e, int32_t q) {
    double s = 0;
    for (int32_t r = firstRun; r < endRun; ++r) {
        const KeyRun& run = k.runs[static_cast<size_t>(r)];
        s += runScore(run, e, q + run.start * e.steps);
    }
    return s;
}

// Every placement `q` of `k` that lies wholly in the evidence, scored.
std::vector<double> scoresAlong(const Keying& k, const RunEvidence& e) {
    const int32_t places = e.positions() - (k.units - 1) * e.steps;
    if (places <= 0) return {};
    std::vector<double> s(static_cast<size_t>(places), 0.0);
    for (const KeyRun& r : k.runs) {
        const std::vector<float>& row = r.length == 1 ? e.dot : e.dash;
        const float* from = row.data() + r.start * e.steps;
        for (size_t q = 0; q < s.size(); ++q) s[q] += from[q];
    }
    return s;
}

// Keying in the gaps an element leaves (its own and its letter gaps either
// side), placement by placement: what it leaves unexplained. Keying that
// runs on scores a misplaced copy's runs high, but leaves much in its gaps.
std::vector<double> leftAlong(const Keying& k, const RunEvidence& e, size_t places) {
    const auto n = static_cast<int32_t>(e.positions());
    const int32_t unit = e.steps;
    // Dots that stand out, and their running sums along each grid phase.
    std::vector<double> dot(static_cast<size_t>(n)), sum(static_cast<size_t>(n));
    for (int32_t q = 0; q < n; ++q) {
        dot[static_cast<size_t>(q)] = std::max(0.0f, e.dot[static_cast<size_t>(q)]);
        sum[static_cast<size_t>(q)] = dot[static_cast<size_t>(q)] + (q >= unit ? sum[static_cast<size_t>(q - unit)] : 0);
    }
    // The dots at q + i x unit for i in [from, to), within the evidence.
    const auto dots = [&](int32_t q, int32_t from, int32_t to) {
        int32_t a = q + from * unit, b = q + (to - 1) * unit;
        if (a < 0) a += (-a + unit - 1) / unit * unit;
        if (b >= n) b -= (b - n) / unit * unit + unit;
        if (a > b) return 0.0;
        return sum[static_cast<size_t>(b)] - (a >= unit ? sum[static_cast<size_t>(a - unit)] : 0.0);
    };
    std::vector<double> left(places);
    for (size_t q = 0; q < places; ++q) {
        const auto at = static_cast<int32_t>(q);
        double keyed = 0;
        for (const KeyRun& r : k.runs) keyed += dots(at, r.start, r.start + r.length);
        left[q] = dots(at, -letterGap, k.units + letterGap) - keyed;
    }
    return left;
}

// The placements of an element worth weighing, best first: where it scores
// at least `floor` and explains its stretch best within a unit either way.
std::vector<int32_t> placesOf(const std::vector<double>& score, const std::vector<double>& left, int32_t unit, double floor) {
    std::vector<int32_t> places;
    const auto n = static_cast<int32_t>(score.size());
    const auto fit = [&](int32_t q) { return score[static_cast<size_t>(q)] - left[static_cast<size_t>(q)]; };
    for (int32_t q = 0; q < n; ++q) {
        if (score[static_cast<size_t>(q)] < floor) continue;
        bool peak = true;
        for (int32_t d = std::max(0, q - unit); d <= std::min(n - 1, q + unit) && peak; ++d)
            peak = fit(d) < fit(q) || (fit(d) == fit(q) && d >= q);
        if (peak) places.push_back(q);
    }
    std::sort(places.begin(), places.end(), [&](int32_t a, int32_t b) { return fit(a) > fit(b) || (fit(a) == fit(b) && a < b); });
    if (places.size() > placesPerPing) places.resize(placesPerPing);
    return places;
}

// A keying placed at `q`, with the best free keying in the rest of the
// window [from, to) beyond its letter gaps: two rivals are compared over
// the same stretch, each explaining all of it.
double inWindow(const Keying& k, const RunEvidence& e, int32_t q, int32_t from, int32_t to) {
    const int32_t unit = e.steps;
    const int32_t before = q - letterGap * unit;
    const int32_t after = q + (k.units + letterGap) * unit;
    const int32_t left = std::max(0, (before - from) / unit);
    const int32_t right = std::max(0, (to - after) / unit);
    return keyingScore(k, e, q) + freeKeyingScore(e, before - left * unit, left) + freeKeyingScore(e, after, right);
}

}  // namespace

double keyingScore(const Keying& k, const RunEvidence& e, int32_t q) {
    return partScore(k, 0, static_cast<int32_t>(k.runs.size()), e, q);
}

double freeKeyingScore(const RunEvidence& e, int32_t q, int32_t units) {
    // up[j]: the best of the units so far with the last j + 1 ... ago up;
    // run: with a run ending at the last unit.
    double up[3] = {0, never, never};
    double run = never;
    for (int32_t i = 0; i < units; ++i) {
        const int32_t at = q + i * e.steps;
        const double endingDot = up[0] + runScore({0, 1}, e, at);
        const double endingDash = up[2] + runScore({0, 3}, e, at - 2 * e.steps);
        const double nowUp = std::max(up[0], run);
        up[2] = up[1];
        up[1] = up[0];
        up[0] = nowUp;
        run = std::max(endingDot, endingDash);
    }
    return std::max(up[0], run);
}

void PingEvidence::add(const PingEvidence& other) {
    if (elements.empty()) {
        elements = other.elements;
        return;
    }
    for (size_t i = 0; i < elements.size() && i < other.elements.size(); ++i) {
        ElementEvidence& a = elements[i];
        const ElementEvidence& b = other.elements[i];
        if (b.copies == 0) continue;
        if (a.copies == 0) {
            a = b;
            continue;
        }
        for (size_t r = 0; r < a.margins.size(); ++r) a.margins[r] += b.margins[r];
        a.copies += b.copies;
        if (b.bestScore > a.bestScore) {
            a.bestScore = b.bestScore;
            a.start = b.start;
            a.end = b.end;
        }
    }
}

ElementMatcher::ElementMatcher(const ExchangeCalls& calls, MatcherTuning tuning) : calls_(calls), tuning_(tuning) {
    for (ElementCandidate& element : exchangeCandidates(calls)) {
        Candidate c;
        c.keying = keyingOf(element.text);
        for (const int32_t shift : {-2, -1, 1, 2}) c.rivals.push_back({c.keying, shift});
        static_assert(shiftedCopies == 4);
        const std::string& text = element.text;
        for (size_t i = 0; i < text.size(); ++i) {
            for (const char x : keyedCharacters()) {
                if (x == text[i]) continue;
                std::string other = text;
                other[i] = x;
                const Keying k = keyingOf(other);
                // Either the characters before the change stay in place, or those after it.
                const int32_t shift = characterUnits(text[i]) - characterUnits(x);
                c.rivals.push_back({k, 0});
                if (shift != 0) c.rivals.push_back({k, shift});
            }
        }
        c.element = std::move(element);
        candidates_.push_back(std::move(c));
    }
}

bool ElementMatcher::weighCopy(const Candidate& c, const RunEvidence& e, int32_t q, std::vector<float>& margins) const {
    const Keying& k = c.keying;
    const int32_t unit = e.steps;
    const double score = keyingScore(k, e, q);
    // The element must explain the keying round it nearly as well as any
    // keying could: a copy laid over other text (an R over the start of an
    // L, a 5 over E and I) leaves keying unexplained or keys into gaps.
    if (freeKeyingScore(e, q - letterGap * unit, k.units + 2 * letterGap) - score > tuning_.fit) return false;
    std::vector<float> m;
    m.reserve(margins.size());
    m.push_back(static_cast<float>(score));  // against nothing keyed
    // Against itself without its first or last characters (nothing keyed there).
    const int32_t runs = static_cast<int32_t>(k.runs.size());
    for (int32_t i = 1; i < k.characters(); ++i) {
        const int32_t cut = k.characterRun[static_cast<size_t>(i)];
        m.push_back(static_cast<float>(partScore(k, 0, cut, e, q)));
        m.push_back(static_cast<float>(partScore(k, cut, runs, e, q)));
    }
    // Against each rival on the same grid (the keyer's units are where they
    // are, whatever the text); the first rivals are the element itself a
    // unit or two away.
    for (const Rival& r : c.rivals) {
        const int32_t at = q + r.shift * unit;
        const int32_t from = std::min(q, at) - letterGap * unit;
        const int32_t to = std::max(q + k.units * unit, at + r.keying.units * unit) + letterGap * unit;
        const double worst = inWindow(k, e, q, from, to) - inWindow(r.keying, e, at, from, to);
        m.push_back(static_cast<float>(worst));
        // A copy that is not wholly there, or not there rather than a
        // unit away, says nothing about which text it is.
        if (m.size() == margins.size() - (c.rivals.size() - shiftedCopies) &&
            *std::min_element(m.begin(), m.end()) < tuning_.presence)
            return false;
    }
    // Copies add up only where each is the element rather than anything
    // else: summed, copies of different texts would each outvote the rivals
    // the others lose to.
    if (*std::min_element(m.begin(), m.end()) < 0) return false;
    for (size_t i = 0; i < m.size(); ++i) margins[i] += m[i];
    return true;
}

PingEvidence ElementMatcher::evidence(const PingSamples& ping) const {
    if (!active()) return {};
    return evidence(runEvidence(ping, tuning_.steps));
}

PingEvidence ElementMatcher::evidence(const RunEvidence& e) const {
    PingEvidence p;
    p.elements.resize(candidates_.size());
    for (size_t i = 0; i < candidates_.size(); ++i) {
        const Candidate& c = candidates_[i];
        ElementEvidence& ev = p.elements[i];
        ev.margins.assign(1 + 2 * static_cast<size_t>(std::max(0, c.keying.characters() - 1)) + c.rivals.size(), 0.0f);
        if (e.positions() == 0) continue;
        const std::vector<double> s = scoresAlong(c.keying, e);
        const int32_t span = c.keying.units * e.steps;
        std::vector<int32_t> taken;
        for (const int32_t q : placesOf(s, leftAlong(c.keying, e, s.size()), e.steps, tuning_.presence)) {
            const bool apart = std::all_of(taken.begin(), taken.end(), [&](int32_t t) { return q >= t + span || t >= q + span; });
            if (!apart || !weighCopy(c, e, q, ev.margins)) continue;
            taken.push_back(q);
            if (ev.copies++ == 0) {
                ev.bestScore = s[static_cast<size_t>(q)];
                ev.start = static_cast<int32_t>(e.origin + q * e.stepSamples);
                ev.end = static_cast<int32_t>(e.origin + (q + c.keying.units * e.steps) * e.stepSamples);
            }
        }
    }
    return p;
}

std::vector<ElementHit> ElementMatcher::decide(const PingEvidence& evidence) const {
    std::vector<ElementHit> hits;
    for (size_t i = 0; i < candidates_.size() && i < evidence.elements.size(); ++i) {
        const ElementEvidence& ev = evidence.elements[i];
        if (ev.copies == 0) continue;
        const double margin = *std::min_element(ev.margins.begin(), ev.margins.end());
        if (margin < tuning_.margin) continue;
        const Candidate& c = candidates_[i];
        hits.push_back({c.element.kind, c.element.text, c.element.report, margin, ev.start, ev.end});
    }
    return hits;
}

void addHits(HeardElements& heard, const std::vector<ElementHit>& hits) {
    for (const ElementHit& h : hits) heard.add(h.kind, h.report);
}

HeardElements hearPings(const ElementMatcher& m, const std::vector<PingEvidence>& pings) {
    HeardElements heard;
    PingEvidence all;
    for (const PingEvidence& p : pings) {
        addHits(heard, m.decide(p));
        all.add(p);
    }
    addHits(heard, m.decide(all));
    return heard;
}
