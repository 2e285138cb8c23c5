// The ping finder on what a real band adds: a second station, static
// crashes, fading, a receiver switched on late, a noise that changes.
#include "analysis/ping_finder.h"
#include "meteor_sim.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

namespace {

const std::string wanted = "QZ3RTW QZ7XK <";

MeteorSimOptions band(double seconds, int32_t pings, uint64_t seed) {
    MeteorSimOptions o;
    o.text = wanted;
    o.seconds = seconds;
    o.pings = pings;
    o.snrMin = 12;
    o.snrMax = 20;
    o.decayMinMs = 150;
    o.decayMaxMs = 400;
    o.offsetHz = 50;
    o.noise = 8;
    o.seed = seed;
    return o;
}

const PingSearch search{22050, 2000, 2000};

double ms(int64_t samples) { return 1000.0 * static_cast<double>(samples) / 22050; }

// The found ping that began within 30 ms of a true one at its tone (half a
// bin of the search: a crash in a ping can shift it that far).
const Ping* foundAt(const std::vector<Ping>& found, const SimulatedPing& t) {
    for (const Ping& p : found) {
        if (std::abs(ms(p.streamStart - t.start)) <= 30 && std::abs(p.toneHz - t.toneHz) <= 50) return &p;
    }
    return nullptr;
}

int countFound(const std::vector<Ping>& found, const std::vector<SimulatedPing>& truth, int64_t after = 0) {
    return static_cast<int>(std::count_if(truth.begin(), truth.end(), [&](const SimulatedPing& t) {
        return t.start >= after && foundAt(found, t) != nullptr;
    }));
}

// A simulated band and what the finder lists of it.
struct Heard {
    std::vector<SimulatedPing> truth;
    std::vector<Ping> found;
};
Heard heard(const MeteorSimOptions& o) {
    Heard h;
    h.found = findPings(simulate(o, &h.truth), search);
    return h;
}

bool holds(const std::string& text, const std::string& call) { return text.find(call) != std::string::npos; }

}  // namespace

// Two stations' pings at the same time, 450 Hz apart: each listed with its
// own tone and its own text.
TEST(PingBand, PingsAtOnceOnTwoTonesAreListedEachWithItsOwnTone) {
    MeteorSimOptions a = band(3, 1, 5);
    a.tone = 1800;
    a.offsetHz = 0;
    a.snrMin = a.snrMax = 16;
    a.decayMinMs = a.decayMaxMs = 400;
    std::vector<SimulatedPing> ta;
    const std::vector<int8_t> first = simulate(a, &ta);
    // The second the same, 450 Hz higher, 120 ms later, its own text and
    // noise (taken from a longer file, so its noise runs all through).
    MeteorSimOptions b = a;
    b.tone = 2250;
    b.text = "QZ8LM QZ2PFB <";
    b.seconds = 6;
    const int64_t at = ta[0].start + 22050 * 12 / 100;
    std::vector<SimulatedPing> tb;
    std::vector<int8_t> second;
    for (b.seed = 6; (second = simulate(b, &tb)), tb[0].start < at; ++b.seed) {
    }
    const int64_t shift = tb[0].start - at;
    std::vector<int8_t> both(first.size());
    for (size_t i = 0; i < both.size(); ++i) {
        const int v = first[i] + second[i + static_cast<size_t>(shift)];
        both[i] = static_cast<int8_t>(std::clamp(v, -128, 127));
    }
    tb[0].start = at;
    const std::vector<Ping> found = findPings(both, search);
    ASSERT_EQ(found.size(), 2u);
    const Ping* p = foundAt(found, ta[0]);
    const Ping* q = foundAt(found, tb[0]);
    ASSERT_TRUE(p && q);
    EXPECT_NEAR(p->toneHz, 1800, 15);
    EXPECT_NEAR(q->toneHz, 2250, 15);
    EXPECT_TRUE(holds(p->text, "QZ3RTW") || holds(p->text, "QZ7XK")) << p->text;
    EXPECT_TRUE(holds(q->text, "QZ8LM") || holds(q->text, "QZ2PFB")) << q->text;
}

// A station keying all the time 300 Hz away (inside the band searched) or
// 600 Hz away (outside it), heard from the start or from a receiver switched
// on after seconds of digital silence: never listed, and the pings beside it
// are found once the finder has heard it for a few seconds.
TEST(PingBand, SteadyStationIsNoPingAndHidesNoneBesideIt) {
    for (const double quietMs : {0.0, 5000.0}) {
        for (const double offset : {300.0, 600.0}) {
            MeteorSimOptions o = band(40, 16, 31);
            o.qrmSnrDb = 10;
            o.qrmOffsetHz = offset;
            o.quietMs = quietMs;
            std::vector<SimulatedPing> truth;
            const std::vector<int8_t> samples = simulate(o, &truth);
            const std::vector<Ping> found = findPings(samples, search);
            const std::string where = std::to_string(static_cast<int>(quietMs)) + " ms quiet, " + std::to_string(static_cast<int>(offset)) + " Hz";
            for (const Ping& p : found) {
                EXPECT_GT(std::abs(p.toneHz - (2000 + offset)), 60) << where << ": " << ms(p.streamStart) << " " << p.text;
                EXPECT_EQ(p.text.find("QRM"), std::string::npos) << where << ": " << p.text;
            }
            const auto heard = static_cast<int64_t>((quietMs / 1000 + 8) * 22050);
            const auto later =
                std::count_if(truth.begin(), truth.end(), [&](const SimulatedPing& t) { return t.start >= heard; });
            EXPECT_GE(countFound(found, truth, heard), later - 1) << where;
        }
    }
}

// Static crashes: bursts of the whole band, no pings; among pings, the
// pings are found as without them.
TEST(PingBand, StaticCrashesAreNoPingsAndHideNone) {
    MeteorSimOptions o = band(60, 0, 41);
    o.crashesPerMinute = 120;
    EXPECT_LE(findPings(simulate(o), search).size(), 1u);
    o = band(30, 12, 42);
    o.crashesPerMinute = 60;
    const Heard h = heard(o);
    EXPECT_EQ(countFound(h.found, h.truth), 12);
    EXPECT_LE(h.found.size(), 13u);
}

// Digital silence, then the receiver's noise and its pings: the noise is
// measured afresh, its onset is no ping, and the pings after it are found.
TEST(PingBand, ReceiverSwitchedOnLateGivesNoPingAtItsStart) {
    MeteorSimOptions o = band(20, 6, 51);
    o.quietMs = 6000;
    const Heard h = heard(o);
    EXPECT_EQ(countFound(h.found, h.truth), 6);
    EXPECT_EQ(h.found.size(), 6u);
}

// The noise jumps fourfold and back (an AGC, the band opening), pings and
// all: no ping at either step, the pings on either side found.
TEST(PingBand, NoiseThatStepsIsMeasuredAfresh) {
    MeteorSimOptions o = band(40, 12, 61);
    o.noise = 5;
    std::vector<SimulatedPing> truth;
    std::vector<int8_t> samples = simulate(o, &truth);
    for (size_t i = 15 * 22050; i < 28 * 22050; ++i) samples[i] = static_cast<int8_t>(std::clamp(samples[i] * 4, -128, 127));
    const std::vector<Ping> found = findPings(samples, search);
    EXPECT_GE(countFound(found, truth), 11);
    EXPECT_LE(found.size(), 12u);
}

// Two paths of the trail beating at 3 Hz put holes in each ping: still one
// row a ping.
TEST(PingBand, FadingHolesDoNotSplitAPing) {
    MeteorSimOptions o = band(30, 10, 71);
    o.fadeHz = 3;
    o.snrMin = 16;
    o.decayMinMs = o.decayMaxMs = 600;
    const Heard h = heard(o);
    EXPECT_GE(countFound(h.found, h.truth), 9);
    EXPECT_LE(h.found.size(), 11u);
}
