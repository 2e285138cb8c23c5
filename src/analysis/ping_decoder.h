#pragma once

// Reads the Morse of one ping, for the Pings list: at the ping's own tone
// and at the keying speed measured in the ping, with each slot of the dot
// grid weighed against the ping's own noise and its envelope (a fast rise,
// a decay, fading holes), and the letters chosen together by a search over
// Morse timing and the table of letters. Nothing depends on the input level.
// Letters it is unsure of are "~", as the Decode command gives them.

#include <cstdint>
#include <span>
#include <string>

struct PingCopy {
    std::string text;
    int32_t speed = 0;         // letters per minute the keying was read at
    bool speedMeasured = false;  // else `startSpeed`, the ping too weak to tell
};

// Samples [from, to) of `samples` at `sampleRate`, holding the ping and a
// little before and after it, the ping's tone at `toneHz`; the speed is
// looked for first near `startSpeed` (Decode Speed).
PingCopy decodePing(std::span<const int8_t> samples, int64_t from, int64_t to, int32_t sampleRate, double toneHz,
                    int32_t startSpeed);

// Letters at most in a ping's text.
inline constexpr size_t longestPingText = 200;
