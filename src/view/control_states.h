#pragma once

#include "buffers/sample_buffer.h"

#include <array>

// Which buttons and menu items the active buffer enables.
struct ControlStates {
    bool changeVolumeAndSaveAs = false;               // menu 32787 and 32772
    bool play = false;                                // 1012
    bool pick = false;                                // 1014
    bool zoomOff = false;                             // 1031
    bool analyzeAndDecode = false;                    // 1015, 1016 and the menu bar's "&Decode"
    bool zoomIn = false;                              // 1032
    bool blockEdits = false;                          // 1029, 1030, 1019..1028
    std::array<bool, bufferCount> clearSideBuffer{};  // menu 32777..32786 by buffer index 1..10
};

ControlStates controlStatesFor(const BufferStore& store);
