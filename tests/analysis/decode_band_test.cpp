/*
 * Checks the decode band arithmetic: picture rows against frequencies, frequency and width limited
 * against each other, scroll bar requests, and choosing a band with the mouse.
 */
#include "analysis/decode_band.h"

#include <gtest/gtest.h>

TEST(DecodeBand, RowsAndFrequencies) {
    EXPECT_EQ(frequencyAtRow(17), 0);
    EXPECT_EQ(frequencyAtRow(125), 5000);
    // Rows 17 to 125 span 0 to 5000 Hz, so row 39 gives 22 x 5000 / 108 = 1018.
    EXPECT_EQ(frequencyAtRow(39), 1018);
    EXPECT_EQ(frequencyAtRow(82), 3009);
    EXPECT_EQ(frequencyAtRow(10), -324);  // truncated toward zero
    EXPECT_EQ(rowOfFrequency(0), 17);
    EXPECT_EQ(rowOfFrequency(5000), 125);
    const BandRows r = bandRows(4990, 100);
    EXPECT_EQ(r.high, 124);  // limited to the picture
    EXPECT_EQ(bandRows(10, 100).low, 17);
}

TEST(DecodeBand, ControlUpdateLimitsBothValues) {
    struct Case {
        int32_t frequency, width, wantFrequency, wantWidth;
        const char* frequencyRange;
        const char* widthRange;
    };
    // The frequency must keep half the width inside 0 to 5000 Hz, so 1500 wide gives 750 to 4250.
    // The width may reach twice the distance to the nearer edge, so at 4500 Hz it may reach 1000.
    for (const Case& c : std::initializer_list<Case>{
             {100, 1500, 750, 1500, "Range: 0750-4250", "Range: 0050-1500"},
             {100, 200, 100, 200, "Range: 0100-4900", "Range: 0050-0200"},
             {2000, 10, 2000, 50, "Range: 0005-4995", "Range: 0050-4000"},
             {4900, 1000, 4500, 1000, "Range: 0500-4500", "Range: 0050-1000"},
         }) {
        int32_t f = c.frequency, w = c.width;
        const BandControls controls = updateBand(f, w);
        EXPECT_EQ(f, c.wantFrequency);
        EXPECT_EQ(w, c.wantWidth);
        EXPECT_EQ(controls.frequencyRange, c.frequencyRange);
        EXPECT_EQ(controls.widthRange, c.widthRange);
    }
    int32_t f = 1043, w = 50;
    const BandControls controls = updateBand(f, w);
    EXPECT_EQ(controls.frequency, "1043 Hz");
    // The width text shows the band's edges, 1043 minus and plus 25.
    EXPECT_EQ(controls.width, "0050 Hz (1018-1068 Hz)");
}

TEST(DecodeBand, ScrollRequests) {
    struct Case {
        int32_t value;
        ScrollRequest request;
        int32_t want;
    };
    // Here a line step is 50 and a page step 250, results are held to 750 to 4250, and the thumb
    // request takes the given position 3333.
    for (const Case& c : std::initializer_list<Case>{
             {1000, ScrollRequest::LineLeft, 950},
             {1000, ScrollRequest::LineRight, 1050},
             {4250, ScrollRequest::LineRight, 4250},
             {1000, ScrollRequest::PageLeft, 750},  // 750 below 1000: limited to the minimum
             {2000, ScrollRequest::PageLeft, 1750},
             {4100, ScrollRequest::PageRight, 4250},
             {2000, ScrollRequest::ThumbTrack, 3333},
             {2000, ScrollRequest::RightEnd, 750},
             {2000, ScrollRequest::LeftEnd, 750},
             {2000, ScrollRequest::EndScroll, 2000},
         }) {
        EXPECT_EQ(scrolledValue(c.value, c.request, 3333, 750, 4250), c.want) << static_cast<int>(c.request);
    }
}

TEST(DecodeBand, MouseSelection) {
    BandSelection s;
    int32_t f = 0, w = 0;
    EXPECT_TRUE(startSelection(s, frequencyAtRow(39), f, w));
    EXPECT_EQ(f, 1043);
    EXPECT_EQ(w, 50);
    startSelection(s, frequencyAtRow(82), f, w);
    EXPECT_EQ(f, 2984);
    EXPECT_EQ(w, 50);

    startSelection(s, 1000, f, w);
    // The band spans from the anchor to the pointer and is centred between them: 1000 to 1600
    // gives centre 1300.
    EXPECT_TRUE(extendSelection(s, 1600, f, w));
    EXPECT_EQ(w, 600);
    EXPECT_EQ(f, 1300);
    extendSelection(s, 700, f, w);  // dragging below the anchor
    EXPECT_EQ(w, 300);
    EXPECT_EQ(f, 850);
    extendSelection(s, 1020, f, w);  // 20 Hz: widened by 50
    EXPECT_EQ(w, 70);
    // Repeating the same point changes nothing and returns false.
    EXPECT_FALSE(extendSelection(s, 1020, f, w));
    startSelection(s, 3000, f, w);
    extendSelection(s, 3020, f, w);
    // A 20 Hz drag puts the low edge 50 below the anchor: 3000 to 3020 gives 2950 and width 70.
    EXPECT_EQ(s.low, 2950);
    EXPECT_EQ(w, 70);
}
