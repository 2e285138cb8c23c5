/*
 * Checks loaded settings against the ranges the Options dialog enforces, resets offending fields
 * to their defaults, and builds a readable report of what changed. The sample rate is corrected
 * first, because the check on whether the Period fits uses that rate.
 */
#include "app/settings_ranges.h"
#include "buffers/buffer_store.h"

#include <algorithm>

SettingRange periodRangeAt(int32_t sampleRate) {
    // Only the upper bound can shrink, to whatever the buffer allows at this rate. The lower bound
    // stays at periodRange.low.
    return {periodRange.low, std::min(periodRange.high, longestPeriodFor(sampleRate))};
}

namespace {

std::string listed(std::span<const int32_t> rates) {
    std::string text;
    // For example, {22050, 44100} gives "22050, 44100".
    for (int32_t r : rates) text += (text.empty() ? "" : ", ") + std::to_string(r);
    return text;
}

}  // namespace

std::string defaultsForValuesOutOfRange(Settings& s, std::span<const int32_t> offeredRates) {
    Settings defaults;
    // Only numeric defaults are read from this copy, so the empty working directory does not
    // matter.
    setDefaultSettingValues(defaults, {});
    std::string message;
    const auto add = [&message](const std::string& sentence) {
        message += (message.empty() ? "" : "\n") + sentence;
    };
    const auto offered = [offeredRates](int32_t rate) {
        return std::find(offeredRates.begin(), offeredRates.end(), rate) != offeredRates.end();
    };
    // Nothing offered at all (no rate probed) leaves nothing to judge by.
    if (!offeredRates.empty() && !offered(s.SampleRate)) {
        // If the default rate is offered, it is used; otherwise the first offered rate is used.
        // The message says "the default" only in the first case.
        const int32_t rate = offered(defaults.SampleRate) ? defaults.SampleRate.get() : offeredRates.front();
        add("Sample rate " + std::to_string(s.SampleRate) + " is not one of the rates offered (" +
            listed(offeredRates) + "), using " + (rate == defaults.SampleRate ? "the default " : "") +
            std::to_string(rate) + ".");
        s.SampleRate = rate;
    }
    // Only the buffer's limit counts here: a longer Period than the dialog
    // offers has always loaded, and it works.
    if (int64_t{s.Period} * s.SampleRate > maxBufferLength) {
        add("Period " + std::to_string(s.Period) + " does not fit the Main Buffer at " +
            std::to_string(s.SampleRate) + " Hz (" + std::to_string(longestPeriodFor(s.SampleRate)) +
            " at most), using the default " + std::to_string(defaults.Period) + ".");
        // The default Period replaces the value without checking whether it fits the buffer at the
        // corrected rate.
        s.Period = defaults.Period.get();
    }
    if (!txDelayRange.holds(s.TXDelay)) {
        add("TX delay " + std::to_string(s.TXDelay) + " is not between " + std::to_string(txDelayRange.low) +
            " and " + std::to_string(txDelayRange.high) + ", using the default " +
            std::to_string(defaults.TXDelay) + ".");
        s.TXDelay = defaults.TXDelay.get();
    }
    return message;
}
