#include "analysis/morse_decoder.h"
#include "analysis/morse_trellis.h"
#include "analysis/ping_decoder.h"
#include "analysis/ping_signal.h"
#include "meteor_sim.h"

#include <gtest/gtest.h>

#include <cctype>
#include <cmath>
#include <numbers>

namespace {

const std::string keyed = "QZ3RTW QZ7XK <";

// One ping of a fixed peak SNR and decay, a second into a few seconds of
// noise, keyed at `speed`.
struct OnePing {
    MeteorSimOptions sim;
    std::vector<int8_t> samples;
    SimulatedPing truth;

    // The ping with the noise before it and its tail after it, as the
    // finder hands it over.
    PingCopy read(int32_t startSpeed, double toneErrorHz = 0) const {
        return decodePing(samples, truth.start - sim.rate / 20, truth.end + sim.rate / 10, sim.rate,
                          truth.toneHz + toneErrorHz, startSpeed);
    }
    // The keyer's dot: a whole number of samples.
    double dot() const { return std::floor(6.0 * sim.rate / sim.speed); }
};

OnePing onePing(int32_t rate, int32_t speed, double snrDb, double decayMs, uint64_t seed, double noise = 8) {
    OnePing p;
    p.sim.text = keyed;
    p.sim.rate = rate;
    p.sim.speed = speed;
    p.sim.seconds = 1 + 3 * decayMs / 1000 + 1;
    p.sim.pings = 1;
    p.sim.snrMin = p.sim.snrMax = snrDb;
    p.sim.decayMinMs = p.sim.decayMaxMs = decayMs;
    p.sim.offsetHz = 0;
    p.sim.noise = noise;
    p.sim.seed = seed;
    std::vector<SimulatedPing> truth;
    p.samples = simulate(p.sim, &truth);
    p.truth = truth.at(0);
    return p;
}

bool holdsACall(const std::string& text) {
    return text.find("QZ3RTW") != std::string::npos || text.find("QZ7XK") != std::string::npos;
}

}  // namespace

// The dot grid is found whatever Decode Speed says, within the speeds a ping
// is read at: close enough that it drifts under a tenth of a dot over the ping.
TEST(PingSignal, DotMeasuredInThePingFromAnyStartingSpeed) {
    struct Case {
        int32_t rate, speed, startSpeed;
    };
    for (const Case c : std::initializer_list<Case>{{22050, 2000, 2000},
                                                    {11025, 1000, 1000},
                                                    {44100, 4000, 4000},
                                                    {22050, 4000, 2000},
                                                    {22050, 1000, 2000},
                                                    {44100, 8000, 2000},
                                                    {44100, 20000, 20000},
                                                    {44100, 15000, 3000},
                                                    {8000, 1000, 5000},
                                                    {48000, 3000, 500}}) {
        const OnePing p = onePing(c.rate, c.speed, 18, 300, 11);
        const PingSignal s = mixDown(p.samples, p.truth.start, p.truth.end, c.rate, p.truth.toneHz,
                                     finestPingStep(c.rate));
        const DotGrid g = measureDotGrid(s, c.startSpeed);
        const double dots = static_cast<double>(p.truth.end - p.truth.start) / p.dot();
        EXPECT_TRUE(g.measured) << c.rate << " " << c.speed << " from " << c.startSpeed;
        EXPECT_LT(std::abs(g.dot / p.dot() - 1) * dots, 0.1) << c.rate << " " << c.speed << " from " << c.startSpeed
                                                             << ": " << g.dot << " for " << p.dot();
        // Its edges: the keyer's units begin at whole multiples from sample 0.
        const double phase = std::fmod(g.origin, p.dot());
        EXPECT_LT(std::min(phase, p.dot() - phase), p.dot() / 8) << c.rate << " " << c.speed;
    }
}

TEST(PingSignal, NoiseAloneMeasuresNoSpeed) {
    MeteorSimOptions o;
    o.text = keyed;
    o.pings = 0;
    o.seconds = 1;
    int measured = 0;
    for (uint64_t seed = 1; seed <= 30; ++seed) {
        o.seed = seed;
        const std::vector<int8_t> noise = simulate(o);
        const DotGrid g = measureDotGrid(mixDown(noise, 0, 11025, 22050, 2000, finestPingStep(22050)), 2000);
        measured += g.measured ? 1 : 0;
        if (!g.measured) {
            EXPECT_NEAR(g.speed(22050), 2000, 40);
        }
    }
    EXPECT_EQ(measured, 0);
}

// A tone mixed down comes out at 0 Hz as half its amplitude per sample,
// whatever the step; one mixed down from 10 Hz off turns round.
TEST(PingSignal, MixedDownSums) {
    const int32_t rate = 8000;
    std::vector<int8_t> tone(4000);
    for (size_t n = 0; n < tone.size(); ++n)
        tone[n] = static_cast<int8_t>(std::lround(100 * std::cos(2 * std::numbers::pi * 1010 * static_cast<double>(n) / rate)));
    for (const int32_t step : {1, 3, 8}) {
        const PingSignal s = mixDown(tone, 800, 3200, rate, 1010, step);
        EXPECT_EQ(s.from, 800);
        EXPECT_EQ(s.steps(), 2400 / step);
        EXPECT_NEAR(std::abs(s.sum(1000, 2000)) / 1000, 50, 0.5) << step;
        // Fractions of a step, and nothing outside.
        EXPECT_NEAR(std::abs(s.sum(1000.5, 1100.5)) / 100, 50, 1.5) << step;
        EXPECT_EQ(s.sum(0, 700), std::complex<double>(0));
        EXPECT_EQ(s.sum(2000, 1000), std::complex<double>(0));
    }
    const PingSignal off = mixDown(tone, 0, 4000, rate, 1000, 2);
    EXPECT_LT(std::abs(off.sum(0, 4000)) / 4000, 5);  // 10 Hz off: turns 5 times
    EXPECT_NEAR(std::abs(off.sum(0, 80)) / 80, 50, 1.5);  // a tenth of a turn
    // Samples outside the span are not read.
    EXPECT_EQ(mixDown(tone, 3900, 9000, rate, 1010, 4).steps(), 25);
    EXPECT_EQ(mixDown(tone, 5000, 9000, rate, 1010, 4).steps(), 0);
}

TEST(PingDecoder, StrongPingReadInFullWithItsSpeed) {
    struct Case {
        int32_t rate, speed;
    };
    for (const Case c : std::initializer_list<Case>{{11025, 1000}, {22050, 2000}, {44100, 4000}, {48000, 2500}}) {
        const OnePing p = onePing(c.rate, c.speed, 20, 500, 3);
        const PingCopy copy = p.read(c.speed);
        EXPECT_TRUE(copy.speedMeasured);
        EXPECT_NEAR(copy.speed, speedOfDot(c.rate, p.dot()), 3) << c.rate << " " << c.speed;
        EXPECT_TRUE(holdsACall(copy.text)) << c.rate << " " << c.speed << ": " << copy.text;
    }
}

// The other station keys at twice or half Decode Speed: read at its own.
TEST(PingDecoder, StationAtAnotherSpeedThanDecodeSpeedIsRead) {
    for (const int32_t speed : {1000, 4000, 8000}) {
        const OnePing p = onePing(22050, speed, 18, 400, 5);
        const PingCopy copy = p.read(2000);
        EXPECT_NEAR(copy.speed, speedOfDot(22050, p.dot()), 5) << speed;
        EXPECT_TRUE(holdsACall(copy.text)) << speed << ": " << copy.text;
    }
}

// Nothing depends on the input level: the same samples four times as loud
// read the same, and the same ping in noise of 2 or of 40 steps (clipped
// at its peak there) reads alike.
TEST(PingDecoder, TextDoesNotDependOnTheLevel) {
    const OnePing p = onePing(22050, 2000, 14, 400, 9, 4);
    std::vector<int8_t> louder(p.samples.size());
    for (size_t i = 0; i < louder.size(); ++i) louder[i] = static_cast<int8_t>(p.samples[i] * 4);
    const PingCopy quiet = p.read(2000);
    const PingCopy loud = decodePing(louder, p.truth.start - 1102, p.truth.end + 2205, 22050, p.truth.toneHz, 2000);
    EXPECT_EQ(loud.text, quiet.text);
    EXPECT_TRUE(holdsACall(quiet.text)) << quiet.text;
    for (const double noise : {2.0, 40.0}) {
        const OnePing q = onePing(22050, 2000, 14, 400, 9, noise);
        EXPECT_TRUE(holdsACall(q.read(2000).text)) << noise << ": " << q.read(2000).text;
    }
}

// Where the ping fades into a hole the letters are unsure, not wrong; after
// it has gone nothing is made up of the noise.
TEST(PingDecoder, UnsureLettersAreTildesAndTheNoiseAfterIsLeftOut) {
    OnePing p = onePing(22050, 2000, 20, 800, 21);
    // A hole of 60 ms in the middle of the ping.
    const int64_t hole = p.truth.start + 22050 / 2;
    for (int64_t i = hole; i < hole + 1323; ++i) p.samples[static_cast<size_t>(i)] /= 30;
    const std::string text = p.read(2000).text;
    EXPECT_NE(text.find('~'), std::string::npos) << text;
    // Every letter it is sure of is one of the keyed text's, in its order
    // (the first may be what the ping caught of a letter, as with Decode).
    const std::string cycle = " QZ3RTW QZ7XK QZ3RTW QZ7XK QZ3RTW QZ7XK QZ3RTW QZ7XK ";
    std::string run;
    bool first = true;
    for (const char c : text + " ") {
        if (c != ' ' && c != '~') {
            run += c;
            continue;
        }
        if (first && !run.empty()) run.erase(0, 1);
        first = false;
        if (run.size() > 1) {
            EXPECT_NE(cycle.find(run), std::string::npos) << run << " in " << text;
        }
        run.clear();
    }
    // Read with two seconds of noise after it: no more letters.
    const PingCopy longer = decodePing(p.samples, p.truth.start - 1102, p.truth.end + 2 * 22050, 22050, p.truth.toneHz, 2000);
    EXPECT_LE(longer.text.size(), text.size() + 2) << longer.text << " / " << text;
}

TEST(PingDecoder, NothingToReadGivesNoText) {
    const std::vector<int8_t> silence(22050, 0);
    EXPECT_EQ(decodePing(silence, 0, 22050, 22050, 2000, 2000).text, "");
    MeteorSimOptions o;
    o.text = keyed;
    o.pings = 0;
    o.seconds = 1;
    const std::vector<int8_t> noise = simulate(o);
    EXPECT_EQ(decodePing(noise, 0, 22050, 22050, 2000, 2000).text.find_first_not_of("~ "), std::string::npos);
    // Empty, reversed and outside stretches, and no rate.
    EXPECT_EQ(decodePing(noise, 100, 100, 22050, 2000, 2000).text, "");
    EXPECT_EQ(decodePing(noise, 200, 100, 22050, 2000, 2000).text, "");
    EXPECT_EQ(decodePing(noise, 30000, 40000, 22050, 2000, 2000).text, "");
    EXPECT_EQ(decodePing(noise, 0, 22050, 0, 2000, 2000).text, "");
    // A speed asked for outside the range is read from within it.
    EXPECT_NEAR(decodePing(noise, 0, 22050, 22050, 2000, 100).speed, slowestPingSpeed, 20);
}

// Short pings of a third of a second: room for a call and a little.
TEST(PingDecoder, ShortPingsGiveTheirCalls) {
    int calls = 0;
    for (uint64_t seed = 1; seed <= 10; ++seed) {
        const OnePing p = onePing(22050, 2000, 15, 180, seed);
        calls += holdsACall(p.read(2000).text) ? 1 : 0;
    }
    EXPECT_GE(calls, 5);
}

namespace {

// Slots of a text as the program's keyer keys it: letters three slots apart,
// words six.
std::vector<bool> keyedSlots(const std::string& text) {
    std::vector<bool> slots;
    for (const char c : text) {
        if (c == ' ') {
            slots.insert(slots.end(), 3, false);
            continue;
        }
        for (const MorseLetter& m : morseLetters()) {
            if (m.letter != c) continue;
            const std::vector<bool> s = letterSlots(m.elements.data());
            slots.insert(slots.end(), s.begin(), s.end());
        }
        slots.insert(slots.end(), 3, false);
    }
    return slots;
}

// Clear evidence of those slots: each mark likelier by `clear`, each
// space as much less.
SlotEvidence evidenceOf(const std::vector<bool>& slots, float clear) {
    SlotEvidence e;
    for (size_t k = 0; k < slots.size(); ++k) {
        e.dot.push_back(slots[k] ? clear : -clear);
        const bool dash = k >= 2 && slots[k] && slots[k - 1] && slots[k - 2];
        e.dash.push_back(dash ? 3 * clear : -clear);
    }
    return e;
}

std::string lettersOf(const TrellisPath& path) {
    std::string text;
    for (const TrellisLetter& l : path.letters) {
        if (!text.empty() && l.gapBefore >= 5) text += ' ';
        text += l.cut ? '~' : l.letter;
    }
    return text;
}

}  // namespace

TEST(MorseTrellis, ClearSlotsGiveTheirLettersAndWords) {
    const std::vector<bool> slots = keyedSlots("QZ3RTW QZ7XK 73 ?/.,=+-");
    const TrellisPath path = likeliestLetters(evidenceOf(slots, 5), true);
    EXPECT_EQ(lettersOf(path), "QZ3RTW QZ7XK 73 ?/.,=+-");
    EXPECT_FALSE(path.endsInside);
    EXPECT_EQ(path.gapAfter, 3);
    // Every other reading loses a dot's evidence at least; a letter keyed
    // hardly ever (punctuation but "/") starts less likely.
    for (const TrellisLetter& l : path.letters)
        EXPECT_GT(l.margin, std::isalnum(static_cast<unsigned char>(l.letter)) ? 4.5 : 1.5) << l.letter;
    // Q's last element (slots 10..12) as likely a dot as a dash: Q or Z
    // (whose gap of five after it costs a little).
    SlotEvidence e = evidenceOf(slots, 5);
    e.dash[12] = e.dot[10];
    e.dot[11] = e.dot[12] = 0;
    const TrellisPath doubtful = likeliestLetters(e, true);
    ASSERT_FALSE(doubtful.letters.empty());
    EXPECT_TRUE(doubtful.letters[0].letter == 'Q' || doubtful.letters[0].letter == 'Z');
    EXPECT_LT(doubtful.letters[0].margin, 1.5);
    EXPECT_GT(doubtful.letters[1].margin, 4.5);
}

TEST(MorseTrellis, WhereTheSlotsFitALetterAndPunctuationAlikeTheLetterIsRead) {
    // Q (--.-) and "-" (-...-) differ only in slot 5: a mark in Q's second
    // dash, the space between two dots in "-". With the dash's evidence
    // a little under what the two dots give, the slots lean to "-"; but Q
    // is keyed far more often.
    // (After another word: a path's first letter is taken without its prior.)
    const std::vector<bool> slots = keyedSlots("R QZ3RTW");
    const size_t q = keyedSlots("R ").size();
    SlotEvidence e = evidenceOf(slots, 5);
    e.dot[q + 4] = e.dot[q + 6] = 2;
    e.dash[q + 6] = 3.5;
    const TrellisPath path = likeliestLetters(e, true);
    // (R, at the first slot, may be the end of a longer letter.)
    EXPECT_EQ(lettersOf(path).substr(1), " QZ3RTW");
}

TEST(MorseTrellis, LettersCutAtEitherEndAreSaidToBe) {
    const std::vector<bool> slots = keyedSlots("QZ3RTW");
    // From the middle of Q's second dash, to the middle of W.
    const std::vector<bool> middle(slots.begin() + 5, slots.end() - 6);
    const TrellisPath path = likeliestLetters(evidenceOf(middle, 5));
    ASSERT_GE(path.letters.size(), 4u);
    EXPECT_TRUE(path.letters.front().cut);
    EXPECT_EQ(lettersOf(path).substr(1, 4), "Z3RT");
    // W's last dash cut: what the last letter was is not known.
    EXPECT_TRUE(path.endsInside || path.gapAfter < 3);
    EXPECT_TRUE(likeliestLetters({}).letters.empty());
}

// Weak pings at Decode Speed beside a steady station: a short window lets
// its beat through, and the keying's comb at two or three times its speed
// can stand far over its own; read at such a speed, the ping gives only
// noise letters.
TEST(PingDecoder, WeakPingsBesideASteadyStationAreNotReadAtAMultipleOfTheirSpeed) {
    std::string wrong;
    int read = 0;
    for (uint64_t seed = 1; seed <= 12; ++seed) {
        MeteorSimOptions o;
        o.text = "QZ7XK QZ3RTW 27 27 <";
        o.seconds = 6;
        o.pings = 3;
        o.snrMin = 4;
        o.snrMax = 7;
        o.decayMinMs = 40;
        o.decayMaxMs = 300;
        o.qrmSnrDb = 10;
        o.qrmOffsetHz = 300;
        o.seed = seed;
        std::vector<SimulatedPing> truth;
        const std::vector<int8_t> samples = simulate(o, &truth);
        for (const SimulatedPing& t : truth) {
            const PingCopy c =
                decodePing(samples, t.start - o.rate / 20, t.end + o.rate / 10, o.rate, t.toneHz, o.speed);
            ++read;
            if (c.speed > 1.3 * o.speed)
                wrong += std::to_string(seed) + ": " + std::to_string(c.speed) + " \"" + c.text + "\"\n";
        }
    }
    EXPECT_EQ(read, 36);
    EXPECT_EQ(wrong, "");
}
