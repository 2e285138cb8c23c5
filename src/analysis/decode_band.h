#pragma once

#include "view/scroll_request.h"

#include <cstdint>
#include <string>

// The tone band of the Decode settings dialog: rows of the spectrogram,
// limits of the two settings, scroll bars and mouse selection.

inline int32_t frequencyAtRow(int y) { return (5000 * y - 85000) / 108; }
inline int rowOfFrequency(int32_t f) { return static_cast<int>(static_cast<int64_t>(f) * 108 / 5000 + 17); }

// What the controls show after the band was pulled into its limits.
struct BandControls {
    int32_t frequencyMin = 0, frequencyMax = 0;
    int32_t widthMin = 50, widthMax = 0;
    std::string frequencyRange;  // control 1109
    std::string widthRange;      // control 1110
    std::string frequency;       // control 1106
    std::string width;           // control 1107
};

// Limits `frequency` and `width` in place and describes the controls.
BandControls updateBand(int32_t& frequency, int32_t& width);

// A scroll bar's new value, already limited to min..max.
int32_t scrolledValue(int32_t value, ScrollRequest request, int32_t thumb, int32_t min, int32_t max);

// Where the left button went down and the edges of the band it spans.
struct BandSelection {
    int32_t anchor = 0;
    int32_t low = 0;
    int32_t high = 0;
};

// Left button down at frequency f, and moving or releasing it at f. Both
// set the band from the selection; true when either value changed.
bool startSelection(BandSelection& s, int32_t f, int32_t& frequency, int32_t& width);
bool extendSelection(BandSelection& s, int32_t f, int32_t& frequency, int32_t& width);

// Rows of the band's lines on the dialog: low edge, high edge, centre.
struct BandRows {
    int low, high, centre;
};
BandRows bandRows(int32_t frequency, int32_t width);
