/*
 * Checks sliderValueAfter, a pure function from a panel slider, its current setting, a scroll
 * request and a thumb position to the new setting, plus sliderPosition and sliderRange. One table
 * covers each slider against the requests, and the cases show the rules. The slowdown and playback
 * level run reversed. Tone and speed values snap to table entries, while the record level does
 * not. Results are clamped to each range, and LeftEnd and RightEnd both give the same end value.
 */
#include "view/panel_sliders.h"

#include <gtest/gtest.h>

namespace {

// name labels a failing row. thumb matters only for the thumb requests; the other rows pass 0.
struct Case {
    const char* name;
    PanelSlider slider;
    int32_t value;
    ScrollRequest request;
    int thumb;
    int32_t expected;
};

// Short aliases keep each table row on one line.
constexpr auto LL = ScrollRequest::LineLeft;
constexpr auto LR = ScrollRequest::LineRight;
constexpr auto PL = ScrollRequest::PageLeft;
constexpr auto PR = ScrollRequest::PageRight;
constexpr auto TT = ScrollRequest::ThumbTrack;
constexpr auto TP = ScrollRequest::ThumbPosition;
constexpr auto LE = ScrollRequest::LeftEnd;
constexpr auto RE = ScrollRequest::RightEnd;
constexpr auto ES = ScrollRequest::EndScroll;

}  // namespace

TEST(PanelSliders, EveryRequestOfEverySlider) {
    using S = PanelSlider;
    // Sample rules: slowdown pages move by 10, so 50 becomes 40, and 10 is clamped to 1. Thumb 1
    // gives slowdown 201 − 1 = 200. The tone thumb snaps down, 1234 to 1225. Record level steps
    // are 500 and pages 1000, clamped to 0–10000. Playback level is mirrored, so thumb 2500 gives
    // 10000 − 2500 = 7500.
    for (const Case& c : std::initializer_list<Case>{
             {"SlowdownLineLeftAtTop", S::PlaySpeed, 200, LL, 0, 200},
             {"SlowdownLineLeft", S::PlaySpeed, 5, LL, 0, 6},
             {"SlowdownLineRight", S::PlaySpeed, 5, LR, 0, 4},
             {"SlowdownLineRightAtOne", S::PlaySpeed, 1, LR, 0, 1},
             {"SlowdownPageLeft", S::PlaySpeed, 190, PL, 0, 200},
             {"SlowdownPageRight", S::PlaySpeed, 10, PR, 0, 1},
             {"SlowdownPageRightFar", S::PlaySpeed, 50, PR, 0, 40},
             {"SlowdownThumbAtOne", S::PlaySpeed, 5, TT, 1, 200},
             {"SlowdownThumbAt200", S::PlaySpeed, 5, TP, 200, 1},
             {"SlowdownLeftEnd", S::PlaySpeed, 5, LE, 0, 1},
             {"SlowdownRightEnd", S::PlaySpeed, 5, RE, 0, 1},
             {"SlowdownEndOfScrolling", S::PlaySpeed, 5, ES, 0, 5},

             {"ToneLineLeftFrom110", S::PlayTone, 110, LL, 0, 100},
             {"ToneLineRightFrom110", S::PlayTone, 110, LR, 0, 125},
             {"ToneLineLeftFrom100", S::PlayTone, 100, LL, 0, 75},
             {"ToneLineLeftNearZero", S::PlayTone, 20, LL, 0, 0},
             {"ToneLineRightNearTop", S::PlayTone, 1990, LR, 0, 2000},
             {"TonePageLeft", S::PlayTone, 240, PL, 0, 0},
             {"TonePageRight", S::PlayTone, 1760, PR, 0, 2000},
             {"ToneThumb", S::PlayTone, 0, TT, 1234, 1225},
             {"ToneLeftEnd", S::PlayTone, 500, LE, 0, 2000},
             {"ToneRightEnd", S::PlayTone, 500, RE, 0, 2000},

             {"TxToneLineLeftFrom110", S::TxTone, 110, LL, 0, 100},
             {"TxToneLineRightFrom110", S::TxTone, 110, LR, 0, 125},
             {"TxToneLineRightNearTop", S::TxTone, 2990, LR, 0, 3000},
             {"TxTonePageLeft", S::TxTone, 199, PL, 0, 100},
             {"TxTonePageLeftFar", S::TxTone, 1000, PL, 0, 900},
             {"TxTonePageRight", S::TxTone, 2901, PR, 0, 3000},
             {"TxToneThumb", S::TxTone, 500, TT, 1249, 1225},
             {"TxToneEnds", S::TxTone, 500, LE, 0, 3000},

             {"TxSpeedThumb1234", S::TxSpeed, 2000, TT, 1234, 1200},
             {"TxSpeedLineLeftAtBottom", S::TxSpeed, 99, LL, 0, 50},
             {"TxSpeedLineLeft", S::TxSpeed, 100, LL, 0, 50},
             {"TxSpeedLineRight", S::TxSpeed, 19951, LR, 0, 20000},
             {"TxSpeedPageLeft", S::TxSpeed, 1049, PL, 0, 50},
             {"TxSpeedPageRight", S::TxSpeed, 19000, PR, 0, 20000},
             {"TxSpeedEnds", S::TxSpeed, 2000, LE, 0, 20000},
             {"DecodeSpeedRightEnd", S::DecodeSpeed, 2000, RE, 0, 20000},
             {"DecodeSpeedPageLeft", S::DecodeSpeed, 2000, PL, 0, 1000},

             {"RecordLevelLineLeft", S::RecordLevel, 499, LL, 0, 0},
             {"RecordLevelLineRight", S::RecordLevel, 9500, LR, 0, 10000},
             {"RecordLevelPageRight", S::RecordLevel, 9001, PR, 0, 10000},
             {"RecordLevelThumb", S::RecordLevel, 0, TT, 1234, 1234},
             {"RecordLevelEnds", S::RecordLevel, 0, LE, 0, 10000},

             {"PlaybackLevelLineUp", S::PlaybackLevel, 5000, LL, 0, 5500},
             {"PlaybackLevelLineDown", S::PlaybackLevel, 400, LR, 0, 0},
             {"PlaybackLevelPageUp", S::PlaybackLevel, 9100, PL, 0, 10000},
             {"PlaybackLevelPageDown", S::PlaybackLevel, 5000, PR, 0, 4000},
             {"PlaybackLevelThumb", S::PlaybackLevel, 0, TT, 2500, 7500},
             {"PlaybackLevelBottom", S::PlaybackLevel, 0, RE, 0, 10000},
         }) {
        // The whole table is one test, so the name identifies which row failed.
        EXPECT_EQ(sliderValueAfter(c.slider, c.value, c.request, c.thumb), c.expected) << c.name;
    }
}

// The reversed sliders map value v to position 201 − v for the slowdown and 10000 − v for the
// playback level; the others show their value unchanged.
TEST(PanelSliders, PositionsShowTheSlowdownAndThePlaybackLevelReversed) {
    EXPECT_EQ(sliderPosition(PanelSlider::PlaySpeed, 1), 200);
    EXPECT_EQ(sliderPosition(PanelSlider::PlaySpeed, 200), 1);
    EXPECT_EQ(sliderPosition(PanelSlider::PlaybackLevel, 2500), 7500);
    EXPECT_EQ(sliderPosition(PanelSlider::TxTone, 2000), 2000);
    EXPECT_EQ(sliderRange(PanelSlider::TxTone).min, 100);
    EXPECT_EQ(sliderRange(PanelSlider::DecodeSpeed).max, 20000);
}
