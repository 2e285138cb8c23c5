/*
 * Checks the panel's label formatters: fixed-width, zero-padded numbers with units, "None" for
 * tone 0, and wrapped block, view and recording texts worked out from buffer fields.
 */
#include "view/panel_texts.h"

#include <gtest/gtest.h>

TEST(PanelTexts, LabelFormats) {
    EXPECT_EQ(slowdownText(7), "007 X");
    EXPECT_EQ(playToneText(0), "    None");
    EXPECT_EQ(playToneText(725), "0725 Hz");
    EXPECT_EQ(txToneText(2000), "2000 Hz");
    EXPECT_EQ(speedText(950), "00950 lpm");
    EXPECT_EQ(positionText(12, 1323000), "Pos:0000012/1323000");

    SampleBuffer b;
    b.length = 1000;
    b.blockStart = 900;
    b.blockEnd = 100;
    b.pickPos = 42;
    b.zoom = 4;
    b.viewStart = 800;
    // The block wraps from 900 to 100 in a 1000-sample buffer: 1000 − 900 + 100 = 200.
    EXPECT_EQ(blockText(b), "B:0000900-0000100(0000200)");
    EXPECT_EQ(pickText(b), "P:0000042");
    // The view end is viewStart + length / zoom = 800 + 250 = 1050, shown as 1000.
    EXPECT_EQ(viewText(b), "V:0000800-0001000");  // viewEnd 1050 is cut at the length
    EXPECT_EQ(zoomText(b), "004 X");
}

TEST(PanelTexts, RecordingOverlay) {
    // The arguments are samples so far, rate and capacity. 96000 / 8000 = 12 s, and 96000 / 240000
    // = 40%. In the next case 59.99 s shows as 0:59 and 99.99% as 099%: both are truncated. A zero
    // capacity shows 000%.
    EXPECT_EQ(recordingText(96000, 8000, 240000), "Rec 0:12 040%");
    EXPECT_EQ(recordingText(1322999, 22050, 1323000), "Rec 0:59 099%");
    EXPECT_EQ(recordingText(0, 44100, 0), "Rec 0:00 000%");
}

TEST(PanelTexts, Clock) {
    EXPECT_EQ(clockTimeText(9, 5, 7), "09:05:07");
    EXPECT_EQ(weekdayText(0), "Sun");
    EXPECT_EQ(weekdayText(6), "Sat");
    EXPECT_EQ(weekdayText(7), "???");
}
