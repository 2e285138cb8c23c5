#pragma once

#include "exchange/exchange_elements.h"

#include <array>
#include <cstdint>
#include <string>

// Following the contact: which TX text to tick next, from what has been
// heard. Both calls heard: text 2 (calls and report); their report: text 3
// (R and report); their R and report: text 4 (RRR); RRR: text 6 (73). The
// tick only ever moves on along the contact (CQ, calls, report, R and
// report, RRR, 73), never back; with no text ticked it stays so, since a
// tick alone would start sending.

struct AutoSequenceInput {
    bool customTexts = false;
    std::array<std::string, 6> templates;  // TX1..TX6
    HeardElements heard;                   // in the contact so far
    int32_t ticked = 0;                    // AutoSendIndex
    bool tickedByHand = false;             // the operator ticked a box in this period
};

struct AutoSequenceStep {
    int32_t ticked = 0;  // the text to tick (unchanged when nothing moves)
    std::string reason;  // why it does nothing at all, or empty
};

AutoSequenceStep nextAutoSequenceStep(const AutoSequenceInput& in);

// Whether the six templates send the contact in the order the auto
// sequence knows (the EU and NA sets, and the same with other spacing).
bool templatesFollowExchange(const std::array<std::string, 6>& templates);

inline constexpr const char* autoSequenceCustomReason = "Auto sequence is idle: custom texts are sent";
inline constexpr const char* autoSequenceTemplatesReason =
    "Auto sequence is idle: the TX texts are not calls, calls and report, R and report, RRR, CQ, 73";
