#include "exchange/element_matcher.h"
#include "simulated_ping.h"

#include <gtest/gtest.h>

#include <set>

namespace {

const ExchangeCalls calls{"QZ7XK", "QZ3RTW"};

// What the ping carried, as texts; R and a report carry the report.
std::set<std::string> heard(const PingCase& c, const ExchangeCalls& exchange = calls) {
    const PingOnAir air = simulatedPing(c);
    std::set<std::string> texts;
    for (const ElementHit& h : ElementMatcher(exchange).match(air.ping())) {
        texts.insert(h.text);
        if (!h.report.empty()) texts.insert(h.report);
    }
    return texts;
}

using Texts = std::set<std::string>;

}  // namespace

// Each text of the other station, as the EU and NA templates key it, in a
// strong long ping: every element it keys, and nothing else.
TEST(ElementMatcher, HearsWhatAStrongPingCarries) {
    struct Case {
        std::string text;
        Texts expected;
    };
    const Case cases[] = {
        {"QZ7XKQZ3RTW <", {"QZ7XK", "QZ3RTW"}},
        {"QZ7XKQZ3RTW383838 <", {"QZ7XK", "QZ3RTW", "38"}},
        {"QZ7XK 38 QZ3RTW 3838 <", {"QZ7XK", "QZ3RTW", "38"}},
        {"QZ7XKQZ3RTWR38R38R38 <", {"QZ7XK", "QZ3RTW", "R38", "38"}},
        {"R27 R27 R27 <", {"R27", "27"}},
        {"RRR RRR RRR <", {"RRR"}},
        {"CQQZ3RTW <", {"QZ3RTW"}},
        {"73 <", {"73"}},
    };
    for (const Case& c : cases) {
        // The ping rises as the text begins.
        PingCase p{c.text, c.text.substr(0, c.text.find(" <"))};
        EXPECT_EQ(heard(p), c.expected) << c.text;
    }
}

// Only what the ping carried: not the calls of other stations, not a call
// one letter off, not a report it did not key, not a call cut by the ping's
// fading, not noise.
TEST(ElementMatcher, HearsNothingThePingDidNotCarry) {
    struct Case {
        const char* what;
        PingCase ping;
        Texts heard, notHeard;
    };
    const Case cases[] = {
        {"another contact", {"QX9ABCQY2DEF272727 <", "QX9ABC"}, {}, {"QZ7XK", "QZ3RTW"}},
        {"the partner's call one letter off", {"QZ7XKQZ3RTM383838 <", "QZ7XK"}, {"QZ7XK"}, {"QZ3RTW"}},
        {"my call one letter off", {"QZ7XEQZ3RTW <", "QZ7XE"}, {"QZ3RTW"}, {"QZ7XK"}},
        {"their call, first letter off", {"CQOZ3RTW <", "CQ"}, {}, {"QZ3RTW"}},
        {"a report one digit off", {"R39 R39 R39 <", "R39", 22050, 2500, 5, 300}, {},
         {"R38", "38", "R37", "37", "36", "27", "28", "49"}},
        // My call stands at 0 dB or more; the other call fades out within
        // it, from about 0 to -13 dB.
        {"a call cut by the ping's fading", {"QZ7XK QZ3RTW <", "QZ7XK", 22050, 2000, 12, 150}, {}, {"QZ3RTW"}},
        {"noise alone", {"QZ7XKQZ3RTW <", "", 22050, 2000, -40}, {}, {"QZ7XK", "QZ3RTW"}},
    };
    for (const Case& c : cases) {
        const Texts got = heard(c.ping);
        for (const std::string& t : c.heard) EXPECT_TRUE(got.count(t)) << c.what << ": " << t;
        for (const std::string& t : c.notHeard) EXPECT_FALSE(got.count(t)) << c.what << ": " << t;
    }
}

// A station at another speed keys other units: nothing of it is heard.
TEST(ElementMatcher, HearsNothingAtAnotherSpeed) {
    PingCase p{"QZ7XKQZ3RTW383838 <", "QZ7XK", 22050, 4000};
    PingOnAir air = simulatedPing(p);
    air.dot *= 2;
    EXPECT_TRUE(ElementMatcher(calls).match(air.ping()).empty());
}

// The same ping heard in quiet and in loud noise (the same SNR): the
// matcher measures the level, it has none built in.
TEST(ElementMatcher, HearsAlikeAtAnyInputLevel) {
    for (const double noise : {2.0, 10.0, 30.0}) {
        PingCase p{"QZ7XKQZ3RTW383838 <", "QZ7XK"};
        p.snrDb = 10;
        p.noise = noise;
        EXPECT_EQ(heard(p), (Texts{"QZ7XK", "QZ3RTW", "38"})) << noise;
    }
}

// At every rate and at 1000 to 4000 letters a minute.
TEST(ElementMatcher, HearsAtEveryRateAndSpeed) {
    for (const int32_t rate : {11025, 22050, 44100}) {
        for (const int32_t speed : {1000, 2500, 4000}) {
            PingCase p{"QZ7XKQZ3RTW383838 <", "QZ7XK", rate, speed};
            p.decayMs = 1500;
            const Texts got = heard(p);
            EXPECT_TRUE(got.count("QZ3RTW") && got.count("QZ7XK") && got.count("38")) << rate << " " << speed;
        }
    }
}

// Evidence of several pings adds up: copies too faint alone are heard
// together, and a rival's copies count against the element.
TEST(ElementMatcher, EvidenceOfPingsAddsUp) {
    const ElementMatcher m(calls);
    PingEvidence period;
    int alone = 0;
    for (uint64_t seed = 1; seed <= 10; ++seed) {
        PingCase p{"R38 R38 R38 <", "R38", 22050, 3000, 5.5, 200, 10, seed};
        const PingEvidence e = m.evidence(simulatedPing(p).ping());
        for (const ElementHit& h : m.decide(e)) alone += h.text == "R38";
        period.add(e);
    }
    bool together = false;
    for (const ElementHit& h : m.decide(period)) together |= h.text == "R38";
    EXPECT_EQ(alone, 0);
    EXPECT_TRUE(together);
}

TEST(ElementMatcher, NothingWithoutBothCalls) {
    EXPECT_FALSE(ElementMatcher({"", "QZ3RTW"}).active());
    EXPECT_FALSE(ElementMatcher({"QZ7XK", "QZ7XK"}).active());
    PingCase p{"QZ7XKQZ3RTW <", ""};
    EXPECT_TRUE(heard(p, {"QZ7XK", ""}).empty());
}

// Stretches too short or without a tone give no evidence, and no crash.
TEST(ElementMatcher, ShortOrEmptyStretches) {
    const ElementMatcher m(calls);
    const std::vector<int8_t> few(40, 3);
    EXPECT_TRUE(m.match({few, 22050, 1800, 66}).empty());
    EXPECT_TRUE(m.match({{}, 22050, 1800, 66}).empty());
    const std::vector<int8_t> many(22050, 0);
    EXPECT_TRUE(m.match({many, 22050, 0, 66}).empty());
    EXPECT_TRUE(m.match({many, 22050, 1800, 0}).empty());
    EXPECT_TRUE(m.match({many, 22050, 1800, 66}).empty());
}
