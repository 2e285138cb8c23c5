#pragma once

#include <cstdint>
#include <string>
#include <vector>

// One line of the mixer device: one side of a simple element that has a
// volume there. Line numbers count from 1 in list order; 0 is none.
struct MixerLine {
    bool capture = false;  // else playback
    std::string element;
    int index = 0;
    std::string text;  // "[Playback] Master", "[Capture] Capture"
    bool hasMute = false;
};

// Mixer state of the running program (not stored in the settings file).
struct MixerState {
    std::vector<MixerLine> lines;
    int32_t device = 0;            // the mixer device the lines belong to
    int32_t muted = 0;             // the MixerMute line's wanted state
    int32_t rememberedLineIn = 0;  // raw 0..65535 levels found at start
    int32_t rememberedWaveOut = 0;
};
