#pragma once

#include "app/local_time.h"
#include "view/view_style.h"

#include <QImage>

// The colour of the time, and of its short note, while the clock may be wrong.
inline constexpr QRgb clockWarningColor = 0xFFFF5030;

// Over the clock panel: the seconds left in the period and whether it is a
// transmit period (with a bar along the foot showing how much has passed),
// a big red "TX" over the date while the transmitter is keyed. With `utc`
// the panel reads "UTC" after the weekday.
struct ClockPeriodShown {
    bool period = false;  // the period line and bar are drawn
    int secondsLeft = 0;
    int length = 0;
    bool transmitPeriod = false;
    bool keyed = false;
    bool operator==(const ClockPeriodShown&) const = default;
};
inline constexpr QRgb keyedColor = 0xFFE01010;

// The clock panel: the date in the locale's short form and the weekday at the
// right, the time in large figures at the left. With `clockWarning` the time
// turns to the warning colour and a short note says the clock is not synced.
void drawClockPanel(QImage& clockLayer, const LocalTime& now, const ViewBrushes& brushes, const ViewFonts& fonts,
                    bool clockWarning = false, bool utc = false);

// The period line, the bar and the "TX" drawn over the clock panel: on
// `overlay` (the panel's size, transparent elsewhere).
void drawClockPeriod(QImage& overlay, const ClockPeriodShown& period, const ViewBrushes& brushes,
                     const ViewFonts& fonts);
