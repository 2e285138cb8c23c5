#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

// The parts of a meteor-scatter contact that the other station sends and
// the operator must copy: the calls, the report they give, the R that
// confirms ours, RRR and 73. Their texts are the mirror of ours: where our
// template says %T they send my call, where it says %M their own, and %R
// is the report they give me.

enum class ElementKind { OtherCall, MyCall, Report, RBeforeReport, Rrr, SeventyThree };
inline constexpr int elementKindCount = 6;

// The calls of the contact: "My call:" and "To radio:" as the keyer sends
// them (capitals, blanks at either end taken off).
struct ExchangeCalls {
    std::string myCall;
    std::string otherCall;
};
ExchangeCalls exchangeCalls(std::string_view newCall, std::string_view toRadio);
// Both calls set, keyable and different: only then can elements be heard.
bool exchangeKnown(const ExchangeCalls& calls);

// A report as meteor-scatter operators give it: two digits, the first 2..5
// for the length of the pings, the second 6..9 for their strength.
bool validReport(std::string_view text);
std::vector<std::string> allReports();

// One thing the matcher looks for: its kind and the text it keys ("QZ3RTW",
// "38", "R38", "RRR", "73"); `report` is the two digits for Report and
// RBeforeReport.
struct ElementCandidate {
    ElementKind kind = ElementKind::OtherCall;
    std::string text;
    std::string report;
};
std::vector<ElementCandidate> exchangeCandidates(const ExchangeCalls& calls);

// What has been heard: the kinds, and the report values in the order they
// were first heard (normally one).
struct HeardElements {
    std::array<bool, elementKindCount> kinds{};
    std::vector<std::string> reports;

    bool has(ElementKind k) const { return kinds[static_cast<size_t>(k)]; }
    bool any() const;
    void add(ElementKind k, std::string_view report = {});
    void add(const HeardElements& other);
    bool operator==(const HeardElements&) const = default;
};

// The elements in the order the operator reads them: the other call, my
// call, the report's digits, R, RRR, 73, separated by blanks.
std::string heardText(const HeardElements& h, const ExchangeCalls& calls);

// The other station's six texts for our six templates, expanded as their
// keyer would send them; `report` is what they give me.
std::array<std::string, 6> theirTexts(const std::array<std::string, 6>& templates, const ExchangeCalls& calls,
                                      std::string_view report);
