#pragma once

// Receive periods of simulated contacts for the exchange's benchmark: the
// other station sends one of its six texts (EU or NA form) all period; 8 to
// 10 pings of 0..12 dB and a few weaker ones carry it; other stations on the
// band, one of them with a call one letter off ours or the partner's, have
// pings of their own.
#include "exchange/exchange_elements.h"
#include "exchange_sim.h"

#include <array>
#include <set>
#include <string>
#include <vector>

struct ExchangePeriod {
    PeriodOnAir air;        // stations[0] is the other station of the contact
    ExchangeCalls calls;
    std::string report;     // the report they give me
    int text = 1;           // which of their six texts, 1..6
    bool na = false;        // NA templates instead of EU
    int32_t searchHz = 2000;
};

inline const std::array<std::string, 6> euTemplates = {"%T%M <", "%T%M%R%R%R <", "%T%MR%RR%RR%R <",
                                                       "RRR RRR RRR <", "CQ%M <", "73 <"};
inline const std::array<std::string, 6> naTemplates = {"%T %M <", "%T %R %M %R%R <", "R%R R%R R%R <",
                                                       "RRR RRR RRR <", "CQ %M <", "73 <"};

// Period `index` of a run: the rate, speed, form and calls follow from it
// and the seed. Without the partner, only the other stations are heard
// (one of them always with a call one letter off).
ExchangePeriod makeExchangePeriod(uint64_t seed, int index, bool partner = true);

// The texts of the elements (as ElementHit::text) whose keying the
// stations' pings carried: wholly inside a ping of the contact's station
// while it stood at `snrDb` or more (`contactOnly`), or of any station.
std::set<std::string> carriedElements(const ExchangePeriod& p, double snrDb, bool contactOnly);

// Every element text the matcher can name for this contact.
std::vector<std::string> elementTexts(const ExchangeCalls& calls);
