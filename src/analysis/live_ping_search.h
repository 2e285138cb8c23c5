#pragma once

#include "analysis/ping_finder.h"

#include <cstdint>
#include <deque>
#include <memory>
#include <optional>
#include <span>
#include <vector>

// The ping finder on a recording as the capture writes it into the Main
// Buffer, looked at from the window thread's timer: each look takes what was
// written since the last one. Off the audio path: the capture worker never
// waits for it, and it reads only samples the capture has finished with.
// The search begins with the first sound: a recording that opens with
// digital silence (a source that has not started yet) would teach the
// finder a noise of nothing, and the noise that follows would count as one
// long ping.

// When a look happens: a steady clock for what passed between looks, and
// the local time of day (seconds after midnight) for what the list shows.
struct LookTime {
    double steady = 0;
    double clock = 0;
};

struct LivePing {
    Ping ping;            // its start and end are places of the loop
    double clockSeconds;  // local time of day its first sample was heard
};

class LivePingSearch {
public:
    // A recording begins writing a loop of `loopLength` samples at `from`.
    void begin(const PingSearch& search, int32_t loopLength, int32_t from, LookTime now);
    // The capture has written the loop up to `to` (its next place to write).
    // A place it cannot have reached since the last look (the recording ended
    // and its place went back to the start) ends the search instead.
    std::vector<LivePing> look(std::span<const int8_t> loop, int32_t to, LookTime now);
    // The recording ended with the loop written up to `to`; pings still open
    // end with it.
    std::vector<LivePing> end(std::span<const int8_t> loop, int32_t to, LookTime now);

    bool running() const { return finder_ != nullptr; }
    const PingSearch& search() const { return search_; }
    int32_t position() const { return at_; }

private:
    std::vector<LivePing> take(std::span<const int8_t> loop, int32_t to, LookTime now);
    // Moves past the silence before the first sound; false while all was silent.
    bool skipLeadingSilence(std::span<const int8_t> loop, int32_t to);
    std::vector<LivePing> timed(std::vector<Ping> pings, LookTime now) const;
    void observe(LookTime now);

    PingSearch search_;
    std::unique_ptr<PingFinder> finder_;
    int32_t loopLength_ = 0;
    int32_t at_ = 0;
    bool heard_ = false;  // a sound came since the recording began
    double lastLook_ = 0;
    // For each recent look, when on the steady clock the stream's first
    // sample would have been heard if the newest sample came in just then:
    // never before it truly was, so the earliest of them is the best guess,
    // and keeping only recent ones follows a sound card whose clock drifts.
    std::deque<double> origins_;
};
