/*
 * Tests scaleVolume, which scales 8-bit samples in place by a percentage, truncates toward zero
 * and clamps to the int8_t range.
 */
#include "dialogs/volume_scaling.h"

#include <gtest/gtest.h>
#include <vector>

// All 256 values go through 100% unchanged.
TEST(ScaleVolume, HundredPercentKeepsEverySample) {
    std::vector<int8_t> all;
    for (int v = -128; v <= 127; ++v) all.push_back(static_cast<int8_t>(v));
    std::vector<int8_t> scaled = all;
    scaleVolume(scaled, 100);
    EXPECT_EQ(scaled, all);
}

TEST(ScaleVolume, TruncatesTowardZeroAndSaturatesBeyondEightBits) {
    struct Case {
        int32_t percent;
        int8_t in, out;
    };
    // Worked cases: 50% of -7 is -3.5, which becomes -3. 150% of 85 is 127.5, which becomes 127.
    // 150% of -86 is -129, clamped to -128. 400% of 32 is 128, clamped to 127.
    for (const Case& c : std::initializer_list<Case>{
             {50, -7, -3},     {50, 100, 50},     {50, 7, 3},      {50, -128, -64},  {10, 9, 0},
             {10, -9, 0},      {10, 10, 1},       {10, -128, -12}, {150, 84, 126},   {150, 85, 127},
             {150, -86, -128}, {400, 31, 124},    {400, 32, 127},  {400, -32, -128}, {400, -33, -128},
             {400, 127, 127},  {400, -128, -128}, {400, 0, 0},     {70, 10, 7},      {70, -127, -88},
         }) {
        std::vector<int8_t> s{c.in};
        scaleVolume(s, c.percent);
        EXPECT_EQ(s[0], c.out) << c.percent << "% of " << int{c.in};
    }
}
