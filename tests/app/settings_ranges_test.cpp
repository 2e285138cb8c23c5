#include "app/settings_ranges.h"
#include "buffers/buffer_store.h"

#include <gtest/gtest.h>

TEST(SettingsRanges, PeriodsAtARateStopWhereTheMainBufferWouldPassItsLimit) {
    struct Case {
        int32_t rate;
        int32_t high;
    };
    for (const Case& c : std::initializer_list<Case>{{8000, 60000},
                                                     {22050, 60000},
                                                     {35791, 60000},
                                                     {44100, 48695},
                                                     {48000, 44739},
                                                     {192000, 11184}}) {
        const SettingRange r = periodRangeAt(c.rate);
        EXPECT_EQ(r.low, 10) << c.rate;
        EXPECT_EQ(r.high, c.high) << c.rate;
        EXPECT_LE(int64_t{r.high} * c.rate, maxBufferLength) << c.rate;
        if (c.high < 60000) {
            EXPECT_GT(int64_t{r.high + 1} * c.rate, maxBufferLength) << c.rate;
        }
    }
}

TEST(SettingsRanges, ValuesOutOfRangeAfterAReadGoBackToTheirDefaultsAlone) {
    struct Case {
        const char* name;
        int32_t period, rate, txDelay;
        int32_t periodAfter, txDelayAfter;
        bool message;
    };
    for (const Case& c : std::initializer_list<Case>{
             {"WithinEverything", 600, 44100, 5000, 600, 5000, false},
             {"LongPeriodThatFits", 70000, 22050, 0, 70000, 0, false},
             {"PeriodBeyondTheBufferAt44100", 48696, 44100, 250, 60, 250, true},
             {"PeriodBeyondTheBufferAt8000", 300000, 8000, 250, 60, 250, true},
             {"TxDelayTooLong", 60, 22050, 30000, 60, 250, true},
             {"TxDelayNegative", 60, 22050, -1, 60, 250, true},
             {"Both", 60000, 44100, 5001, 60, 250, true},
         }) {
        Settings s;
        setDefaultSettingValues(s, "/home/op");
        s.Period = c.period;
        s.SampleRate = c.rate;
        s.TXDelay = c.txDelay;
        s.NewCall = "SP5XYZ";
        Settings expected = s;
        expected.Period = c.periodAfter;
        expected.TXDelay = c.txDelayAfter;
        EXPECT_EQ(defaultsForValuesOutOfRange(s).empty(), !c.message) << c.name;
        EXPECT_EQ(s, expected) << c.name;
    }
}
