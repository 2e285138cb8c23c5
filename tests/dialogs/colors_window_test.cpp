/*
 * Opens the Colors dialog from the main window's menu and drives it through DialogWindowTest,
 * which hands the dialog to a lambda and reads how it was closed. The tests check the swatches'
 * pixels. They check that a colour picked in the chooser reaches the settings and the wave view at
 * once, and that Cancel puts back the colours from when the dialog opened. They also check that
 * Default resets all ten colours.
 */
#include "dialogs/colors_dialog.h"
#include "dialogs/dialog_driving.h"
#include "view/view_style.h"

#include <QImage>
#include <iterator>

namespace {

// Ids of the dialog's buttons; press() finds each one by the object name ctl followed by the id.
enum : int { Ok = 1, Cancel = 2, Default = 3, ChangeWaveBk = 1102, ChangeWaveSignal = 1095 };

// Settings order keeps red in the lowest byte, so in a grabbed Qt pixel, which keeps red high, red
// reads 0xff0000 and blue reads 0x0000ff.
constexpr int32_t red = 0x0000ff, blue = 0xff0000;

// Drops the alpha byte of a QRgb so a pixel compares with a 24-bit colour.
uint32_t rgb(QRgb c) { return c & 0xffffffu; }

// Where the view shows only its background right after start-up.
QRgb viewBackground(CMainDlg& w) { return w.waveViewArea()->grab().toImage().pixel(5, 5); }

class ColorsWindowTest : public DialogWindowTest {
protected:
    void whenColorsOpen(std::function<void(CColorsDlg&)> drive) { whenOpened<CColorsDlg>(std::move(drive)); }
};

}  // namespace

TEST_F(ColorsWindowTest, SwatchesShowEachColourInsideABlackFrame) {
    ASSERT_TRUE(startWith([](Settings& s) {
        s.WaveBk = blue;
        s.ClockDate = red;
    }));
    whenColorsOpen([](CColorsDlg& d) {
        EXPECT_EQ(d.windowTitle(), "Change Colors");
        const QImage shown = d.grab().toImage();
        struct Pixel {
            int x, y;
            uint32_t colour;
        };
        // Corners of the first swatch's frame are black and the pixel just inside shows WaveBk's
        // blue; the swatch at y 243 shows ClockDate's red; the other points lie in rows left at
        // their start-up colours.
        for (const Pixel& p : std::initializer_list<Pixel>{
                 {130, 20, 0x000000},
                 {179, 39, 0x000000},
                 {131, 21, 0x0000ff},
                 {178, 38, 0x0000ff},
                 {155, 78, 0x00ff00},
                 {131, 243, 0xff0000},
                 {179, 261, 0x000000},
                 {155, 200, 0x202020},
             }) {
            EXPECT_EQ(rgb(shown.pixel(p.x, p.y)), p.colour) << p.x << "," << p.y;
        }
        EXPECT_NE(rgb(shown.pixel(180, 30)), 0x000000u);  // the frame ends at the rectangle
        press(d, Ok);
    });
    trigger(Cmd::Colors);
    // The Colors action opened exactly one dialog, the one driven above.
    EXPECT_EQ(dialogsShown, 1);
}

TEST_F(ColorsWindowTest, ChangeShowsAtOnceAndCancelRestoresTheSavedColours) {
    ASSERT_TRUE(startWith([](Settings&) {}));
    const QRgb before = viewBackground(*window);
    // The chooser answers red to the first change and blue to the second.
    prompts.colorAnswers = {red, blue};
    whenColorsOpen([&](CColorsDlg& d) {
        press(d, ChangeWaveBk);
        EXPECT_EQ(state.settings.WaveBk, red);
        EXPECT_EQ(rgb(viewBackground(*window)), 0xff0000u);  // red is the lowest byte
        press(d, ChangeWaveSignal);
        EXPECT_EQ(state.settings.WaveSignal, blue);
        press(d, Cancel);
    });
    trigger(Cmd::Colors);
    // The chooser was offered each colour as it stood when the dialog opened, the default values
    // listed for WaveBk and WaveSignal in the test below.
    EXPECT_EQ(prompts.colorsOffered, (std::vector<int32_t>{538976288, 65280}));
    EXPECT_EQ(state.settings.WaveBk, 538976288);
    EXPECT_EQ(state.settings.WaveSignal, 65280);
    // Cancel also puts the view back, compared here as whole pixels.
    EXPECT_EQ(viewBackground(*window), before);
}

TEST_F(ColorsWindowTest, CancelledChooserKeepsTheColour) {
    ASSERT_TRUE(startWith([](Settings& s) { s.WaveBk = blue; }));
    // nullopt is a cancelled chooser, so the setting keeps blue, which is also what the chooser
    // was offered.
    prompts.colorAnswers = {std::nullopt};
    whenColorsOpen([](CColorsDlg& d) {
        press(d, ChangeWaveBk);
        press(d, Ok);
    });
    trigger(Cmd::Colors);
    EXPECT_EQ(state.settings.WaveBk, blue);
    EXPECT_EQ(prompts.colorsOffered, std::vector<int32_t>{blue});
}

// Every colour starts away from its default, so each of the ten rows must be
// set by "Default" and given back by Cancel.
TEST_F(ColorsWindowTest, DefaultIsUndoneByCancelAndKeptByOk) {
    const struct {
        LiveInt Settings::*colour;
        int32_t byDefault;
    } rows[] = {
        {&Settings::WaveBk, 538976288},      {&Settings::WaveLine, -2139062144},
        {&Settings::WaveSignal, 65280},      {&Settings::WavePick, -1},
        {&Settings::WavePlayPos, 16776960},  {&Settings::WaveRecord, 255},
        {&Settings::WaveAnalyze, -16711681}, {&Settings::ClockBk, 538976288},
        {&Settings::ClockTime, 65280},       {&Settings::ClockDate, -1},
    };
    // A distinct value for each row that matches no default, so every reset and every restore
    // shows.
    const auto own = [](size_t row) { return static_cast<int32_t>(0x00102030 + row); };
    ASSERT_TRUE(startWith([&](Settings& s) {
        for (size_t r = 0; r < std::size(rows); ++r) s.*(rows[r].colour) = own(r);
    }));
    // Cancel runs first and restores the own colours, so the OK round also starts from them.
    for (const bool ok : {false, true}) {
        SCOPED_TRACE(ok ? "OK" : "Cancel");
        whenColorsOpen([&](CColorsDlg& d) {
            press(d, Default);
            for (const auto& row : rows) EXPECT_EQ(state.settings.*(row.colour), row.byDefault);
            press(d, ok ? Ok : Cancel);
        });
        trigger(Cmd::Colors);
        for (size_t r = 0; r < std::size(rows); ++r) {
            EXPECT_EQ(state.settings.*(rows[r].colour), ok ? rows[r].byDefault : own(r)) << r;
        }
    }
}
