#pragma once

#include "exchange/exchange_elements.h"
#include "exchange/keying_evidence.h"
#include "exchange/morse_keying.h"

#include <cstdint>
#include <string>
#include <vector>

// Hears the elements of the exchange in pings by their keying. Each copy of
// an element's keying in a ping is weighed against everything it could be
// confused with: nothing keyed there, itself a unit or two earlier or later,
// itself without its first or last characters, and every text that differs
// from it in one character (a call one letter off, another report), laid
// out either way round the changed character; where a rival reaches beyond
// the element, the keying round the element may explain the rest. The
// evidence of all copies (the three of a report, the copies in several
// pings) adds up rival by rival; an element is heard when it beats every
// rival by a wide margin.

struct ElementHit {
    ElementKind kind = ElementKind::OtherCall;
    std::string text;    // what was keyed: "QZ3RTW", "38", "R38"
    std::string report;  // the two digits for Report and RBeforeReport
    double margin = 0;   // log-likelihood over the best rival
    int32_t start = 0;   // samples of the stretch its best copy took
    int32_t end = 0;
};

struct MatcherTuning {
    int32_t steps = 4;     // grid points per unit
    double margin = 8;     // natural-log likelihood ratio an element must win by
    double presence = 4;   // a copy counts where its keying scores this over nothing
    double fit = 10;       // and explains its stretch within this of the best any keying could
};

// What the copies of one element in one or more pings say: their margins
// over each rival, summed (the rivals are the same for every copy).
struct ElementEvidence {
    std::vector<float> margins;
    int32_t copies = 0;
    double bestScore = 0;  // the strongest copy, and where it lay
    int32_t start = 0, end = 0;
};

// One entry per element the matcher looks for, in its order.
struct PingEvidence {
    std::vector<ElementEvidence> elements;
    // Evidence of another ping of the same exchange.
    void add(const PingEvidence& other);
};

class ElementMatcher {
public:
    explicit ElementMatcher(const ExchangeCalls& calls, MatcherTuning tuning = {});

    bool active() const { return !candidates_.empty(); }
    const ExchangeCalls& calls() const { return calls_; }

    PingEvidence evidence(const PingSamples& ping) const;
    PingEvidence evidence(const RunEvidence& e) const;
    // The elements the evidence hears, each once.
    std::vector<ElementHit> decide(const PingEvidence& evidence) const;
    // Both at once, for one ping.
    std::vector<ElementHit> match(const PingSamples& ping) const { return decide(evidence(ping)); }

private:
    // A text it could be taken for, placed `shift` units from the element.
    struct Rival {
        Keying keying;
        int32_t shift = 0;
    };
    struct Candidate {
        ElementCandidate element;
        Keying keying;
        std::vector<Rival> rivals;
    };

    bool weighCopy(const Candidate& c, const RunEvidence& e, int32_t q, std::vector<float>& margins) const;

    ExchangeCalls calls_;
    MatcherTuning tuning_;
    std::vector<Candidate> candidates_;
};

void addHits(HeardElements& heard, const std::vector<ElementHit>& hits);

// What pings of one exchange carried: in any one alone or in all together.
HeardElements hearPings(const ElementMatcher& m, const std::vector<PingEvidence>& pings);

// The log-likelihood ratio of `k` keyed from grid point `q`; runs outside
// the evidence count nothing.
double keyingScore(const Keying& k, const RunEvidence& e, int32_t q);

// The best any keying (runs of one or three units, at least one unit apart)
// scores over `units` units from grid point `q`.
double freeKeyingScore(const RunEvidence& e, int32_t q, int32_t units);
