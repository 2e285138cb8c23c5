/*
 * Maps scroll requests on the panel's settings sliders to new setting values, and maps values back
 * to slider positions. sliderValueAfter dispatches each slider to a rule: stepped for plain speeds
 * and levels, toneStepped for the 25 Hz grids, and two mirrored rules for the play-speed and
 * playback-level sliders, whose thumbs run against the value. sliderRange, sliderPosition and
 * sliderPageStep give the bar's setup. sliderPosition mirrors the same two sliders, so a thumb set
 * from a value reads back as that value.
 */
#include "view/panel_sliders.h"

namespace {

int32_t roundDown(int32_t v, int32_t step) { return v / step * step; }
int32_t roundUp(int32_t v, int32_t step) { return (v + step - 1) / step * step; }

// Steps of a slider whose value rises to the right (or downwards).
struct Steps {
    int32_t min, max, line, page;
};

// Speeds, levels: plain steps held at the ends.
int32_t stepped(const Steps& s, int32_t v, ScrollRequest request, int32_t thumbValue) {
    switch (request) {
        case ScrollRequest::LineLeft:
            return v >= s.min + s.line ? v - s.line : s.min;
        case ScrollRequest::LineRight:
            return v <= s.max - s.line ? v + s.line : s.max;
        case ScrollRequest::PageLeft:
            return v >= s.min + s.page ? v - s.page : s.min;
        case ScrollRequest::PageRight:
            return v <= s.max - s.page ? v + s.page : s.max;
        case ScrollRequest::ThumbPosition:
        case ScrollRequest::ThumbTrack:
            // The thumb value is taken as given; the caller has already rounded or mirrored it.
            return thumbValue;
        case ScrollRequest::LeftEnd:
        case ScrollRequest::RightEnd:
            return s.max;  // both ends give the top value
        default:
            return v;
    }
}

// Tones: line steps land on multiples of 25.
int32_t toneStepped(const Steps& s, int32_t v, ScrollRequest request, int thumb) {
    switch (request) {
        case ScrollRequest::LineLeft:
            // The value snaps to the 25 grid after stepping. With playToneSteps, 130 goes left to
            // 105 and rounds up to 125, and goes right to 155 and rounds down to 150.
            return roundUp(v < s.min + s.line ? s.min : v - s.line, s.line);
        case ScrollRequest::LineRight:
            return roundDown(v > s.max - s.line ? s.max : v + s.line, s.line);
        default:
            // Page and end requests step plainly, and the thumb is rounded down to the grid first.
            return stepped(s, v, request, roundDown(thumb, s.line));
    }
}

// Thumb and value run opposite ways over 1..200: left adds, right subtracts, and thumb 196 gives
// 5.
int32_t playSpeedAfter(int32_t v, ScrollRequest request, int thumb) {
    switch (request) {
        case ScrollRequest::LineLeft:
            return v < 200 ? v + 1 : v;
        case ScrollRequest::LineRight:
            return v > 1 ? v - 1 : v;
        case ScrollRequest::PageLeft:
            // Page steps of 10 stop at the ends: 195 goes left to 200, and 7 goes right to 1.
            return v < 191 ? v + 10 : 200;
        case ScrollRequest::PageRight:
            return v > 10 ? v - 10 : 1;
        case ScrollRequest::ThumbPosition:
        case ScrollRequest::ThumbTrack:
            return 201 - thumb;
        case ScrollRequest::LeftEnd:
        case ScrollRequest::RightEnd:
            return 1;
        default:
            return v;
    }
}

// Up is louder: line and page up raise the level.
int32_t playbackLevelAfter(int32_t v, ScrollRequest request, int thumb) {
    constexpr Steps level{0, 10000, 500, 1000};
    switch (request) {
        case ScrollRequest::LineLeft:
            // Line and page requests are swapped so that moving up raises the level, and the thumb
            // is mirrored as 10000 minus its position.
            return stepped(level, v, ScrollRequest::LineRight, 0);
        case ScrollRequest::LineRight:
            return stepped(level, v, ScrollRequest::LineLeft, 0);
        case ScrollRequest::PageLeft:
            return stepped(level, v, ScrollRequest::PageRight, 0);
        case ScrollRequest::PageRight:
            return stepped(level, v, ScrollRequest::PageLeft, 0);
        default:
            return stepped(level, v, request, 10000 - thumb);
    }
}

constexpr Steps speedSteps{50, 20000, 50, 1000};
constexpr Steps levelSteps{0, 10000, 500, 1000};
constexpr Steps playToneSteps{0, 2000, 25, 250};
constexpr Steps txToneSteps{100, 3000, 25, 100};

}  // namespace

SliderRange sliderRange(PanelSlider slider) {
    switch (slider) {
        case PanelSlider::PlaySpeed:
            return {1, 200};
        case PanelSlider::PlayTone:
            return {playToneSteps.min, playToneSteps.max};
        case PanelSlider::TxTone:
            return {txToneSteps.min, txToneSteps.max};
        case PanelSlider::TxSpeed:
        case PanelSlider::DecodeSpeed:
            return {speedSteps.min, speedSteps.max};
        case PanelSlider::RecordLevel:
        case PanelSlider::PlaybackLevel:
            return {levelSteps.min, levelSteps.max};
    }
    return {0, 0};
}

int32_t sliderValueAfter(PanelSlider slider, int32_t value, ScrollRequest request, int thumb) {
    switch (slider) {
        case PanelSlider::PlaySpeed:
            return playSpeedAfter(value, request, thumb);
        case PanelSlider::PlayTone:
            return toneStepped(playToneSteps, value, request, thumb);
        case PanelSlider::TxTone:
            return toneStepped(txToneSteps, value, request, thumb);
        case PanelSlider::TxSpeed:
        case PanelSlider::DecodeSpeed:
            // Dragged speeds land on multiples of 50, so thumb 1234 gives 1200.
            return stepped(speedSteps, value, request, roundDown(thumb, speedSteps.line));
        case PanelSlider::RecordLevel:
            // The record level takes the thumb value without rounding.
            return stepped(levelSteps, value, request, thumb);
        case PanelSlider::PlaybackLevel:
            return playbackLevelAfter(value, request, thumb);
    }
    return value;
}

int sliderPosition(PanelSlider slider, int32_t value) {
    // This is the inverse of the mirrored thumb rules: play speed 5 stands at 196, and playback
    // level 2500 stands at 7500.
    if (slider == PanelSlider::PlaySpeed) return 201 - value;
    if (slider == PanelSlider::PlaybackLevel) return 10000 - value;
    return value;
}

int sliderPageStep(PanelSlider slider) {
    switch (slider) {
        case PanelSlider::PlaySpeed:
            return 10;
        case PanelSlider::PlayTone:
            return playToneSteps.page;
        case PanelSlider::TxTone:
            return txToneSteps.page;
        case PanelSlider::TxSpeed:
        case PanelSlider::DecodeSpeed:
            return speedSteps.page;
        case PanelSlider::RecordLevel:
        case PanelSlider::PlaybackLevel:
            return levelSteps.page;
    }
    return 1;
}
