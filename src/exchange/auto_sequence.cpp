#include "exchange/auto_sequence.h"

#include <algorithm>

namespace {

// The template as sent: capitals, no blanks, up to the end sign.
std::string sent(const std::string& templateText) {
    std::string s;
    for (const char c : templateText) {
        if (c == '<') break;
        if (c == ' ') continue;
        s += c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c;
    }
    return s;
}

bool has(const std::string& text, const char* part) { return text.find(part) != std::string::npos; }

// An R sent before the report ("R%R"), not the macro's own letter ("%R%R").
bool confirmsReport(const std::string& text) {
    for (size_t at = text.find("R%R"); at != std::string::npos; at = text.find("R%R", at + 1)) {
        if (at == 0 || text[at - 1] != '%') return true;
    }
    return false;
}

// Where a text stands in the contact: CQ, calls, calls and report, R and
// report, RRR, 73.
int stage(int32_t text) {
    static constexpr int stages[] = {-1, 1, 2, 3, 4, 0, 5};
    return text >= 1 && text <= 6 ? stages[text] : -1;
}

}  // namespace

bool templatesFollowExchange(const std::array<std::string, 6>& templates) {
    std::array<std::string, 6> t;
    std::transform(templates.begin(), templates.end(), t.begin(), sent);
    const auto calls = [](const std::string& s) { return has(s, "%T") && has(s, "%M"); };
    return calls(t[0]) && !has(t[0], "%R") &&                            // calls
           calls(t[1]) && has(t[1], "%R") && !confirmsReport(t[1]) &&  // calls and report
           confirmsReport(t[2]) &&                                       // R and report
           has(t[3], "RRR") && !has(t[3], "%") &&                   // RRR
           has(t[4], "CQ") && has(t[4], "%M") &&                    // CQ
           has(t[5], "73") && !has(t[5], "%");                      // 73
}

AutoSequenceStep nextAutoSequenceStep(const AutoSequenceInput& in) {
    if (in.customTexts) return {in.ticked, autoSequenceCustomReason};
    if (!templatesFollowExchange(in.templates)) return {in.ticked, autoSequenceTemplatesReason};
    if (in.ticked == 0 || in.tickedByHand) return {in.ticked, {}};
    const HeardElements& h = in.heard;
    int32_t next = 0;
    if (h.has(ElementKind::Rrr))
        next = 6;
    else if (h.has(ElementKind::RBeforeReport))
        next = 4;
    else if (h.has(ElementKind::Report))
        next = 3;
    else if (h.has(ElementKind::OtherCall) && h.has(ElementKind::MyCall))
        next = 2;
    if (next == 0 || stage(next) <= stage(in.ticked)) return {in.ticked, {}};
    return {next, {}};
}
