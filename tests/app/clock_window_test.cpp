// The clock panel's warning from a fake clock status, and the per-second work
// aimed at the second itself.
#include "app/clock_health_watch.h"
#include "app/fake_clock_status.h"
#include "app/second_boundary_timer.h"
#include "app/settings_file.h"
#include "support/main_window_fixture.h"
#include "support/startable_settings.h"
#include "view/clock_render.h"
#include "view/view_style.h"

#include <chrono>
#include <optional>

namespace {

// QRgb keeps alpha in its top byte, so masking it off compares only red, green and blue.
QRgb rgb(QRgb v) { return v & 0xffffff; }

// The boundary is strict: an error of 0.5 s passes, 0.501 s warns, and an unsynchronised clock
// warns even with no error.
TEST(ClockHealth, TheWarningComesWhenUnsynchronisedOrOffByMoreThanHalfASecond) {
    struct Case {
        bool synchronised;
        double error;
        bool warns;
    };
    for (const Case c : {Case{true, 0.0, false}, Case{true, 0.5, false}, Case{true, 0.501, true},
                         Case{true, 16.0, true}, Case{false, 0.0, true}}) {
        EXPECT_EQ(clockNeedsWarning({c.synchronised, c.error}), c.warns) << c.synchronised << " " << c.error;
    }
}

// The wait is 1001 minus the millisecond, landing 1 ms past the boundary: 500 gives 501.
// Milliseconds outside 0..999 get the wait of the nearest end, so 1500 waits as 999 does and -3 as
// 0 does.
TEST(SecondBoundary, TheTimerAimsJustPastTheNextSecond) {
    struct Case {
        int millisecond;
        int wait;
    };
    for (const Case c : {Case{0, 1001}, Case{1, 1000}, Case{500, 501}, Case{990, 11}, Case{999, 2},
                         Case{1500, 2}, Case{-3, 1001}}) {
        LocalTime t;
        t.millisecond = c.millisecond;
        EXPECT_EQ(msToNextSecond(t), c.wait) << c.millisecond;
    }
}

class ClockWindowTest : public MainWindowTest {
protected:
    // The status is set before start, and the test below finds exactly one read after start. The
    // clock source is fixed at 09:05:07, so every case draws the same time.
    bool startWithClock(std::optional<ClockHealth> health) {
        status.health = health;
        window->clockHealth().setStatus(status);
        window->setClockSource([] {
            LocalTime t;
            t.hour = 9;
            t.minute = 5;
            t.second = 7;
            return t;
        });
        writeFile(dir / "pingvale.ini", formatSettingsFile(startableSettings(dir.path())));
        return start();
    }
    // Pixels of `color` in the time's part of the panel.
    int timePixels(QRgb color) const {
        const QImage& clock = window->layers().clockLayer;
        int n = 0;
        // The counted area is 300 by 58 pixels, 17400 in all; the tests take more than 500 pixels
        // of a colour to mean the time is drawn in it.
        for (int y = 0; y < 58; ++y)
            for (int x = 15; x < 315; ++x) n += rgb(clock.pixel(x, y)) == rgb(color);
        return n;
    }

    // Hands its health to clockHealth() and counts reads, which the tests check and reset.
    FakeClockStatus status;
};

TEST_F(ClockWindowTest, TheClockSaysSoWhenItMayNotMatchTheOtherStation) {
    struct Case {
        const char* name;
        std::optional<ClockHealth> health;
        bool warns;
    };
    for (const Case& c : std::initializer_list<Case>{{"synchronised", ClockHealth{true, 0.02}, false},
                                                     {"not synchronised", ClockHealth{false, 0.0}, true},
                                                     {"off by a second", ClockHealth{true, 1.0}, true},
                                                     {"the kernel cannot tell", std::nullopt, false}}) {
        SCOPED_TRACE(c.name);
        // Each case gets a new window, so no earlier status or drawing carries over; shutdown at
        // the end of the loop closes it before it is replaced.
        window = std::make_unique<CMainDlg>(state, prompts, audio);
        ASSERT_TRUE(startWithClock(c.health));
        // Start-up reads the status once; zeroing the count keeps later checks apart from that
        // read.
        EXPECT_EQ(status.reads, 1);
        status.reads = 0;
        window->secondTick(0);
        const ViewBrushes brushes = createViewBrushes(state.settings);
        if (c.warns) {
            EXPECT_GT(timePixels(clockWarningColor), 500);
            EXPECT_EQ(timePixels(brushes.clockTime), 0);
            const QString tip = window->clockArea()->toolTip();
            EXPECT_TRUE(tip.contains("chrony") && tip.contains("systemd-timesyncd")) << tip.toStdString();
            EXPECT_TRUE(tip.contains("may not match the other station")) << tip.toStdString();
        } else {
            EXPECT_GT(timePixels(brushes.clockTime), 500);
            EXPECT_EQ(timePixels(clockWarningColor), 0);
            EXPECT_EQ(window->clockArea()->toolTip(), "");
        }
        window->shutdown(0);
    }
}

// Without a clock status to read (tests, or a system without the call) the
// panel is drawn exactly as it always was.
TEST_F(ClockWindowTest, WithoutAStatusThePanelIsAsBefore) {
    // No status is given to clockHealth here, and the clock shows a default LocalTime, the same
    // time drawn directly for comparison below.
    window->setClockSource([] { return LocalTime{}; });
    writeFile(dir / "pingvale.ini", formatSettingsFile(startableSettings(dir.path())));
    ASSERT_TRUE(start());
    window->secondTick(0);
    QImage drawn(451, 60, QImage::Format_RGB32);
    drawClockPanel(drawn, LocalTime{}, createViewBrushes(state.settings), createViewFonts());
    // Converting to RGB32 makes this a comparison of pixels rather than of the layer's image
    // format.
    EXPECT_EQ(window->layers().clockLayer.convertToFormat(QImage::Format_RGB32), drawn);
}

// Each status change is followed by readNow and then one secondTick. The warning appears, then
// clears, and the tooltip empties again.
TEST_F(ClockWindowTest, ANewReadingShowsAtTheNextSecond) {
    ASSERT_TRUE(startWithClock(ClockHealth{true, 0.0}));
    window->secondTick(0);
    EXPECT_EQ(timePixels(clockWarningColor), 0);
    status.health = ClockHealth{false, 0.0};  // the time service stopped
    window->clockHealth().readNow();           // as the minute's reading does
    window->secondTick(0);
    EXPECT_GT(timePixels(clockWarningColor), 500);
    status.health = ClockHealth{true, 0.0};
    window->clockHealth().readNow();
    window->secondTick(0);
    EXPECT_EQ(timePixels(clockWarningColor), 0);
    EXPECT_EQ(window->clockArea()->toolTip(), "");
}

// With the 100 ms tick stopped, the period boundary is still acted on: the
// per-second work has a timer of its own, aimed at the second.
TEST_F(ClockWindowTest, ThePeriodSwitchComesFromTheSecondItself) {
    using Clock = std::chrono::steady_clock;
    // The 10-second period's next boundary, second 10, comes 1400 ms after the origin; the
    // EXPECT_GE below checks that recording did not start before it.
    const Clock::time_point origin = Clock::now();
    // 12:00:08.600 at the origin, running on with the real clock.
    window->setClockSource([origin] {
        // Elapsed milliseconds plus 8600: after 1400 ms this is 10000, which gives second 10 and
        // millisecond 0. The minute keeps LocalTime's default.
        const auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - origin).count() + 8600;
        LocalTime t;
        t.hour = 12;
        t.second = static_cast<int>(ms / 1000);
        t.millisecond = static_cast<int>(ms % 1000);
        return t;
    });
    Settings s = startableSettings(dir.path());
    s.Period = 10;
    s.AutoPeriod = 1;
    writeFile(dir / "pingvale.ini", formatSettingsFile(s));
    ASSERT_TRUE(start());
    window->stopMainTimer();
    ASSERT_EQ(state.RecordState, 0);
    // Not recording and nothing ticked: the boundary at 12:00:10 starts recording.
    EXPECT_TRUE(waitFor([&] { return state.RecordState == 1; }));
    EXPECT_GE(Clock::now() - origin, std::chrono::milliseconds(1400));
}

}  // namespace
