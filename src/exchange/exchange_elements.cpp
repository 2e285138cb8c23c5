/*
 * Turns the "My call:" and "To radio:" texts into the contact's two calls, lists what the matcher
 * may hear once both calls are keyable and differ, and gathers what was heard into a record that
 * reads back as one line of text. Candidates and heard kinds share ElementKind, so matcher hits go
 * straight into HeardElements and out through heardText; theirTexts mirrors the operator's
 * templates by swapping the calls.
 */
#include "exchange/exchange_elements.h"

#include "exchange/morse_keying.h"
#include "transmit/tx_texts.h"

#include <algorithm>

namespace {

// An empty or all-blank text gives an empty string; once a non-blank is found, find_last_not_of
// cannot fail.
std::string trimmedCapitals(std::string_view text) {
    const size_t first = text.find_first_not_of(' ');
    if (first == std::string_view::npos) return {};
    std::string s(text.substr(first, text.find_last_not_of(' ') - first + 1));
    upperCase(s);
    return s;
}

}  // namespace

ExchangeCalls exchangeCalls(std::string_view newCall, std::string_view toRadio) {
    return {trimmedCapitals(newCall), trimmedCapitals(toRadio)};
}

bool exchangeKnown(const ExchangeCalls& calls) {
    return !keyingOf(calls.myCall).empty() && !keyingOf(calls.otherCall).empty() && calls.myCall != calls.otherCall;
}

bool validReport(std::string_view text) {
    return text.size() == 2 && text[0] >= '2' && text[0] <= '5' && text[1] >= '6' && text[1] <= '9';
}

// Sixteen reports with the first digit outermost: "26", "27", ... "29", "36", ... "59".
std::vector<std::string> allReports() {
    std::vector<std::string> reports;
    for (char a = '2'; a <= '5'; ++a) {
        for (char b = '6'; b <= '9'; ++b) reports.push_back({a, b});
    }
    return reports;
}

// Nothing to look for until exchangeKnown holds; then 36 candidates: the two calls, 16 reports,
// the same 16 with R before them, RRR and 73. Both report kinds carry the bare digits, so a hit on
// "R38" records "38".
std::vector<ElementCandidate> exchangeCandidates(const ExchangeCalls& calls) {
    std::vector<ElementCandidate> c;
    if (!exchangeKnown(calls)) return c;
    c.push_back({ElementKind::OtherCall, calls.otherCall, {}});
    c.push_back({ElementKind::MyCall, calls.myCall, {}});
    for (const std::string& r : allReports()) c.push_back({ElementKind::Report, r, r});
    for (const std::string& r : allReports()) c.push_back({ElementKind::RBeforeReport, "R" + r, r});
    c.push_back({ElementKind::Rrr, "RRR", {}});
    c.push_back({ElementKind::SeventyThree, "73", {}});
    return c;
}

bool HeardElements::any() const { return std::find(kinds.begin(), kinds.end(), true) != kinds.end(); }

// R before a report means the report itself was heard too. A report value already held is not
// added again, so the first-heard order stays.
void HeardElements::add(ElementKind k, std::string_view report) {
    kinds[static_cast<size_t>(k)] = true;
    if (k == ElementKind::RBeforeReport) kinds[static_cast<size_t>(ElementKind::Report)] = true;
    if (!report.empty() && std::find(reports.begin(), reports.end(), report) == reports.end())
        reports.emplace_back(report);
}

void HeardElements::add(const HeardElements& other) {
    for (int k = 0; k < elementKindCount; ++k) {
        if (other.kinds[static_cast<size_t>(k)]) kinds[static_cast<size_t>(k)] = true;
    }
    // Going through add marks Report for each merged value as well.
    for (const std::string& r : other.reports) add(ElementKind::Report, r);
}

std::string heardText(const HeardElements& h, const ExchangeCalls& calls) {
    std::string text;
    const auto put = [&text](std::string_view word) {
        if (!text.empty()) text += ' ';
        text += word;
    };
    if (h.has(ElementKind::OtherCall)) put(calls.otherCall);
    if (h.has(ElementKind::MyCall)) put(calls.myCall);
    // The digits come before the lone R, so a heard "R38" reads "38 R".
    for (const std::string& r : h.reports) put(r);
    if (h.has(ElementKind::RBeforeReport)) put("R");
    if (h.has(ElementKind::Rrr)) put("RRR");
    if (h.has(ElementKind::SeventyThree)) put("73");
    return text;
}

std::array<std::string, 6> theirTexts(const std::array<std::string, 6>& templates, const ExchangeCalls& calls,
                                      std::string_view report) {
    // Settings as the other side would fill them: their call as NewCall and mine as ToRadio, so
    // expandMacros puts each call where their keyer sends it.
    Settings their;
    their.NewCall = calls.otherCall;
    their.ToRadio = calls.myCall;
    their.Report = std::string(report);
    std::array<std::string, 6> texts;
    for (size_t i = 0; i < texts.size(); ++i) {
        std::string t = templates[i];
        upperCase(t);
        texts[i] = expandMacros(t, their);
    }
    return texts;
}
