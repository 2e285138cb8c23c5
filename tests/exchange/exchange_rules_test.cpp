/*
 * Tests the pure exchange rules, one table of cases per function: how templates turn into the
 * partner's texts, how calls and reports are cleaned and checked, how heard elements become a
 * line, how Morse keying counts units, how overlapping fragments are joined, and how the auto
 * sequence picks the next text. The tests share no state beyond the constant templates and calls
 * below.
 */
#include "exchange/auto_sequence.h"
#include "exchange/exchange_elements.h"
#include "exchange/message_fragments.h"
#include "exchange/morse_keying.h"

#include <gtest/gtest.h>

namespace {

// Six texts in exchange order: calls, calls with report, R and report, RRR, CQ and 73; the
// auto-sequence cases rely on this order.
const std::array<std::string, 6> eu = {"%T%M <", "%T%M%R%R%R <", "%T%MR%RR%RR%R <", "RRR RRR RRR <", "CQ%M <", "73 <"};
const std::array<std::string, 6> na = {"%T %M <", "%T %R %M %R%R <", "R%R R%R R%R <", "RRR RRR RRR <", "CQ %M <", "73 <"};
const ExchangeCalls calls{"QZ7XK", "QZ3RTW"};

// Every kind is added under the same report string, empty by default.
HeardElements heardOf(std::initializer_list<ElementKind> kinds, const char* report = "") {
    HeardElements h;
    for (const ElementKind k : kinds) h.add(k, report);
    return h;
}

}  // namespace

TEST(ExchangeElements, TheirTextsMirrorOurs) {
    // In the partner's texts %T becomes my call and %M theirs, so "%T%M <" gives "QZ7XKQZ3RTW <".
    const auto t = theirTexts(eu, calls, "38");
    EXPECT_EQ(t[0], "QZ7XKQZ3RTW <");
    EXPECT_EQ(t[1], "QZ7XKQZ3RTW383838 <");
    EXPECT_EQ(t[2], "QZ7XKQZ3RTWR38R38R38 <");
    EXPECT_EQ(t[4], "CQQZ3RTW <");
    EXPECT_EQ(theirTexts(na, calls, "38")[1], "QZ7XK 38 QZ3RTW 3838 <");
}

TEST(ExchangeElements, CallsReportsAndTheHeardLine) {
    // Both calls are trimmed and upper-cased; a portable suffix stays on the other call as "/P".
    EXPECT_EQ(exchangeCalls(" qz7xk ", "QZ3RTW/p").myCall, "QZ7XK");
    EXPECT_EQ(exchangeCalls(" qz7xk ", "QZ3RTW/p").otherCall, "QZ3RTW/P");
    EXPECT_FALSE(exchangeKnown({"QZ7XK", "  "}));
    EXPECT_FALSE(exchangeKnown({"QZ7XK", "QZ7XK"}));
    EXPECT_TRUE(exchangeKnown(calls));
    for (const char* r : {"26", "59", "37"}) EXPECT_TRUE(validReport(r)) << r;
    // Single digits, three digits, letters and out-of-range pairs are rejected; sixteen reports
    // are valid in all.
    for (const char* r : {"83", "16", "60", "5", "599", "2A"}) EXPECT_FALSE(validReport(r)) << r;
    EXPECT_EQ(allReports().size(), 16u);

    struct Case {
        HeardElements heard;
        const char* line;
    };
    const Case cases[] = {
        {{}, ""},
        {heardOf({ElementKind::SeventyThree, ElementKind::OtherCall}), "QZ3RTW 73"},
        {heardOf({ElementKind::MyCall, ElementKind::OtherCall, ElementKind::Rrr}), "QZ3RTW QZ7XK RRR"},
        // R before a report carries the report.
        {heardOf({ElementKind::RBeforeReport}, "27"), "27 R"},
        {heardOf({ElementKind::Report, ElementKind::MyCall}, "38"), "QZ7XK 38"},
    };
    // The line puts the other call before mine, whatever order the kinds were added in, as "QZ3RTW
    // 73" shows.
    for (const Case& c : cases) EXPECT_EQ(heardText(c.heard, calls), c.line);
}

TEST(MorseKeying, UnitsAsTheKeyerSendsThem) {
    const Keying a = keyingOf("A");
    ASSERT_EQ(a.runs.size(), 2u);
    // "A" keys one unit, one unit of gap, then three: the dash starts at unit 2 and the letter
    // ends at 5.
    EXPECT_EQ(a.runs[1].start, 2);
    EXPECT_EQ(a.runs[1].length, 3);
    EXPECT_EQ(a.units, 5);
    // A blank adds three units to the letter gap; leading blanks count nothing.
    const Keying et = keyingOf(" E T");
    // E ends at unit 1, then a 3-unit letter gap plus 3 for the blank put T at 7.
    EXPECT_EQ(et.runs[1].start, 7);
    EXPECT_EQ(et.characters(), 2);
    // Blanks and "<" key no units.
    EXPECT_TRUE(keyingOf("  <").empty());
}

TEST(MessageFragments, PutTogetherWhereTheyOverlap) {
    struct Case {
        std::vector<std::string> fragments;
        const char* combined;
    };
    // Each case traces a join: the first overlaps the second on "XKQZ3R" and extends it to
    // "QZ7XKQZ3RTW38".
    const Case cases[] = {
        {{"QZ7XKQZ3R", "XKQZ3RTW38"}, "QZ7XKQZ3RTW38"},
        // "~" reads like anything; the pieces fill in each other's.
        {{"~~QZ7~KQZ3", "Z7XKQ~3RTW~"}, "QZ7XKQZ3RTW"},
        // The text repeats: the longest agreement wins.
        {{"R27R27", "7R27R2"}, "7R27R27"},
        // Too little in common: kept apart.
        {{"QZ3RTW", "TW38"}, "QZ3RTW ... TW38"},
        {{"ABCDE", "WXYZ", "BCDEFGW"}, "ABCDEFGW ... WXYZ"},
        {{" ~~ ", ""}, ""},
        // A later piece joins two earlier ones.
        {{"QZ7XKQZ", "Z3RTW38", "XKQZ3RT"}, "QZ7XKQZ3RTW38"},
    };
    for (const Case& c : cases) EXPECT_EQ(combineFragments(c.fragments), c.combined) << c.fragments[0];
}

TEST(AutoSequence, TicksTheNextTextAsTheContactMovesOn) {
    using K = ElementKind;
    struct Case {
        const char* what;
        HeardElements heard;
        int32_t ticked, expected;
    };
    // Ticked is the text now ticked, numbered from 1; expected is the text ticked next, and 0
    // stays 0.
    const Case cases[] = {
        {"both calls", heardOf({K::OtherCall, K::MyCall}), 1, 2},
        {"only their call", heardOf({K::OtherCall}), 1, 1},
        {"CQ answered", heardOf({K::OtherCall, K::MyCall}), 5, 2},
        {"their report", heardOf({K::Report}, "38"), 2, 3},
        {"R and report", heardOf({K::RBeforeReport}, "38"), 3, 4},
        {"RRR", heardOf({K::Rrr}), 4, 6},
        {"RRR straight from calls", heardOf({K::Rrr, K::OtherCall}), 1, 6},
        {"never back", heardOf({K::OtherCall, K::MyCall}), 4, 4},
        {"73 heard, nothing more to send", heardOf({K::SeventyThree}), 6, 6},
        {"nothing ticked: a tick would start sending", heardOf({K::Rrr}), 0, 0},
    };
    // Both template sets must give the same steps and no reason.
    for (const std::array<std::string, 6>& templates : {eu, na}) {
        for (const Case& c : cases) {
            // The fields are the custom-texts flag, the templates, what was heard, the ticked text
            // and whether the tick was by hand.
            const AutoSequenceStep s = nextAutoSequenceStep({false, templates, c.heard, c.ticked, false});
            EXPECT_EQ(s.ticked, c.expected) << c.what;
            EXPECT_EQ(s.reason, "") << c.what;
        }
    }
}

TEST(AutoSequence, AHandTickWinsAndOddTextsStopIt) {
    const HeardElements rrr = heardOf({ElementKind::Rrr});
    EXPECT_EQ(nextAutoSequenceStep({false, eu, rrr, 2, true}).ticked, 2);
    const AutoSequenceStep custom = nextAutoSequenceStep({true, eu, rrr, 2, false});
    EXPECT_EQ(custom.ticked, 2);
    EXPECT_EQ(custom.reason, autoSequenceCustomReason);
    // Swapping neighbouring templates breaks the order: the tick stays and the templates reason is
    // given.
    for (const int swapped : {1, 2, 3, 5}) {
        std::array<std::string, 6> odd = eu;
        std::swap(odd[static_cast<size_t>(swapped)], odd[static_cast<size_t>(swapped - 1)]);
        const AutoSequenceStep s = nextAutoSequenceStep({false, odd, rrr, 2, false});
        EXPECT_EQ(s.ticked, 2) << swapped;
        EXPECT_EQ(s.reason, autoSequenceTemplatesReason) << swapped;
    }
    // Other spacing and lower case follow the same order.
    std::array<std::string, 6> spaced = {"%t  %m <", "%T %M %R %R <", "%T %M R%R R%R <", "RRR <", "CQ CQ %M <", "73 73 <"};
    // Extra spaces, lower-case placeholders and repeated words still count as the exchange order.
    EXPECT_TRUE(templatesFollowExchange(spaced));
    EXPECT_TRUE(templatesFollowExchange(na));
}
