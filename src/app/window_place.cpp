/*
 * Checks a saved window rectangle against the current screens, and places a second window next to
 * a frame, clamping both into a target area.
 */
#include "app/window_place.h"

#include <algorithm>

namespace {

// Sums in 64 bits: a kept place may lie anywhere in 32 bits.
int64_t moveInto(int64_t at, int64_t size, int64_t from, int64_t room) {
    // `max` is applied last, so a window larger than the area keeps its left or top edge visible.
    // For example, at 1900, size 400, area 0..1920 gives min(1900, 1520) = 1520.
    return std::max(std::min(at, from + room - size), from);
}

bool contains(const ScreenRect& r, int64_t x, int64_t y) {
    // The right and bottom edges are excluded, so on screens that touch, a point on the shared
    // edge belongs to just one of them.
    return x >= r.x && x < int64_t{r.x} + r.width && y >= r.y && y < int64_t{r.y} + r.height;
}

}  // namespace

ScreenRect keptPlace(const ScreenRect& kept, const std::vector<ScreenRect>& screens, const ScreenRect& otherwise) {
    if (kept.width <= 0 || kept.height <= 0) return otherwise;
    const int64_t middleX = kept.x + int64_t{kept.width} / 2;
    const int64_t middleY = kept.y + int64_t{kept.height} / 2;
    // Takes the first screen in the list that contains the middle.
    const auto screen = std::find_if(screens.begin(), screens.end(),
                                     [&](const ScreenRect& s) { return contains(s, middleX, middleY); });
    if (screen == screens.end() || kept.width > screen->width || kept.height > screen->height) return otherwise;
    ScreenRect placed = kept;
    placed.x = static_cast<int32_t>(moveInto(kept.x, kept.width, screen->x, screen->width));
    placed.y = static_cast<int32_t>(moveInto(kept.y, kept.height, screen->y, screen->height));
    return placed;
}

ScreenRect besidePlace(const ScreenRect& frame, int32_t width, int32_t height, int32_t gap, const ScreenRect& room) {
    ScreenRect placed{0, frame.y, width, height};
    // The right edge plus the gap is summed in 64 bits and clamped back into 32 bits.
    placed.x = static_cast<int32_t>(std::clamp<int64_t>(int64_t{frame.x} + frame.width + gap, INT32_MIN, INT32_MAX));
    // If there is no usable area, the window stays beside the frame, unmoved.
    if (room.width <= 0 || room.height <= 0) return placed;
    placed.x = static_cast<int32_t>(moveInto(placed.x, width, room.x, room.width));
    placed.y = static_cast<int32_t>(moveInto(placed.y, height, room.y, room.height));
    return placed;
}
