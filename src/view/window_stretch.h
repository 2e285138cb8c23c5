#pragma once

#include <QPoint>
#include <QRect>

// How the main window's designed controls follow a window larger than
// designed: the wave view grows by `dx` across and `dy` down; what stands
// right of it moves right by `dx`, what stands below it moves down by `dy`;
// scroll bars along its edges grow with it. At (0, 0) nothing moves.
struct WindowStretch {
    int dx = 0;
    int dy = 0;
    bool operator==(const WindowStretch&) const = default;
};

enum class StretchKind { Fixed, Across, Down, Both };

// Where a control designed at `designed` stands.
QRect stretchedRect(const QRect& designed, const WindowStretch& s, StretchKind kind);

// The designed place of a point shown at `shown`: inside the wave view
// scaled back, right of or below it moved back.
QPoint designedPoint(const QPoint& shown, const WindowStretch& s);
