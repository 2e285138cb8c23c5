#include "transmit/keyer.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

constexpr double twoPi = 6.2831852;

std::vector<uint8_t> send(KeyerState& k, int32_t txState, const KeyerSettings& s, int32_t count) {
    std::vector<uint8_t> out(static_cast<size_t>(count));
    fillTransmit(k, txState, s, out.data(), count);
    return out;
}

std::vector<uint8_t> sendText(const std::string& text, const KeyerSettings& s, int32_t count) {
    KeyerState k;
    loadTxText(k, text);
    fillTransmit(k, 1, s, nullptr, 0);
    return send(k, 1, s, count);
}

// One character per unit: ' ' silent, '1' keyed (only a key-down's first
// sample, at phase 0, has silence's value), '?' anything else.
std::string units(const std::vector<uint8_t>& out, size_t unit) {
    std::string keys;
    for (size_t u = 0; u + unit <= out.size(); u += unit) {
        bool silent = true;
        bool keyed = true;
        for (size_t i = u + 1; i < u + unit; ++i) {
            silent = silent && out[i] == 128;
            keyed = keyed && out[i] != 128;
        }
        keys += silent ? ' ' : keyed ? '1' : '?';
    }
    return keys;
}

std::string repeated(const std::string& s, int times) {
    std::string r;
    for (int i = 0; i < times; ++i) r += s;
    return r;
}

}  // namespace

TEST(Keyer, CodeTablePatterns) {
    struct Case {
        unsigned char c;
        const char* pattern;
    };
    for (const Case c :
         {Case{'A', "1 111   "}, Case{'a', "1 111   "}, Case{'E', "1   "},
          Case{'0', "111 111 111 111 111   "}, Case{'-', "111 1 1 1 111   "}, Case{'=', "111 1 111 1 111   "},
          Case{',', "111 111 1 1 111 111   "}, Case{'?', "1 1 111 111 1 1   "}, Case{':', "   "},
          Case{' ', "   "}, Case{'<', "   "}, Case{0, "   "}, Case{0xC4, "   "}}) {
        EXPECT_STREQ(txCodeTable(c.c), c.pattern) << int(c.c);
    }
}

TEST(Keyer, TextsKeyTheirPatternsAndRepeat) {
    // 8000 Hz at 9600 lpm: five samples a unit; at 700 Hz no keyed sample
    // after a unit's first is 128.
    const KeyerSettings s{8000, 9600, 700};
    ASSERT_EQ(keyerUnitSamples(s), 5);
    struct Case {
        const char* text;
        const char* onePass;
    };
    for (const Case c : {
             Case{"E<", "1   "},
             Case{"ET", "1   111   "},        // no "<": repeats after its last character
             Case{"e t<", "1      111   "},   // a blank makes a gap of six
             Case{"X<YZ", "111 1 1 111   "},  // nothing after "<" is sent
             Case{"-", "111 1 1 1 111   "},
             Case{"A:B<", "1 111      111 1 1 1   "},  // ":" keys three blank units
             Case{"", "   "},
             Case{"<", "   "},
         }) {
        const std::string pass = c.onePass;
        const std::vector<uint8_t> out = sendText(c.text, s, static_cast<int32_t>(pass.size()) * 5 * 3);
        EXPECT_EQ(units(out, 5), repeated(pass, 3)) << c.text;
    }
}

TEST(Keyer, CaseDoesNotMatter) {
    const KeyerSettings s{11025, 3000, 800};
    EXPECT_EQ(sendText("cq de qz7xk 5nn<", s, 30000), sendText("CQ DE QZ7XK 5NN<", s, 30000));
}

TEST(Keyer, ElementsStartAtPhaseZeroAcrossBlocks) {
    // "E<" at 2000 lpm and 22050 Hz: 66 samples of tone, 198 of silence.
    const KeyerSettings s{22050, 2000, 1000};
    const double w = twoPi / (22050.0 / 1000);
    KeyerState k;
    loadTxText(k, "E<");
    fillTransmit(k, 3, s, nullptr, 0);
    std::vector<uint8_t> out;
    for (int32_t block : {50, 300, 1, 1000, 777}) {
        const std::vector<uint8_t> part = send(k, 3, s, block);
        out.insert(out.end(), part.begin(), part.end());
    }
    EXPECT_EQ(k.unitSamples, 66);
    for (size_t i = 0; i < out.size(); ++i) {
        const uint32_t inCycle = static_cast<uint32_t>(i % 264);
        const uint8_t want = inCycle < 66 ? keyerToneSample(w, inCycle) : 128;
        ASSERT_EQ(out[i], want) << i;
    }
    EXPECT_NE(out[10], 128);
}

// 128 + trunc(128 x sin(w x phase)) with w = 6.2831852 / (rate / tone),
// worked out by hand: at both rates the tone is rate / 22.05, so the same
// values come out; dividing rate by tone in whole numbers (22) gives 164 at
// phase 1 and 128 at phase 22, rounding instead of truncating 254 at phase 5.
TEST(Keyer, ToneSamplesFollowTheFormula) {
    struct Sample {
        uint32_t phase;
        uint8_t value;
    };
    const Sample samples[] = {{0, 128}, {1, 163},  {2, 197},  {3, 224}, {4, 244}, {5, 254},
                              {6, 254}, {10, 164}, {11, 128}, {16, 2},  {17, 2},  {22, 127}};
    for (const KeyerSettings s : {KeyerSettings{22050, 2000, 1000}, KeyerSettings{44100, 2000, 2000}}) {
        KeyerState tune;
        const std::vector<uint8_t> tone = send(tune, 10, s, 23);
        // "E": the key goes down at once, for a unit of 66 (22050) or 132 samples.
        const std::vector<uint8_t> text = sendText("E<", s, 23);
        for (const Sample& x : samples) {
            EXPECT_EQ(tone[x.phase], x.value) << s.sampleRate << " tune, phase " << x.phase;
            EXPECT_EQ(text[x.phase], x.value) << s.sampleRate << " text, phase " << x.phase;
        }
    }
}

TEST(Keyer, TuneRunsOnAcrossBlocksUntilReset) {
    const KeyerSettings s{8000, 1000, 700};
    const double w = twoPi / (8000.0 / 700);
    KeyerState k;
    std::vector<uint8_t> out = send(k, 10, s, 1234);
    const std::vector<uint8_t> more = send(k, 10, s, 4321);
    out.insert(out.end(), more.begin(), more.end());
    for (size_t i = 0; i < out.size(); ++i)
        ASSERT_EQ(out[i], keyerToneSample(w, static_cast<uint32_t>(i))) << i;
    fillTransmit(k, 10, s, nullptr, 0);
    EXPECT_EQ(k.txTonePhase, 0u);
    EXPECT_EQ(send(k, 10, s, 3), (std::vector<uint8_t>{128, keyerToneSample(w, 1), keyerToneSample(w, 2)}));
}

TEST(Keyer, CrestOfTheSineIsClampedTo255) {
    // At 22050 Hz a 2857 Hz tone reaches sin = 1 exactly at sample 10259.
    KeyerState k;
    const std::vector<uint8_t> out = send(k, 10, {22050, 1000, 2857}, 10300);
    EXPECT_EQ(out[10259], 255);
    EXPECT_EQ(keyerToneSample(3.14159265358979323846 / 2, 1), 255);
    EXPECT_EQ(keyerToneSample(3.14159265358979323846 / 2, 3), 0);
}

TEST(Keyer, UnitSamples) {
    struct Case {
        KeyerSettings s;
        int32_t unit;
    };
    for (const Case c :
         {Case{{22050, 2000, 0}, 66}, Case{{44100, 20000, 0}, 13}, Case{{8000, 50, 0}, 960},
          // Hand-edited speeds: a unit never shrinks to nothing, nor divides by zero.
          Case{{8000, 1000000, 0}, 1}, Case{{8000, 0, 0}, 48000}, Case{{8000, -7, 0}, 48000}}) {
        EXPECT_EQ(keyerUnitSamples(c.s), c.unit) << c.s.sampleRate << " " << c.s.txSpeed;
    }
}

TEST(Keyer, SpeedTooHighForTheRateSendsOneSampleUnits) {
    const KeyerSettings s{8000, 1000000, 1000};
    KeyerState k;
    loadTxText(k, "E<");
    send(k, 1, s, 100000);  // returns
    loadTxText(k, "E<");
    send(k, 1, s, 0);
    EXPECT_EQ(k.unitSamples, 1);
    std::string keys;
    for (int i = 0; i < 12; ++i) keys += nextUnit(k) ? '1' : ' ';
    EXPECT_EQ(keys, "1   1   1   ");
}

TEST(Keyer, OtherStatesLeaveTheBlockUnwritten) {
    for (int32_t state : {0, -1, -100, 7, 11}) {
        KeyerState k;
        loadTxText(k, "E<");
        std::vector<uint8_t> out(100, 7);
        fillTransmit(k, state, {8000, 1000, 1000}, out.data(), 100);
        EXPECT_EQ(out, std::vector<uint8_t>(100, 7)) << state;
    }
}

TEST(Keyer, LoadingATextCutsItAndStartsAtItsBeginning) {
    KeyerState k;
    loadTxText(k, std::string(120, 'A'));
    EXPECT_EQ(std::string(k.txText), std::string(89, 'A'));
    send(k, 1, {8000, 1000, 1000}, 5000);
    EXPECT_GT(k.txTextPos + k.elementPos + k.unitCount, 0);
    loadTxText(k, "TEST<");
    EXPECT_EQ(std::string(k.txText), "TEST<");
    // One byte for each character typed: beyond ASCII it keys as a blank,
    // and the limit counts characters, so none is cut in half.
    struct Case {
        std::string text;
        std::string loaded;
    };
    const std::string o = "\u00d8";
    for (const Case& c :
         {Case{o + "E<", " E<"}, Case{"\u00dfS\u20ac<", " S <"},
          Case{std::string(88, 'A') + o + "B", std::string(88, 'A') + " "}, Case{"K\xC3", "K "}}) {
        loadTxText(k, c.text);
        EXPECT_EQ(std::string(k.txText), c.loaded) << c.text;
    }
    EXPECT_EQ(k.txTextPos, 0);
    EXPECT_EQ(k.elementPos, 0);
    EXPECT_EQ(k.unitCount, 0);
}
