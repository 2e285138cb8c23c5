/*
 * Checks the Morse decoder's stages: dot timing from rate and speed, cutting a tone envelope into
 * dots, dashes and gaps, and translating those into text. It also decodes whole keyed buffers and
 * shows the result in brackets.
 */
#include "analysis/morse_decoder.h"
#include "support/test_signals.h"

#include <gtest/gtest.h>

TEST(DotLengths, SinglePrecisionSixthKeepsTheDotJustBelowTheWholeNumber) {
    // D should be 48 from rate 8000 and speed 1000 but lands just under it, so 2D, D/2 and 10D
    // truncate to 95, 23 and 479.
    const DotLengths l = dotLengths(8000, 1000);
    EXPECT_LT(l.D, 48.0);
    EXPECT_GT(l.D, 47.99);
    EXPECT_EQ(l.T2, 95);
    EXPECT_EQ(l.T05, 23);
    EXPECT_EQ(l.T10, 479);
    const DotLengths d = dotLengths(22050, 2000);
    EXPECT_EQ(d.T2, 132);
    EXPECT_EQ(d.T05, 33);
}

TEST(Translate, TableAndOddCases) {
    struct Case {
        const char* elements;
        const char* text;
    };
    // Elements are . and -, each ! closes a letter and a second ! makes a word space; ~ marks an
    // open or unknown letter.
    for (const Case& c : std::initializer_list<Case>{
             {"-.-.!--.-!", "CQ"},
             {"-...-!-.-.-!", "-="},
             {"..--..!-..-.!.-.-.-!.-.-.!--..--!", "?/.+,"},
             {"-----!.----!", "01"},
             {"-.-.!--.-", "C~"},     // cut off by the end of the range
             {"........!.-!", "~A"},  // unknown group skipped to its "!"
             {".!!.!", "E E"},        // a word space
             {"!", " "},
             {"", ""},
         }) {
        EXPECT_EQ(translateElements(c.elements), c.text) << c.elements;
    }
}

TEST(Translate, NeverMoreThan49Characters) {
    std::string elements;
    for (int i = 0; i < 200; ++i) elements += ".!";
    // 200 letters are cut to 49.
    EXPECT_EQ(translateElements(elements), std::string(49, 'E'));
}

TEST(CutIntoRuns, RunsAgainstTheDotLength) {
    // With T2 = 20, a 25-sample gap closes a letter and a 45-sample gap, over 40, adds a word
    // space.
    const DotLengths l{10, 20, 5, 100};
    ToneEnvelope e;
    auto add = [&](int n, uint32_t v) { e.insert(e.end(), static_cast<size_t>(n), v); };
    add(10, 0);
    add(15, 90000);  // dot
    add(10, 0);
    add(30, 90000);  // dash
    add(25, 0);      // letter gap (over T2)
    add(15, 90000);
    add(45, 0);  // word gap (over 2 x T2)
    add(15, 90000);
    add(10, 0);  // still open at the end: not written
    e.push_back(0);
    EXPECT_EQ(cutIntoRuns(e, static_cast<int64_t>(e.size() - 1), l), ".-!.!!.");
}

TEST(CutIntoRuns, StopsAt4999Elements) {
    const DotLengths l{1, 2, 0, 10};
    ToneEnvelope e;
    for (int i = 0; i < 8000; ++i) {
        e.push_back(90000);
        e.push_back(0);
    }
    // 8000 tone runs would give 8000 elements; the output stops at 4999.
    EXPECT_EQ(cutIntoRuns(e, static_cast<int64_t>(e.size()), l).size(), 4999u);
}

namespace {

std::string decodeWhole(const KeyedTone& k, const std::string& text, int32_t tail) {
    SampleBuffer b;
    fillBuffer(b, keyedSamples(k, text, 300, tail));
    b.blockStart = 0;
    // The block covers the whole buffer, so the decoder takes every sample; the band width is 500
    // Hz.
    b.blockEnd = b.length;
    const DecodeResult r = decodeBuffer(b, {k.sampleRate, k.speed, k.frequency, 500}, nullptr);
    EXPECT_EQ(r.status, DecodeStatus::Done);
    return bracketed(r.text);
}

}  // namespace

TEST(Decode, KeyedCallAndSilenceEndsInAnUnclosedLetter) {
    const KeyedTone k{8000, 1000, 1000, 100, 0};
    EXPECT_EQ(decodeWhole(k, "CQ", 2000), "[C~]");
}

TEST(Decode, WordsAtSeveralRatesAndSpeeds) {
    struct Case {
        KeyedTone tone;
        const char* sent;
        const char* decoded;
    };
    for (const Case& c : std::initializer_list<Case>{
             {{8000, 1000, 1000, 100, 0}, "CQ DE QZ3RTW K", "CQ DE QZ3RTW ~"},
             {{22050, 2000, 2000, 60, 0}, "TEST 599", "TEST 59~"},
             {{44100, 3000, 1500, 120, 0}, "R R 73", "R R 7~"},
         }) {
        // Each sent text loses its last letter to ~, since the trailing silence does not close it.
        EXPECT_EQ(decodeWhole(c.tone, c.sent, 1500), std::string("[") + c.decoded + "]") << c.sent;
    }
}

TEST(Decode, NoisySignalStillGivesTheCall) {
    // Noise in a long silence is scaled up with its segment, so only the
    // keyed part is certain.
    const std::string text = decodeWhole({22050, 2000, 2000, 80, 4}, "QZ7XK 26", 100);
    EXPECT_EQ(text.substr(0, 8), "[QZ7XK 2") << text;
}

TEST(Decode, EmptyRangeGivesEmptyBrackets) {
    SampleBuffer b;
    fillBuffer(b, keyedSamples({}, "E", 10, 10));
    // With neither block nor zoom the range is empty and only the brackets remain.
    const DecodeResult r = decodeBuffer(b, {}, nullptr);  // no block, no zoom
    EXPECT_EQ(bracketed(r.text), "[]");
}
