#pragma once

#include "app/settings.h"

#include <QFont>
#include <QRgb>

// The solid colours of the view and the clock, from the colour settings
// (red in the lowest byte).
struct ViewBrushes {
    QRgb background = 0;  // WaveBk: the view and the thumbnails
    QRgb middleLine = 0;  // WaveLine: the middle line and the freshness bar
    QRgb signal = 0;      // WaveSignal: the waveform dots
    QRgb pick = 0;        // WavePick
    QRgb playPos = 0;     // WavePlayPos
    QRgb record = 0;      // WaveRecord: record marker and the "Rec" text
    QRgb clockBk = 0;
    QRgb clockDate = 0;
    QRgb clockTime = 0;
};

QRgb colorFromSetting(int32_t value);
ViewBrushes createViewBrushes(const Settings& s);

// The fonts of the view, the clock and the panel labels.
struct ViewFonts {
    QFont clockSmall;  // date and weekday
    QFont clockLarge;  // time
    QFont label;       // panel values and the call edits
    QFont overlay;     // the "Rec" text
};

ViewFonts createViewFonts();
