#pragma once

#include "app/settings.h"

#include <cstdint>
#include <span>
#include <string>

// Ranges that the Options dialog enforces. A start checks the SampleRate,
// TXDelay and the Period's fit again, since a hand-edited file can hold
// anything.
struct SettingRange {
    int32_t low;
    int32_t high;
    bool holds(int32_t v) const { return v >= low && v <= high; }
};
inline constexpr SettingRange pixelDensityRange{1000, 200000};
inline constexpr SettingRange spaceDelayRange{0, 9999};
inline constexpr SettingRange txDelayRange{0, 5000};
inline constexpr SettingRange periodRange{10, 60000};

// The Period range at `sampleRate`: the Main Buffer of Period x SampleRate
// samples must stay within its limit.
SettingRange periodRangeAt(int32_t sampleRate);

// After a file was read: a SampleRate the Options dialog does not offer (one
// of `offeredRates`), a Period whose Main Buffer would not fit at the
// SampleRate, and a TXDelay outside its range go back to their defaults
// (where the default rate is not offered, the first rate that is); every
// other field stays. Returns the message naming what was changed, or an
// empty text.
std::string defaultsForValuesOutOfRange(Settings& s, std::span<const int32_t> offeredRates);
