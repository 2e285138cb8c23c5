#pragma once

#include <cstdint>
#include <vector>

// Where a window opens whose place and size the settings file keeps, on the
// screens there are now: a file from another desktop, another scaling or a
// hand edit may hold anything.

struct ScreenRect {
    int32_t x = 0, y = 0, width = 0, height = 0;
    bool operator==(const ScreenRect&) const = default;
};

// `kept` where its middle lies on a screen and it fits on that screen, moved
// onto the screen where it hangs over an edge; `otherwise` when it has no
// size, its middle lies on no screen (it showed a pixel or two) or it is
// larger than the screen.
ScreenRect keptPlace(const ScreenRect& kept, const std::vector<ScreenRect>& screens, const ScreenRect& otherwise);

// A window of `width` x `height` right of `frame`, `gap` apart, their tops
// level, moved into `room` as far as it goes.
ScreenRect besidePlace(const ScreenRect& frame, int32_t width, int32_t height, int32_t gap, const ScreenRect& room);
