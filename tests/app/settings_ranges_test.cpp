/*
 * Checks the limits that settings are held to. The Period range at each sample rate is set by how
 * many samples the Main Buffer may hold. After a settings read, defaultsForValuesOutOfRange puts
 * each value that is out of range back to its default, leaving the others as read, and returns a
 * message line for each value it reset. The rates it is given stand for those the card offers, and
 * they decide which sample rate stands.
 */
#include "app/settings_ranges.h"
#include "buffers/buffer_store.h"

#include <gtest/gtest.h>

TEST(SettingsRanges, PeriodsAtARateStopWhereTheMainBufferWouldPassItsLimit) {
    struct Case {
        int32_t rate;
        int32_t high;
    };
    // The high end is the largest Period whose samples at that rate stay within maxBufferLength,
    // capped at 60000. 35791 is the highest rate here at which all 60000 still fit; at 44100 the
    // next Period, 48696, would pass the limit.
    for (const Case& c : std::initializer_list<Case>{{8000, 60000},
                                                     {22050, 60000},
                                                     {35791, 60000},
                                                     {44100, 48695},
                                                     {48000, 44739},
                                                     {192000, 11184}}) {
        const SettingRange r = periodRangeAt(c.rate);
        EXPECT_EQ(r.low, 10) << c.rate;
        EXPECT_EQ(r.high, c.high) << c.rate;
        // Widened to 64 bits, since the product can pass the range of int32_t, for example 11185 ×
        // 192000.
        EXPECT_LE(int64_t{r.high} * c.rate, maxBufferLength) << c.rate;
        // Only a high end below the cap is the buffer's own limit, so only there must one more
        // Period overflow it.
        if (c.high < 60000) {
            EXPECT_GT(int64_t{r.high + 1} * c.rate, maxBufferLength) << c.rate;
        }
    }
}

TEST(SettingsRanges, ValuesOutOfRangeAfterAReadGoBackToTheirDefaultsAlone) {
    struct Case {
        const char* name;
        int32_t period, rate, txDelay;
        int32_t periodAfter, rateAfter, txDelayAfter;
        const char* message;
    };
    // The rates offered in these cases. A rate outside them goes to the default 22050, which is
    // among them.
    constexpr int32_t allRates[] = {8000, 11025, 22050, 44100};
    // The message names each reset value with its limit, for example 268435 Periods at most at
    // 8000 Hz. A Period of 70000 passes 60000 yet stands at 22050, as it is judged against the
    // Main Buffer. In the last case the rate is reset first, so Period 60000 is judged at 22050,
    // where it fits, and the two messages are joined by a newline.
    for (const Case& c : std::initializer_list<Case>{
             {"WithinEverything", 600, 44100, 5000, 600, 44100, 5000, ""},
             {"LongPeriodThatFits", 70000, 22050, 0, 70000, 22050, 0, ""},
             {"PeriodBeyondTheBufferAt44100", 48696, 44100, 250, 60, 44100, 250,
              "Period 48696 does not fit the Main Buffer at 44100 Hz (48695 at most), using the default 60."},
             {"PeriodBeyondTheBufferAt8000", 300000, 8000, 250, 60, 8000, 250,
              "Period 300000 does not fit the Main Buffer at 8000 Hz (268435 at most), using the default 60."},
             {"TxDelayTooLong", 60, 22050, 30000, 60, 22050, 250,
              "TX delay 30000 is not between 0 and 5000, using the default 250."},
             {"TxDelayNegative", 60, 22050, -1, 60, 22050, 250,
              "TX delay -1 is not between 0 and 5000, using the default 250."},
             // A rate no card is asked for would make a Main Buffer beyond
             // any memory; judged before the Period, which then fits.
             {"RateFarTooHigh", 60, 2000000000, 250, 60, 22050, 250,
              "Sample rate 2000000000 is not one of the rates offered (8000, 11025, 22050, 44100), "
              "using the default 22050."},
             {"RateZero", 600, 0, 250, 600, 22050, 250,
              "Sample rate 0 is not one of the rates offered (8000, 11025, 22050, 44100), using the default "
              "22050."},
             {"RateBetweenTheOffered", 60, 16000, 250, 60, 22050, 250,
              "Sample rate 16000 is not one of the rates offered (8000, 11025, 22050, 44100), using the default "
              "22050."},
             {"RateAndPeriodAndDelay", 60000, -8000, 5001, 60000, 22050, 250,
              "Sample rate -8000 is not one of the rates offered (8000, 11025, 22050, 44100), using the default "
              "22050.\nTX delay 5001 is not between 0 and 5000, using the default 250."},
         }) {
        Settings s;
        setDefaultSettingValues(s, "/home/op");
        s.Period = c.period;
        s.SampleRate = c.rate;
        s.TXDelay = c.txDelay;
        // A field none of the checks touches, so the whole-struct comparison below also shows that
        // nothing else changed.
        s.NewCall = "SP5XYZ";
        Settings expected = s;
        expected.Period = c.periodAfter;
        expected.SampleRate = c.rateAfter;
        expected.TXDelay = c.txDelayAfter;
        EXPECT_EQ(defaultsForValuesOutOfRange(s, allRates), c.message) << c.name;
        EXPECT_EQ(s, expected) << c.name;
    }
}

// The dialog offers what the card took; the default counts only where the
// card takes it.
TEST(SettingsRanges, ARateTheCardDoesNotOfferGoesToTheDefaultOrElseTheFirstOffered) {
    struct Case {
        std::vector<int32_t> offered;
        int32_t rate, after;
    };
    // With no rate offered, the rate read is kept. Otherwise a rate not offered becomes 22050
    // where that is offered, or else the first offered, which is 8000 in the second case.
    for (const Case& c : std::initializer_list<Case>{{{8000, 22050}, 44100, 22050},
                                                     {{8000, 11025}, 44100, 8000},
                                                     {{8000, 11025}, 11025, 11025},
                                                     {{}, 44100, 44100}}) {
        Settings s;
        setDefaultSettingValues(s, "/home/op");
        s.SampleRate = c.rate;
        const std::string message = defaultsForValuesOutOfRange(s, c.offered);
        EXPECT_EQ(s.SampleRate, c.after) << c.rate;
        // The message is empty exactly when the rate stayed as read.
        EXPECT_EQ(message.empty(), c.rate == c.after) << message;
    }
}
