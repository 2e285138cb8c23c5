#pragma once

#include <array>
#include <cstdint>
#include <span>
#include <string>

// The input level of the capture, as the meter beside the wave view shows
// it: 8-bit samples, 0 dBFS at the 8-bit limit (128 steps from silence).
// Plain C++; the window thread feeds it what each tick recorded.

inline constexpr double meterFloorDbfs = -48.0;  // the meter's bottom: 1 step is -42 dBFS
// Noise that spreads over fewer steps than this is too coarse to decode.
inline constexpr int fewestNoiseSteps = 4;

struct LevelReading {
    double peakDbfs = meterFloorDbfs;     // loudest sample of the last stretch
    double averageDbfs = meterFloorDbfs;  // its RMS
    bool clipped = false;                 // a sample at -128 or +127
};

// Peak and RMS of stretches of samples taken together; silence reads
// meterFloorDbfs.
class LevelSum {
public:
    void add(std::span<const int8_t> samples);
    LevelReading reading() const;
    size_t samples() const { return count_; }

private:
    int peak_ = 0;
    double squares_ = 0;
    size_t count_ = 0;
    bool clipped_ = false;
};
LevelReading measureLevel(std::span<const int8_t> samples);

// The 8-bit steps the middle 90 % of the samples spread over (5th to 95th
// percentile, both counted).
int noiseSteps(const std::array<int32_t, 256>& histogram);

enum class LevelHint { None, TooLow, Clipping };

// What a second of recording says about the level: the steps its middle
// spreads over, and whether any sample clipped.
class LevelWatch {
public:
    // `samplesPerSecond`: how much makes a judgement.
    explicit LevelWatch(int32_t samplesPerSecond = 8000) : perJudgement_(samplesPerSecond) {}
    void add(std::span<const int8_t> samples);
    // Forgets everything: a new recording starts.
    void restart();
    LevelHint hint() const { return hint_; }
    int steps() const { return steps_; }  // of the last judged second; 0 before one

private:
    int32_t perJudgement_;
    std::array<int32_t, 256> histogram_{};
    int32_t counted_ = 0;
    bool clipped_ = false;
    LevelHint hint_ = LevelHint::None;
    int steps_ = 0;
};

// The sentence the window shows for a hint; empty for none.
std::string levelHintText(LevelHint hint, int steps);
