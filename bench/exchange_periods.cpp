#include "exchange_periods.h"

#include <algorithm>
#include <cmath>

namespace {

char letter(SimRandom& r) { return static_cast<char>('A' + r.next() % 26); }

// A call of one or two letters, a digit and one to three letters: a digit
// never stands beside another, so no call holds a report.
std::string randomCall(SimRandom& r) {
    std::string call(1 + r.next() % 2, ' ');
    for (char& c : call) c = letter(r);
    call += static_cast<char>('1' + r.next() % 9);
    for (uint64_t n = 1 + r.next() % 3; n > 0; --n) call += letter(r);
    return call;
}

// The same call with one character changed for another of its kind.
std::string oneOff(const std::string& call, SimRandom& r) {
    std::string other = call;
    const size_t at = r.next() % call.size();
    while (other[at] == call[at]) {
        other[at] = call[at] >= '0' && call[at] <= '9' ? static_cast<char>('1' + r.next() % 9) : letter(r);
    }
    return other;
}

std::string randomReport(SimRandom& r) { return allReports()[r.next() % 16]; }

// The text a station sends as its text `n` (1..6) of the EU or NA set.
std::string textOf(const ExchangeCalls& theirView, const std::string& report, int n, bool na) {
    // Their texts are the mirror of ours: our calls seen from their side.
    const ExchangeCalls ours{theirView.otherCall, theirView.myCall};
    return theirTexts(na ? naTemplates : euTemplates, ours, report)[static_cast<size_t>(n - 1)];
}

void addPings(PeriodOnAir& air, StationOnAir& s, const PingDraw& draw, uint64_t seed) {
    std::vector<SimulatedPing> more = drawPings(air, s, draw, seed);
    s.pings.insert(s.pings.end(), more.begin(), more.end());
    std::sort(s.pings.begin(), s.pings.end(), [](const auto& a, const auto& b) { return a.start < b.start; });
}

bool within(const KeyedSpan& inner, const KeyedSpan& outer) {
    return inner.start >= outer.start && inner.end <= outer.end;
}

}  // namespace

ExchangePeriod makeExchangePeriod(uint64_t seed, int index, bool withPartner) {
    SimRandom r(seed * 1000 + static_cast<uint64_t>(index), 100);
    ExchangePeriod p;
    static constexpr int32_t rates[] = {11025, 22050, 44100};
    p.air.rate = rates[index % 3];
    p.air.noise = r.uniform(5, 15);
    p.air.seed = r.next();
    p.calls.myCall = randomCall(r);
    do p.calls.otherCall = randomCall(r);
    while (p.calls.otherCall == p.calls.myCall);
    p.report = randomReport(r);
    p.text = 1 + (index / 2) % 6;
    p.na = index % 2 == 1;
    p.searchHz = 2000;
    const auto speed = static_cast<int32_t>(1000 + 50 * (r.next() % 61));

    // The contact's station: what it sends is the mirror of our texts.
    StationOnAir partner;
    partner.text = textOf({p.calls.otherCall, p.calls.myCall}, p.report, p.text, p.na);
    partner.speed = speed;
    partner.toneHz = p.searchHz + r.uniform(-150, 150);
    addPings(p.air, partner, {static_cast<int32_t>(8 + r.next() % 3), 0, 12, 20, 400}, r.next());
    addPings(p.air, partner, {static_cast<int32_t>(3 + r.next() % 3), -2, 6, 50, 600}, r.next());
    if (!withPartner) partner.pings.clear();
    p.air.stations.push_back(partner);

    // Every other period a station whose call is one letter off the
    // partner's (or ours), at the partner's speed.
    if (r.uniform() < 0.5 || !withPartner) {
        StationOnAir near;
        const bool offPartner = r.uniform() < 0.7;
        const std::string call = oneOff(offPartner ? p.calls.otherCall : p.calls.myCall, r);
        const std::string to = offPartner ? (r.uniform() < 0.5 ? p.calls.myCall : randomCall(r)) : randomCall(r);
        near.text = textOf({call, to}, randomReport(r), 1 + static_cast<int>(r.next() % 6), r.uniform() < 0.5);
        near.speed = speed;
        near.toneHz = p.searchHz + r.uniform(-350, 350);
        addPings(p.air, near, {static_cast<int32_t>(2 + r.next() % 3), 0, 12, 20, 400}, r.next());
        p.air.stations.push_back(near);
    }
    // A contact between two other stations, at a speed of its own.
    StationOnAir other;
    other.text = textOf({randomCall(r), randomCall(r)}, randomReport(r), 1 + static_cast<int>(r.next() % 6),
                        r.uniform() < 0.5);
    other.speed = static_cast<int32_t>(1000 + 50 * (r.next() % 61));
    other.toneHz = p.searchHz + r.uniform(-350, 350);
    addPings(p.air, other, {static_cast<int32_t>(2 + r.next() % 3), 0, 12, 20, 400}, r.next());
    p.air.stations.push_back(other);
    return p;
}

std::vector<std::string> elementTexts(const ExchangeCalls& calls) {
    std::vector<std::string> texts;
    for (const ElementCandidate& c : exchangeCandidates(calls)) texts.push_back(c.text);
    return texts;
}

std::set<std::string> carriedElements(const ExchangePeriod& p, double snrDb, bool contactOnly) {
    std::set<std::string> carried;
    const size_t stations = contactOnly ? 1 : p.air.stations.size();
    for (size_t s = 0; s < stations; ++s) {
        const StationOnAir& station = p.air.stations[s];
        for (const std::string& text : elementTexts(p.calls)) {
            for (const KeyedSpan& span : keyedSpans(p.air, station, text)) {
                for (const SimulatedPing& ping : station.pings) {
                    if (within(span, pingAbove(ping, p.air.rate, snrDb))) carried.insert(text);
                }
            }
        }
    }
    // R and a report carry the report.
    for (const std::string& t : std::set<std::string>(carried)) {
        if (t.size() == 3 && t[0] == 'R' && validReport(t.substr(1))) carried.insert(t.substr(1));
    }
    return carried;
}
