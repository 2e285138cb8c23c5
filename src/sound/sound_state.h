#pragma once

#include <cstdint>
#include <vector>

// What the sound engine keeps besides the shared run-state words.
struct SoundState {
    // Capture rates, out of 8000, 11025, 22050 and 44100, that worked at
    // start-up: alone, and while playback runs.
    std::vector<int32_t> halfDuplexRates;
    std::vector<int32_t> fullDuplexRates;
    bool fullDuplexCapable = false;

    // The playback generator. The window thread writes it only while the
    // playback worker is idle.
    int32_t playReadPos = 0;  // index in the active buffer of the next source sample
    int32_t repeatCount = 0;  // outputs already made of that sample
    uint32_t tonePhase = 0;   // tone-mixed outputs so far; never reset
};
