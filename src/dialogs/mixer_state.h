#pragma once

#include "dialogs/mixer.h"

#include <cstdint>
#include <optional>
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

// A level found on a line before the program set it (raw 0..65535).
struct RememberedLevel {
    MixerTarget target;
    int32_t raw = 0;
    bool set = false;  // the program has set the line since: it is put back at the end
};

// Mixer state of the running program (not stored in the settings file).
struct MixerState {
    std::vector<MixerLine> lines;
    int32_t device = 0;  // the mixer device the lines belong to; -1 when it is not there
    int32_t muted = 0;   // the MixerMute line's wanted state
    std::vector<RememberedLevel> remembered;
    std::optional<MixerTarget> muteLineSet;  // the mute line the program set last
};
