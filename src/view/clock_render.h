#pragma once

#include "app/local_time.h"
#include "view/view_style.h"

#include <QImage>

// The colour of the time, and of its short note, while the clock may be wrong.
inline constexpr QRgb clockWarningColor = 0xFFFF5030;

// The clock panel: the date in the locale's short form and the weekday at the
// right, the time in large figures at the left. With `clockWarning` the time
// turns to the warning colour and a short note says the clock is not synced.
void drawClockPanel(QImage& clockLayer, const LocalTime& now, const ViewBrushes& brushes, const ViewFonts& fonts,
                    bool clockWarning = false);
