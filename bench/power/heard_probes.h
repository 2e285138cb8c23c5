#pragma once

#include "sink_monitor.h"

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

// Clicks that should bring sound, timed against what the sink's monitor
// heard: from the click to the moment the first sound of what the click
// sent passed the sink. A click whose sound was not heard before its stop
// has no latency; it fails the run, it never counts as fast.
struct HeardProbe {
    std::string name;               // "Send", "Tune", "Play"
    int channel = 0;                // the output channel it is heard on
    int32_t rate = 0;               // samples a second on that channel
    int32_t leadIn = 0;             // silent samples the program sends first, by design
    SinkMonitor::Clock::time_point click;
    SinkMonitor::Clock::time_point stop;
};

// Milliseconds from the click to its first sound at the sink, less its
// lead-in; nothing when it was not heard between click and stop.
std::optional<double> clickToHeardMs(const SinkMonitor& monitor, const HeardProbe& probe);

// Samples before the first that is not silence (128) in an unsigned 8-bit block.
int32_t silentLeadIn(const std::vector<uint8_t>& samples);
