#pragma once

#include "sound/sound_rings.h"

#include <algorithm>

// How many device frames the sound server hands over per callback. Each
// callback wakes the server, its client thread and the stream's own thread,
// so the periods are as long as what they feed allows: no stream here needs
// low latency, but the capture worker needs the cursor to stop inside every
// block, and the transmitter is unkeyed after the stream is cut.

// Device frames one pass of a callback's scratch space holds.
inline constexpr unsigned maxDeviceChunk = 4096;

// Capture: a quarter of a capture block, so that the cursor stops several
// times in each block the worker takes its due block in, and at most 50 ms,
// which is all the view and the live ping search wait longer than with
// short periods. `ratio` is device frames per program sample.
constexpr unsigned capturePeriodFrames(unsigned programRate, unsigned ratio) {
    const unsigned samples = std::min(static_cast<unsigned>(CaptureRing::blockSize) / 4, programRate / 20);
    return std::clamp(samples * ratio, 1u, maxDeviceChunk);
}

// Output: 50 ms a period, four of them queued at the server. A stop cuts the
// stream at the next callback, so what runs on is at most one period.
inline constexpr unsigned outputPeriods = 4;

constexpr unsigned outputPeriodFrames(unsigned deviceRate) {
    return std::clamp(deviceRate / 20, 1u, maxDeviceChunk);
}
