#pragma once

// What a scroll bar or slider asks for, numbered as the scroll messages are.
// Horizontal bars say left/right, vertical ones up/down: the codes are shared.
enum class ScrollRequest : int {
    LineLeft = 0,
    LineRight = 1,
    PageLeft = 2,
    PageRight = 3,
    ThumbPosition = 4,
    ThumbTrack = 5,
    LeftEnd = 6,
    RightEnd = 7,
    EndScroll = 8,
};

inline constexpr ScrollRequest LineUp = ScrollRequest::LineLeft;
inline constexpr ScrollRequest LineDown = ScrollRequest::LineRight;
inline constexpr ScrollRequest PageUp = ScrollRequest::PageLeft;
inline constexpr ScrollRequest PageDown = ScrollRequest::PageRight;
inline constexpr ScrollRequest ToTop = ScrollRequest::LeftEnd;
inline constexpr ScrollRequest ToBottom = ScrollRequest::RightEnd;
