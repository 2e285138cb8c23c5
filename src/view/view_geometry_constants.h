#pragma once

// Where the wave view sits on the main window, in pixels.
inline constexpr int viewLeft = 170;
inline constexpr int viewTop = 40;
inline constexpr int viewWidth = 445;
inline constexpr int viewHeight = 173;
inline constexpr int viewMiddleRow = 86;

// The thumbnail strip: window rows 20..35 across the whole client width.
inline constexpr int stripTop = 20;
inline constexpr int stripWidth = 632;
inline constexpr int stripHeight = 16;
inline constexpr int thumbnailHeight = 15;

// The clock panel: drawn 451 x 60, shown 451 x 58 at (175, 249).
inline constexpr int clockLeft = 175;
inline constexpr int clockTop = 249;
inline constexpr int clockWidth = 451;
inline constexpr int clockLayerHeight = 60;
inline constexpr int clockShownHeight = 58;
