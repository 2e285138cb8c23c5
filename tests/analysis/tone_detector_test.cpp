/*
 * Tests the tone detector, a Goertzel-style recurrence over int8 samples. It checks the detector's
 * set-up from rate, width and frequency, exact agreement with a 32-bit reference on weak signals,
 * no wrap-round on strong ones, silence read past the end, and tonePowers matching tonePower
 * position by position.
 */
#include "analysis/tone_detector.h"

#include <gtest/gtest.h>
#include <cmath>
#include <random>
#include <vector>

namespace {

// A fixed seed gives the same full-range samples on every run, so a failure repeats.
std::vector<int8_t> randomSamples(size_t n, int seed) {
    std::mt19937 random(seed);
    std::uniform_int_distribution<int> v(-128, 127);
    std::vector<int8_t> out(n);
    for (auto& s : out) s = static_cast<int8_t>(v(random));
    return out;
}

std::vector<int8_t> tone(size_t n, int rate, int frequency, int amplitude) {
    std::vector<int8_t> out(n);
    for (size_t i = 0; i < n; ++i) {
        out[i] =
            static_cast<int8_t>(std::lround(amplitude * std::sin(2 * M_PI * frequency * double(i) / rate)));
    }
    return out;
}

// The detector exactly as first written, with 32-bit integers throughout.
int32_t powerIn32Bits(const ToneDetector& d, const std::vector<int8_t>& s, int32_t i) {
    int32_t s1 = 0, s2 = 0;
    for (int32_t j = 0; j < d.N; ++j) {
        const int32_t s0 = static_cast<int32_t>(d.coefficient * s1 - s2 - s[static_cast<size_t>(i + j)]);
        s2 = s1;
        s1 = s0;
    }
    s1 /= d.divisor;
    s2 /= d.divisor;
    return static_cast<int32_t>(s2 * s2 + s1 * s1 - s2 * s1 * d.coefficient);
}

}  // namespace

// At 44100 Hz and width 1500, N is 44100 / 1500 = 29.4 and rounds is 30. EXPECT_EQ on the
// coefficient compares doubles exactly, so it holds only while the detector uses the same constant
// and operations.
TEST(ToneDetector, SetUpFollowsRateWidthAndFrequency) {
    const ToneDetector d = makeToneDetector(44100, 1500, 2000);
    EXPECT_EQ(d.divisor, 5);
    EXPECT_DOUBLE_EQ(d.N, 29.4);
    EXPECT_EQ(d.rounds, 30);
    EXPECT_DOUBLE_EQ(d.k, 29.4 * 2000 / 44100);
    EXPECT_EQ(d.coefficient, 2 * std::cos(6.2831854 * d.k / d.N));
    EXPECT_EQ(makeToneDetector(8000, 500, 1000).rounds, 16);  // a whole N reads exactly N samples
    EXPECT_EQ(makeToneDetector(22050, 500, 1000).divisor, 2);
}

// Amplitude 20 keeps every intermediate within 32 bits, so the 64-bit detector must agree exactly.
// The longest window, 441 samples at width 50, still ends inside the 4000 samples when started at
// 1500.
TEST(ToneDetector, WeakSignalsGiveTheValuesOfThe32BitArithmetic) {
    const auto samples = tone(4000, 22050, 2000, 20);
    for (int width : {50, 500, 1500}) {
        const ToneDetector d = makeToneDetector(22050, width, 2000);
        for (int32_t i : {0, 7, 100, 1500}) {
            EXPECT_EQ(tonePower(d, samples, i), powerIn32Bits(d, samples, i)) << width << " " << i;
        }
    }
}

// Width 10 stretches the window to 4410 samples at full amplitude, enough to push the power past
// 2^31.
TEST(ToneDetector, StrongSignalAt44100DoesNotWrapRound) {
    const auto samples = tone(8000, 44100, 2000, 127);
    const ToneDetector d = makeToneDetector(44100, 10, 2000);
    const int64_t p = tonePower(d, samples, 0);
    EXPECT_GT(p, int64_t{1} << 31);  // 32 bits would have wrapped round
}

// With N = 22050 / 500 = 44.1, the windows from 250, 290 and 299 run past the 300 samples, and the
// 100 zeros of padding cover all of them.
TEST(ToneDetector, ReadingPastTheEndReadsSilence) {
    const auto samples = randomSamples(300, 1);
    const ToneDetector d = makeToneDetector(22050, 500, 1500);
    auto padded = samples;
    padded.resize(samples.size() + 100, 0);
    for (int64_t i : {250, 290, 299}) EXPECT_EQ(tonePower(d, samples, i), tonePower(d, padded, i));
}

TEST(ToneDetector, ManyPositionsAtOnceGiveEveryValueOfOneAtATime) {
    const auto samples = randomSamples(5000, 2);
    for (auto [rate, width, frequency] :
         {std::tuple{8000, 500, 1000}, {22050, 1500, 2000}, {44100, 50, 700}, {11025, 333, 4100}}) {
        const ToneDetector d = makeToneDetector(rate, width, frequency);
        for (auto [first, count] : {std::pair<int64_t, int64_t>{0, 5000}, {13, 101}, {4990, 10}}) {
            std::vector<int64_t> out(static_cast<size_t>(count));
            tonePowers(d, samples, first, count, out.data());
            for (int64_t p = 0; p < count; ++p) {
                ASSERT_EQ(out[static_cast<size_t>(p)], tonePower(d, samples, first + p))
                    << rate << " " << first + p;
            }
        }
    }
}
