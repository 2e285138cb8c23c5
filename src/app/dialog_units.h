#pragma once

#include <QFont>
#include <QRect>
#include <QStringList>
#include <cmath>

// Dialog units to client pixels: 1.5 across, 1.625 down, as every window of
// the program is laid out.
inline QRect dialogUnitsToPixels(int x, int y, int w, int h) {
    auto across = [](int v) { return static_cast<int>(std::lround(v * 1.5)); };
    auto down = [](int v) { return static_cast<int>(std::lround(v * 1.625)); };
    return {across(x), down(y), across(w), down(h)};
}

// The font every window's controls are measured for ("MS Sans Serif" 8).
inline QFont dialogFont() {
    QFont font(QStringList{QStringLiteral("Liberation Sans"), QStringLiteral("DejaVu Sans"),
                           QStringLiteral("Sans Serif")});
    font.setPixelSize(11);
    return font;
}
