#pragma once

// Where the wave view sits on the main window, in pixels.
inline constexpr int viewLeft = 170;
inline constexpr int viewTop = 40;
inline constexpr int viewWidth = 445;
inline constexpr int viewHeight = 173;
inline constexpr int viewMiddleRow = 86;
