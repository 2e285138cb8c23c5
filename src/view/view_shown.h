#pragma once

#include "app/app_state.h"

#include <array>
#include <cstdint>

// What the last composition of the wave view showed, so that the 100 ms tick
// composes and repaints only when something in it changed. Whatever changes
// the picture outside these values (a new kind of mark, a redrawn wave
// layer) either composes itself or calls `markChanged`.
struct ThumbnailShown {
    const int8_t* data = nullptr;
    int32_t length = 0;
    int32_t capturePos = 0;  // the Main Buffer's thumbnail grows with the recording
    bool operator==(const ThumbnailShown&) const = default;
};

struct ViewShown {
    bool current = false;  // false: compose at the next tick whatever the values say
    int32_t activeIndex = -1;
    const int8_t* data = nullptr;
    int32_t length = 0, viewStart = 0, zoom = 0, blockStart = 0, blockEnd = 0, pickPos = 0;
    int32_t recordState = 0, playState = 0, playShownPos = 0, capturePos = 0, sampleRate = 0;
    std::array<ThumbnailShown, bufferCount> thumbnails{};
    bool operator==(const ViewShown&) const = default;

    void markChanged() { current = false; }
};

// The values the composition shows now.
ViewShown viewShownNow(const AppState& state);
ThumbnailShown thumbnailShownNow(const AppState& state, int index);
