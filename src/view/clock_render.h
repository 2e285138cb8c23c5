#pragma once

#include "app/local_time.h"
#include "view/view_style.h"

#include <QImage>

// The colour of the time, and of its short note, while the clock may be wrong.
inline constexpr QRgb clockWarningColor = 0xFFFF5030;

// Beside the time: the seconds left in the period and whether it is a
// transmit period (with a bar along the foot showing how much has passed),
// a big red "TX" over the date while the transmitter is keyed, and "UTC"
// after the weekday when the clock shows UTC.
struct ClockPeriodShown {
    bool period = false;  // the period line and bar are drawn
    int secondsLeft = 0;
    int length = 0;
    bool transmitPeriod = false;
    bool keyed = false;
    bool utc = false;
    bool operator==(const ClockPeriodShown&) const = default;
};
inline constexpr QRgb keyedColor = 0xFFE01010;

// The clock panel: the date in the locale's short form and the weekday at the
// right, the time in large figures at the left. With `clockWarning` the time
// turns to the warning colour and a short note says the clock is not synced.
void drawClockPanel(QImage& clockLayer, const LocalTime& now, const ViewBrushes& brushes, const ViewFonts& fonts,
                    bool clockWarning = false, const ClockPeriodShown& period = {});
