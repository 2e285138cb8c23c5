#include "analysis/ping_decoder.h"
#include "analysis/ping_finder.h"
#include "analysis/ping_measure.h"
#include "meteor_sim.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

namespace {

const std::string keyed = "QZ3RTW QZ7XK <";

// A few seconds of noise with pings of the given peak SNRs, a second or
// more apart, their decay fixed so each lasts about half a second.
struct Fixture {
    MeteorSimOptions sim;
    std::vector<int8_t> samples;
    std::vector<SimulatedPing> truth;

    PingSearch search() const { return {sim.rate, 2000, sim.speed}; }
    double ms(int64_t samplesCount) const { return 1000.0 * static_cast<double>(samplesCount) / sim.rate; }
};

Fixture simulated(int32_t pings, double seconds, uint64_t seed, double snrDb = 18, int32_t tone = 2000,
                  int32_t speed = 2000, int32_t rate = 22050) {
    Fixture f;
    f.sim.text = keyed;
    f.sim.rate = rate;
    f.sim.speed = speed;
    f.sim.tone = tone;
    f.sim.seconds = seconds;
    f.sim.pings = pings;
    f.sim.snrMin = f.sim.snrMax = snrDb;
    f.sim.decayMinMs = f.sim.decayMaxMs = 250;
    f.sim.offsetHz = 0;
    f.sim.noise = 6;
    f.sim.seed = seed;
    f.samples = simulate(f.sim, &f.truth);
    return f;
}

// The found ping whose start lies nearest to a true one.
const Ping* nearest(const std::vector<Ping>& found, const SimulatedPing& t) {
    const Ping* best = nullptr;
    for (const Ping& p : found) {
        if (!best || std::abs(p.streamStart - t.start) < std::abs(best->streamStart - t.start)) best = &p;
    }
    return best;
}

bool holdsACall(const std::string& text) {
    return text.find("QZ3RTW") != std::string::npos || text.find("QZ7XK") != std::string::npos;
}

void expectSamePings(const std::vector<Ping>& a, const std::vector<Ping>& b) {
    ASSERT_EQ(a.size(), b.size());
    for (size_t i = 0; i < a.size(); ++i) {
        EXPECT_EQ(a[i].streamStart, b[i].streamStart) << i;
        EXPECT_EQ(a[i].streamEnd, b[i].streamEnd) << i;
        EXPECT_EQ(a[i].snrDb, b[i].snrDb) << i;
        EXPECT_EQ(a[i].toneHz, b[i].toneHz) << i;
        EXPECT_EQ(a[i].text, b[i].text) << i;
    }
}

}  // namespace

TEST(PingFinder, StrongPingFoundWithItsBoundsToneSnrAndText) {
    const Fixture f = simulated(1, 4, 7, 20, 2130);
    const std::vector<Ping> found = findPings(f.samples, f.search());
    ASSERT_EQ(found.size(), 1u);
    const Ping& p = found[0];
    const SimulatedPing& t = f.truth[0];
    EXPECT_NEAR(f.ms(p.streamStart - t.start), 0, 30);
    EXPECT_NEAR(f.ms(p.streamEnd - t.end), 0, 80);
    EXPECT_NEAR(p.toneHz, 2130, 15);
    EXPECT_NEAR(p.snrDb, 20, 2);
    // A whole stretch: stream and stretch positions agree.
    EXPECT_EQ(p.start, p.streamStart);
    EXPECT_EQ(p.end, p.streamEnd);
    EXPECT_TRUE(holdsACall(p.text)) << p.text;
}

TEST(PingFinder, TextIsThePingDecodersAtItsToneWithTheSpeedItMeasured) {
    const Fixture f = simulated(3, 6, 21, 16, 1890);
    const std::vector<Ping> found = findPings(f.samples, f.search());
    ASSERT_EQ(found.size(), 3u);
    const SearchGeometry g = searchGeometry(f.search());
    const int64_t frame = int64_t{g.hop} * g.decimation;
    for (const Ping& p : found) {
        // With the noise before it and its tail after it: after the measured
        // end, or after a few frames more where the tail went on, faint.
        const auto before = static_cast<int64_t>(pingReadBeforeSeconds * f.sim.rate);
        const auto after = static_cast<int64_t>(pingReadAfterSeconds * f.sim.rate);
        bool read = false;
        for (int64_t more = 0; more <= f.sim.rate / 4 && !read; more += frame) {
            const int64_t to = std::min<int64_t>(p.streamEnd + more + after, static_cast<int64_t>(f.samples.size()));
            const PingCopy copy = decodePing(f.samples, p.streamStart - before, to, f.sim.rate, p.toneHz, 2000);
            read = copy.text == p.text && copy.speed == p.speed;
        }
        EXPECT_TRUE(read) << p.text;
        // The last is cut by the end of the stretch.
        if (f.ms(p.streamEnd - p.streamStart) < 300) continue;
        // The keyer's dot is 66 samples, a hair faster than 2000 lpm.
        EXPECT_NEAR(p.speed, 2004, 3);
        EXPECT_TRUE(holdsACall(p.text)) << p.text;
    }
}

// "Find pings" shows how far it got and can be stopped.
TEST(PingFinder, AStretchSearchedTellsHowFarItGotAndStopsWhenTold) {
    const Fixture f = simulated(3, 6.5, 21, 16, 1890);
    std::vector<double> told;
    const std::vector<Ping> whole = findPings(f.samples, f.search(), [&told](double searched) {
        told.push_back(searched);
        return true;
    });
    expectSamePings(whole, findPings(f.samples, f.search()));
    ASSERT_EQ(told.size(), 7u);  // a second at a time
    EXPECT_TRUE(std::is_sorted(told.begin(), told.end()));
    EXPECT_NEAR(told.front(), 1 / 6.5, 1e-3);
    EXPECT_EQ(told.back(), 1.0);

    ASSERT_EQ(whole.size(), 3u);
    const int64_t second = f.sim.rate;
    const int64_t stopAt = (whole[1].streamEnd / second + 1) * second;
    int asked = 0;
    const std::vector<Ping> stopped =
        findPings(f.samples, f.search(), [&](double) { return ++asked * second < stopAt; });
    EXPECT_EQ(asked * second, stopAt) << "went on after it was told to stop";
    ASSERT_LT(stopped.size(), whole.size());
    for (const Ping& p : stopped) EXPECT_LT(p.streamEnd, stopAt);
}

TEST(PingFinder, DecodeParametersFollowTheSpeedNotTheDecodeWidth) {
    const DecodeParameters d = pingDecodeParameters({44100, 2000, 4000}, 2049.6);
    EXPECT_EQ(d.sampleRate, 44100);
    EXPECT_EQ(d.speed, 4000);
    EXPECT_EQ(d.frequency, 2050);
    EXPECT_EQ(d.width, 666);
}

TEST(PingFinder, NoiseAloneAndSilenceGiveNothing) {
    for (const uint64_t seed : {1u, 4u, 5u, 6u}) {
        const Fixture f = simulated(0, 30, seed);
        // Slow speeds have long frames, few of them to measure the noise on.
        for (const int32_t speed : {2000, 200, 50})
            EXPECT_TRUE(findPings(f.samples, {22050, 2000, speed}).empty()) << seed << " " << speed;
    }
    const std::vector<int8_t> silence(22050 * 5, 0);
    EXPECT_TRUE(findPings(silence, {22050, 2000, 2000}).empty());
    EXPECT_TRUE(findPings({}, {22050, 2000, 2000}).empty());
}

TEST(PingFinder, TonesWithin400HzOfTheDecodeFrequencyFoundOutsideNot) {
    struct Case {
        int32_t tone;
        bool found;
    };
    for (const Case c : std::initializer_list<Case>{
             {2000, true}, {2250, true}, {1650, true}, {2360, true}, {1630, true},
             {2480, false}, {1500, false}, {2800, false}, {1200, false}}) {
        const Fixture f = simulated(1, 4, 5, 18, c.tone);
        const std::vector<Ping> found = findPings(f.samples, f.search());
        if (!c.found) {
            EXPECT_TRUE(found.empty()) << c.tone;
            continue;
        }
        ASSERT_EQ(found.size(), 1u) << c.tone;
        EXPECT_NEAR(found[0].toneHz, c.tone, 15) << c.tone;
    }
}

TEST(PingFinder, PeakSnrInTheSimulatorsConvention) {
    for (const double snr : {8.0, 14.0, 20.0}) {
        const Fixture f = simulated(4, 8, 40, snr);
        const std::vector<Ping> found = findPings(f.samples, f.search());
        for (const SimulatedPing& t : f.truth) {
            const Ping* p = nearest(found, t);
            ASSERT_NE(p, nullptr) << snr;
            EXPECT_NEAR(p->snrDb, snr, 2.5) << snr;
        }
    }
}

TEST(PingFinder, RatesAndSpeeds) {
    struct Case {
        int32_t rate, speed;
    };
    for (const Case c : std::initializer_list<Case>{{8000, 1000}, {11025, 2000}, {44100, 4000}, {48000, 8000}}) {
        const Fixture f = simulated(3, 6, 9, 16, 2000, c.speed, c.rate);
        const std::vector<Ping> found = findPings(f.samples, f.search());
        EXPECT_EQ(found.size(), 3u) << c.rate << " " << c.speed;
        for (const SimulatedPing& t : f.truth) {
            const Ping* p = nearest(found, t);
            ASSERT_NE(p, nullptr);
            EXPECT_NEAR(f.ms(p->streamStart - t.start), 0, 30) << c.rate << " " << c.speed;
        }
    }
}

TEST(PingFinder, PiecesOfAnySizeGiveThePingsOfTheWhole) {
    const Fixture f = simulated(6, 12, 3, 12);
    const std::vector<Ping> whole = findPings(f.samples, f.search());
    ASSERT_EQ(whole.size(), 6u);
    const auto length = static_cast<int32_t>(f.samples.size());
    for (const int32_t piece : {1, 7, 333, 2205, 65536 + 17}) {
        PingFinder finder(f.search(), length);
        std::vector<Ping> pieces;
        for (int32_t at = 0; at < length; at += piece) {
            for (Ping& p : finder.feed(f.samples, at, std::min(at + piece, length))) pieces.push_back(std::move(p));
        }
        for (Ping& p : finder.finish(f.samples)) pieces.push_back(std::move(p));
        expectSamePings(pieces, whole);
    }
}

// The recording: the stream written round a loop a third of its length, fed
// every 100 ms, starting part way into the loop.
TEST(PingFinder, RecordingRoundTheLoopReportsEachPingOnceInLoopIndices) {
    const Fixture f = simulated(9, 30, 12, 14);
    const std::vector<Ping> whole = findPings(f.samples, f.search());
    ASSERT_EQ(whole.size(), 9u);
    const int32_t loopLength = 10 * 22050;
    const int32_t origin = 7 * 22050 + 123;
    std::vector<int8_t> loop(static_cast<size_t>(loopLength), 0);
    PingFinder finder(f.search(), loopLength);
    std::vector<Ping> live;
    const int32_t tick = 2205;
    int32_t at = origin;
    int wrapped = 0;
    for (size_t done = 0; done < f.samples.size(); done += static_cast<size_t>(tick)) {
        const auto n = static_cast<int32_t>(std::min<size_t>(tick, f.samples.size() - done));
        for (int32_t i = 0; i < n; ++i) loop[static_cast<size_t>((at + i) % loopLength)] = f.samples[done + static_cast<size_t>(i)];
        const int32_t to = (at + n) % loopLength;
        for (Ping& p : finder.feed(loop, at, to)) {
            // Reported within six tenths of a second of its end.
            EXPECT_LE(finder.consumed() - p.streamEnd, 22050 * 6 / 10);
            live.push_back(std::move(p));
        }
        at = to;
    }
    for (Ping& p : finder.finish(loop)) live.push_back(std::move(p));
    expectSamePings(live, whole);
    for (const Ping& p : live) {
        EXPECT_EQ(p.start, (origin + p.streamStart) % loopLength);
        EXPECT_EQ(p.end, (origin + p.streamEnd) % loopLength);
        if (p.end < p.start) ++wrapped;
    }
    // The fixture must hold a ping across the loop's end to mean anything.
    EXPECT_GE(wrapped, 1);
}

TEST(PingFinder, PingOpenAtTheEndOfTheStreamEndsWithIt) {
    Fixture f = simulated(1, 3, 4, 18);
    // Cut the stream in the middle of the ping.
    const SimulatedPing t = f.truth[0];
    f.samples.resize(static_cast<size_t>((t.start + t.end) / 2));
    const auto length = static_cast<int32_t>(f.samples.size());
    PingFinder finder(f.search(), length);
    EXPECT_TRUE(finder.feed(f.samples, 0, length).empty());
    const std::vector<Ping> last = finder.finish(f.samples);
    ASSERT_EQ(last.size(), 1u);
    EXPECT_NEAR(f.ms(last[0].streamStart - t.start), 0, 30);
    EXPECT_LE(last[0].streamEnd, length);
    EXPECT_TRUE(finder.finish(f.samples).empty());
    EXPECT_TRUE(finder.feed(f.samples, 0, length).empty());
}

TEST(PingFinder, ShortStreamIsSearchedOnWhatNoiseItHas) {
    // Less than the second of noise the finder first measures.
    const Fixture f = simulated(1, 0.8, 77);
    const std::vector<Ping> found = findPings(f.samples, f.search());
    ASSERT_EQ(found.size(), 1u);
    EXPECT_NEAR(f.ms(found[0].streamStart - f.truth[0].start), 0, 30);
}

TEST(PingFinder, BadPiecesAreIgnored) {
    const Fixture f = simulated(1, 3, 4);
    const auto length = static_cast<int32_t>(f.samples.size());
    PingFinder finder(f.search(), length);
    EXPECT_TRUE(finder.feed(f.samples, -1, 100).empty());
    EXPECT_TRUE(finder.feed(f.samples, 0, length + 1).empty());
    EXPECT_TRUE(finder.feed(std::span<const int8_t>(f.samples).first(10), 0, 5).empty());
    EXPECT_EQ(finder.consumed(), 0);
    EXPECT_TRUE(finder.feed(f.samples, 5, 5).empty());
    EXPECT_EQ(finder.consumed(), 0);
}

TEST(PingFinder, SearchMustFitBetweenZeroAndHalfTheRate) {
    struct Case {
        PingSearch search;
        bool fits;
    };
    for (const Case& c : std::initializer_list<Case>{
             {{22050, 2000, 2000}, true},
             {{22050, 600, 2000}, true},
             {{22050, 300, 2000}, false},  // the band would meet its mirror at 0 Hz
             {{22050, 0, 2000}, false},
             {{8000, 3500, 2000}, true},
             {{8000, 3700, 2000}, false},  // ... or at half the rate
             {{22050, 1000, 8000}, false},
             {{22050, 2000, 8000}, true},
             {{0, 2000, 2000}, false},
             {{22050, 2000, 0}, false},
         }) {
        EXPECT_EQ(searchFits(c.search), c.fits) << c.search.sampleRate << " " << c.search.frequency << " " << c.search.speed;
    }
    // A strong ping, searched for where the search cannot work, is not found.
    const Fixture f = simulated(1, 4, 7, 20, 500);
    EXPECT_EQ(findPings(f.samples, {22050, 500, 2000}).size(), 1u);
    EXPECT_TRUE(findPings(f.samples, {22050, 300, 2000}).empty());
}

namespace {

// A candidate of `rows` frames whose power over noise is `ratio` on every
// bin within one of the centre and 1 elsewhere.
PingCandidate candidate(const SearchGeometry& g, int64_t rows, float ratio) {
    PingCandidate c;
    c.firstFrame = c.rowsFrom = 100;
    c.lastFrame = 100 + rows - 1;
    const int32_t centre = g.binsEachSide;
    for (int64_t f = 0; f < rows; ++f) {
        for (int32_t j = 0; j < g.bins(); ++j) c.ratios.push_back(std::abs(j - centre) <= 1 ? ratio : 1.0f);
    }
    c.energy.assign(static_cast<size_t>(g.bins()), 0.0);
    c.energy[static_cast<size_t>(centre)] = 10;
    c.energy[static_cast<size_t>(centre - 1)] = c.energy[static_cast<size_t>(centre + 1)] = 5;
    return c;
}

}  // namespace

TEST(PingMeasure, APingIsWhereItsToneStoodAtZeroDbOrMore) {
    const SearchGeometry g = searchGeometry({22050, 2000, 2000});
    const double zero = zeroDbRatio(g);
    // Above the noise throughout, but never at 0 dB: no ping.
    EXPECT_FALSE(measurePing(candidate(g, 40, static_cast<float>(1 + 0.5 * zero)), g));
    // One frame four times over 0 dB in the middle: +6 dB, from it to it.
    PingCandidate c = candidate(g, 40, static_cast<float>(1 + 0.5 * zero));
    c.ratios[static_cast<size_t>(20 * g.bins() + g.binsEachSide)] = static_cast<float>(1 + 4 * zero);
    const std::optional<PingMeasure> m = measurePing(c, g);
    ASSERT_TRUE(m);
    EXPECT_NEAR(m->snrDb, 10 * std::log10(4.0), 0.01);
    EXPECT_EQ(m->firstFrame, 120);
    EXPECT_EQ(m->offsetHz, 0);
    // A tone on the outermost bin lies beyond the band.
    c.energy.assign(c.energy.size(), 0.0);
    c.energy.back() = 10;
    EXPECT_FALSE(measurePing(c, g));
}
