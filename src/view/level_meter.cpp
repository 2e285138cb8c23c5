/*
 * Turns 8-bit capture samples into meter readings and level hints. LevelSum adds up the peak, the
 * sum of squares, the count and a clip flag over any number of add calls, and reading converts
 * them to dBFS only when it is asked. LevelWatch instead fills a 256-bin histogram, and each time
 * perJudgement_ samples have arrived it judges that stretch through noiseSteps, sets its hint and
 * starts a fresh stretch. levelHintText turns the hint into the window's sentence.
 */
#include "view/level_meter.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

namespace {

double dbfs(double amplitude) {
    // Zero or less would make log10 fail, so it reads as the floor. The max holds quieter values
    // at the floor too: amplitude 1 gives about -42.1, but an RMS of 0.3 would give about -52.6
    // and is shown as -48.
    if (amplitude <= 0) return meterFloorDbfs;
    return std::max(meterFloorDbfs, 20.0 * std::log10(amplitude / 128.0));
}

// Both 8-bit extremes count as clipping, even though +127 is one step short of the 128 used as 0
// dBFS.
bool atLimit(int8_t s) { return s == -128 || s == 127; }

}  // namespace

void LevelSum::add(std::span<const int8_t> samples) {
    for (const int8_t s : samples) {
        // The sample is widened to int first, so -128 gives 128 (0 dBFS) instead of overflowing.
        peak_ = std::max(peak_, std::abs(static_cast<int>(s)));
        squares_ += static_cast<double>(s) * s;
        clipped_ = clipped_ || atLimit(s);
    }
    count_ += samples.size();
}

LevelReading LevelSum::reading() const {
    LevelReading r;
    // With no samples the reading stays at the floor and unclipped, so the division below never
    // sees a zero count.
    if (count_ == 0) return r;
    r.peakDbfs = dbfs(peak_);
    r.averageDbfs = dbfs(std::sqrt(squares_ / static_cast<double>(count_)));
    r.clipped = clipped_;
    return r;
}

LevelReading measureLevel(std::span<const int8_t> samples) {
    LevelSum sum;
    sum.add(samples);
    return sum.reading();
}

int noiseSteps(const std::array<int32_t, 256>& histogram) {
    int64_t total = 0;
    for (const int32_t n : histogram) total += n;
    if (total == 0) return 0;
    // The cut-offs are integer percentages. With 100 samples, first is the value where the running
    // count passes 5 and last is where it passes 95. Since low is always below total, first is
    // always found.
    const int64_t low = total * 5 / 100, high = total * 95 / 100;
    int64_t seen = 0;
    int first = -1, last = 255;
    for (int v = 0; v < 256; ++v) {
        seen += histogram[static_cast<size_t>(v)];
        if (first < 0 && seen > low) first = v;
        if (seen > high) {
            last = v;
            break;
        }
    }
    // Both ends are counted, so samples that all sit on one value give 1.
    return last - first + 1;
}

void LevelWatch::add(std::span<const int8_t> samples) {
    for (const int8_t s : samples) {
        ++histogram_[static_cast<size_t>(s + 128)];
        clipped_ = clipped_ || atLimit(s);
        // A judgement is made only once perJudgement_ samples have been counted; between
        // judgements hint_ keeps the last one.
        if (++counted_ < perJudgement_) continue;
        steps_ = noiseSteps(histogram_);
        // Clipping takes precedence over a low level.
        hint_ = clipped_ ? LevelHint::Clipping : steps_ < fewestNoiseSteps ? LevelHint::TooLow : LevelHint::None;
        // The histogram and the clip flag start over, so each judgement sees only its own stretch.
        histogram_.fill(0);
        counted_ = 0;
        clipped_ = false;
    }
}

void LevelWatch::restart() {
    histogram_.fill(0);
    counted_ = 0;
    clipped_ = false;
    hint_ = LevelHint::None;
    steps_ = 0;
}

std::string levelHintText(LevelHint hint, int steps) {
    switch (hint) {
        case LevelHint::TooLow:
            return "Input too low: the noise spreads over " + std::to_string(steps) + (steps == 1 ? " step" : " steps") +
                   " of the 8 bits. Turn RecVol or the receiver's audio up.";
        case LevelHint::Clipping:
            return "Input clips at the 8-bit limits. Turn RecVol or the receiver's audio down.";
        case LevelHint::None:
            break;
    }
    return {};
}
