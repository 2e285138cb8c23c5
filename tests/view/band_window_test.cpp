// The waterfall and the level meter on the real main window, offscreen.
#include "support/main_window_fixture.h"
#include "view/band_controller.h"
#include "view/band_panel.h"
#include "view/clock_render.h"
#include "view/waterfall_widget.h"

#include <QAction>
#include <QApplication>
#include <QMouseEvent>
#include <QToolButton>
#include <cmath>
#include <numbers>

namespace {

// Starts the real main window and finds its BandController, through which the tests read the
// waterfall picture and the meter and drive ticks by hand.
class BandWindowTest : public MainWindowTest {
protected:
    void SetUp() override {
        ASSERT_TRUE(start());
        band = window->findChild<BandController*>();
        ASSERT_NE(band, nullptr);
    }

    // A tone at `hz` through the whole Main Buffer, then the tick.
    void toneInMainBuffer(double hz, double amplitude) {
        // Every sample of the main buffer gets the sine; an amplitude of 40 stays well inside
        // int8_t. drawWave and then onTick make the controller build a fresh picture from it.
        SampleBuffer& b = state.store.main();
        for (int32_t i = 0; i < b.length; ++i)
            b.data[static_cast<size_t>(i)] = static_cast<int8_t>(
                std::lround(amplitude * std::sin(2 * std::numbers::pi * hz * i / state.settings.SampleRate)));
        window->drawWave();
        band->onTick();
    }

    void clickWaterfallAt(double hz) {
        WaterfallWidget* w = band->panel()->waterfall();
        // The column comes from waterfallColumn over the picture's current band, so the click
        // lands on hz at any zoom. Only a press is sent; y=50 just has to fall inside the widget.
        const QPointF at(waterfallColumn(band->picture().band, w->width(), hz), 50);
        QMouseEvent press(QEvent::MouseButtonPress, at, w->mapToGlobal(at), Qt::LeftButton, Qt::LeftButton,
                          Qt::NoModifier);
        QApplication::sendEvent(w, &press);
    }

    BandController* band = nullptr;
};

// By default the band panel sits right of x=632, and the wave view keeps its designed 445×173
// rectangle.
TEST_F(BandWindowTest, ShownBesideTheDesignedControlsByDefault) {
    EXPECT_EQ(state.settings.WaterfallShown, 1);
    EXPECT_TRUE(band->panel()->waterfallShown());
    EXPECT_GE(band->panel()->geometry().left(), 632) << "right of the designed controls";
    EXPECT_EQ(window->waveViewArea()->geometry(), QRect(170, 40, 445, 173));
}

TEST_F(BandWindowTest, ASteadyToneShowsAsALineAtItsFrequency) {
    toneInMainBuffer(1200, 40);
    const WaterfallPicture& p = band->picture();
    ASSERT_GE(p.topRow, 0);
    ASSERT_FALSE(p.image.isNull());
    const int toneColumn = waterfallColumn(p.band, p.image.width(), 1200);
    // Every 37th row is checked, so the tone must run down the whole picture. Its column has to
    // beat the 2500 Hz column by over 200 in red plus green.
    for (int line = 0; line < p.image.height(); line += 37) {
        const QRgb tone = p.image.pixel(toneColumn, line);
        const QRgb beside = p.image.pixel(waterfallColumn(p.band, p.image.width(), 2500), line);
        EXPECT_GT(qRed(tone) + qGreen(tone), qRed(beside) + qGreen(beside) + 200) << line;
    }
}

TEST_F(BandWindowTest, AClickSetsTheDecodeFrequencyWithinTheDecodeSettingsLimits) {
    toneInMainBuffer(1200, 40);
    clickWaterfallAt(2500);
    // The 10 Hz tolerance allows for the rounding of a pixel column to a frequency.
    EXPECT_NEAR(state.settings.DecodeFreq, 2500, 10);
    EXPECT_EQ(band->picture().decodeFreq, state.settings.DecodeFreq) << "the marks follow at once";

    // Zoomed, the waterfall spans 500 Hz either side of it.
    band->panel()->zoomButton()->click();
    EXPECT_EQ(state.settings.WaterfallZoom, 1);
    // Zoomed, the band starts 500 Hz below DecodeFreq, so a click 300 Hz above it lands near 2800.
    EXPECT_EQ(band->picture().band.lowHz, state.settings.DecodeFreq - 500);
    clickWaterfallAt(state.settings.DecodeFreq + 300);
    EXPECT_NEAR(state.settings.DecodeFreq, 2800, 10);

    // Near 0 Hz the decode band's width keeps the frequency off the edge.
    state.settings.DecodeWidth = 1500;
    state.settings.WaterfallZoom = 0;
    band->onTick();
    clickWaterfallAt(250);
    EXPECT_EQ(state.settings.DecodeFreq, 750);
}

TEST_F(BandWindowTest, HidingTheWaterfallLeavesTheMeterAndKeepsItInTheSettings) {
    QAction* toggle = window->findChild<QAction*>("waterfallToggle");
    ASSERT_NE(toggle, nullptr);
    EXPECT_TRUE(toggle->isChecked());
    toggle->trigger();
    EXPECT_EQ(state.settings.WaterfallShown, 0);
    EXPECT_FALSE(band->panel()->waterfall()->isVisible());
    EXPECT_TRUE(band->panel()->meter()->isVisible());
    // With the waterfall hidden, the panel's design width shrinks to the meter plus 4 pixels, and
    // the Record control takes its designed place at (0,41).
    EXPECT_EQ(band->panel()->designWidth(), BandPanel::meterWidth + 4);
    EXPECT_EQ(window->control(Ctl::Record)->geometry(), QRect(0, 41, 53, 23));
    toggle->trigger();
    EXPECT_EQ(state.settings.WaterfallShown, 1);
}

TEST_F(BandWindowTest, TheMeterReadsTheCaptureWhileRecording) {
    click(Ctl::Record);
    ASSERT_EQ(state.RecordState, 1);
    band->onTick();
    SampleBuffer& b = state.store.main();
    // These samples alternate ±64, half of the 128 full scale, so 20·log10(0.5) ≈ −6.02 dBFS is
    // the expected peak. CaptureWritePos tells the controller how far the capture has written.
    for (int32_t i = 0; i < 2205; ++i) b.data[static_cast<size_t>(i)] = static_cast<int8_t>(i % 2 ? 64 : -64);
    state.CaptureWritePos = 2205;
    band->onTick();
    EXPECT_TRUE(band->meterShown().live);
    EXPECT_NEAR(band->meterShown().level.peakDbfs, -6.0, 0.1);
    EXPECT_FALSE(band->meterShown().clipSign);
    // 2300 lies between the old write position 2205 and the new one 4410, so the full-scale sample
    // is read on the next tick and lights the clip sign.
    b.data[2300] = 127;
    state.CaptureWritePos = 4410;
    band->onTick();
    EXPECT_TRUE(band->meterShown().clipSign);
    click(Ctl::Record);
    band->onTick();
    EXPECT_FALSE(band->meterShown().live);
}

}  // namespace

namespace {

// Pins the window's clock to now before start(), so the period bar and the date are drawn for one
// fixed moment.
class ClockPeriodTest : public MainWindowTest {
protected:
    void SetUp() override {
        window->setClockSource([this] { return now; });
        ASSERT_TRUE(start());
    }
    // Pixels of `colour` in a stretch of the overlay.
    int count(QRect where, QRgb colour) const {
        const QImage& o = window->layers().clockOverlay;
        int n = 0;
        for (int y = where.top(); y <= where.bottom(); ++y)
            for (int x = where.left(); x <= where.right(); ++x) n += (o.pixel(x, y) & 0xffffff) == (colour & 0xffffff);
        return n;
    }
    // The 45 is the seconds the bar test expects as passed within a 60 s period.
    LocalTime now{2026, 12, 13, 12, 4, 45, 0, 0};
};

TEST_F(ClockPeriodTest, TheBarShowsThePeriodsPartPassedAndTxCoversTheDateWhileKeyed) {
    state.settings.Period = 60;
    window->secondTick(0);
    // 45 of 60 s passed: three quarters of the bar, green (a receive period).
    const int bar = count(QRect(0, 56, 451, 1), 0xFF30B040);
    // The bar is 451 pixels wide, so 45 of 60 s gives 451*45/60 = 338 green pixels, within 2.
    EXPECT_NEAR(bar, 451 * 45 / 60, 2);
    // This rectangle covers the date; the keyed colour must appear there only while TxState is
    // nonzero.
    EXPECT_EQ(count(QRect(330, 5, 100, 40), keyedColor), 0) << "no TX while not keyed";

    state.TxState = 10;  // tuning: the transmitter is keyed
    window->onMainTimer();
    EXPECT_GT(count(QRect(330, 5, 100, 40), keyedColor), 2000) << "a red TX where the date was";
    state.TxState = 0;
    window->onMainTimer();
    EXPECT_EQ(count(QRect(330, 5, 100, 40), keyedColor), 0);
    window->stopMainTimer();
}

TEST_F(ClockPeriodTest, ClockInUtcIsAToolsItemKeptInTheSettings) {
    auto* utc = window->findChild<QAction*>("clockUtc");
    ASSERT_NE(utc, nullptr);
    EXPECT_FALSE(utc->isChecked());
    utc->trigger();
    EXPECT_EQ(state.settings.ClockUtc, 1);
    // secondTick sets the menu check from the settings again, so a value changed behind the
    // action's back shows on the next tick.
    state.settings.ClockUtc = 0;  // as a cancelled dialog reads the file back
    window->secondTick(0);
    EXPECT_FALSE(utc->isChecked());
}

}  // namespace
