/*
 * Times each click against the first sound the sink monitor heard between that click and its stop,
 * and counts the silent samples at the start of a keyed block.
 */
#include "heard_probes.h"

#include <algorithm>

std::optional<double> clickToHeardMs(const SinkMonitor& monitor, const HeardProbe& probe) {
    const std::optional<size_t> frame = monitor.firstSound(probe.channel, probe.click, probe.stop);
    if (!frame) return std::nullopt;
    const std::optional<SinkMonitor::Clock::time_point> heard = monitor.timeOf(*frame);
    if (!heard) return std::nullopt;
    // A lead-in of 441 samples at 44100 Hz takes 10 ms off the measured delay.
    const double leadInMs = 1000.0 * probe.leadIn / probe.rate;
    return std::chrono::duration<double, std::milli>(*heard - probe.click).count() - leadInMs;
}

int32_t silentLeadIn(const std::vector<uint8_t>& samples) {
    const auto first = std::find_if(samples.begin(), samples.end(), [](uint8_t v) { return v != 128; });
    return static_cast<int32_t>(first - samples.begin());
}
