/*
 * Holds the arithmetic behind the decode band dialog. It limits the centre frequency and width to
 * the 0..5000 Hz spectrum and formats their labels. It also steps the scroll bars and turns mouse
 * frequencies into a band. Both selection functions end in apply, which sets width and centre from
 * the selection's edges.
 */
#include "analysis/decode_band.h"

#include <algorithm>
#include <cstdio>

namespace {

std::string format(const char* f, long a, long b = 0, long c = 0) {
    char text[64];
    std::snprintf(text, sizeof text, f, a, b, c);
    return text;
}

bool apply(const BandSelection& s, int32_t& frequency, int32_t& width) {
    const int32_t newWidth = s.high - s.low;
    // The centre rounds down: edges 1000 and 1050 give width 50 and centre 1025.
    const int32_t newFrequency = (s.low + s.high) / 2;
    const bool changed = newWidth != width || newFrequency != frequency;
    width = newWidth;
    frequency = newFrequency;
    return changed;
}

int limitRow(int y) { return std::max(std::min(y, 124), 17); }

}  // namespace

BandControls updateBand(int32_t& frequency, int32_t& width) {
    BandControls c;
    const int32_t half = width / 2;
    // The frequency is limited with the old width first, then the width with the new frequency.
    // Width 400 at 100 Hz moves the centre to 200, where widthMax is 400.
    if (frequency < half) frequency = half;
    if (frequency > 5000 - half) frequency = 5000 - half;
    c.frequencyMin = half;
    c.frequencyMax = 5000 - half;
    c.frequencyRange = format("Range: %04ld-%04ld", half, 5000 - half);
    c.widthMax = std::min(2 * (5000 - frequency), 2 * frequency);
    if (width < 50) width = 50;
    // The upper limit is applied last, so it wins when widthMax is under 50.
    if (width > c.widthMax) width = c.widthMax;
    c.widthRange = format("Range: %04ld-%04ld", 50, c.widthMax);
    c.frequency = format("%04ld Hz", frequency);
    c.width = format("%04ld Hz (%04ld-%04ld Hz)", width, frequency - width / 2, frequency + width / 2);
    return c;
}

int32_t scrolledValue(int32_t value, ScrollRequest request, int32_t thumb, int32_t min, int32_t max) {
    switch (request) {
        case ScrollRequest::LineLeft:
            if (value > 50) value -= 50;
            break;
        case ScrollRequest::LineRight:
            if (value < max) value += 50;
            break;
        case ScrollRequest::PageLeft:
            value = value > 250 ? value - 250 : 1;
            break;
        case ScrollRequest::PageRight:
            value = value < max ? value + 250 : max;
            break;
        case ScrollRequest::ThumbPosition:
        case ScrollRequest::ThumbTrack:
            value = thumb;
            break;
        case ScrollRequest::LeftEnd:
        case ScrollRequest::RightEnd:
            value = 1;
            break;
        case ScrollRequest::EndScroll:
            break;
    }
    // Keeps clamp's bounds in order even when max is below min. Value 120 with PageLeft becomes 1,
    // then rises to min.
    return std::clamp(value, min, std::max(min, max));
}

bool startSelection(BandSelection& s, int32_t f, int32_t& frequency, int32_t& width) {
    s.anchor = s.low = s.high = f;
    // A click makes a 50 Hz band that reaches towards the spectrum's middle.
    if (f < 2500) {
        s.high = f + 50;
    } else {
        s.low = f - 50;
    }
    return apply(s, frequency, width);
}

bool extendSelection(BandSelection& s, int32_t f, int32_t& frequency, int32_t& width) {
    s.low = std::min(s.anchor, f);
    s.high = std::max(s.anchor, f);
    // A drag that is too narrow is widened by 50, not to 50: anchor 1000 and f 1020 give
    // 1000-1070.
    if (s.high - s.low < 50) {
        if (s.high < 2500) {
            s.high += 50;
        } else {
            s.low -= 50;
        }
    }
    return apply(s, frequency, width);
}

BandRows bandRows(int32_t frequency, int32_t width) {
    // Rows are held within the spectrogram's rows 17..124 even when an edge lies beyond them; 2500
    // Hz is row 71.
    return {limitRow(rowOfFrequency(frequency - width / 2)), limitRow(rowOfFrequency(frequency + width / 2)),
            limitRow(rowOfFrequency(frequency))};
}
