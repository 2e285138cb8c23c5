/*
 * Drives the main window's Decode and Analyze controls on keyed Morse buffers and checks what they
 * show. Decoded text appears as a menu bar item, decode progress is drawn in an overlay over the
 * wave view, and analysis bars go into the wave layer. The fixture sets the decode speed, tone and
 * width, and keyed() fills and selects buffer 1. Each test sets a block before updateControls so
 * the controls see it.
 */
#include "analysis/analysis_pictures.h"
#include "support/main_window_fixture.h"
#include "support/test_signals.h"

#include <QAction>
#include <QImage>
#include <QMenuBar>
#include <QToolButton>

namespace {

class AnalysisWindowTest : public MainWindowTest {
protected:
    void SetUp() override {
        ASSERT_TRUE(start());
        prompts.messages.clear();
        state.settings.DecodeSpeed = 2000;
        state.settings.DecodeFreq = 2000;
        state.settings.DecodeWidth = 500;
    }
    // Keyed at 22050 samples per second with speed and tone 2000, matching the decode settings in
    // SetUp, so the decoder listens where the tone is.
    SampleBuffer& keyed(const std::string& text, int32_t tail = 3000) {
        SampleBuffer& b = state.store.buffers[1];
        fillBuffer(b, keyedSamples({22050, 2000, 2000, 90, 0}, text, 1000, tail));
        window->selectBuffer(1);
        return b;
    }
    // The decoded text lives in the text of the DecodeResult menu action.
    QString result() const { return window->menuCommand(Cmd::DecodeResult)->text(); }
};

}  // namespace

TEST_F(AnalysisWindowTest, DecodeShowsTheTextInTheMenuBarAndReplacesIt) {
    SampleBuffer& b = keyed("CQ QZ3RTW K");
    b.blockEnd = b.length;
    window->updateControls();
    ASSERT_TRUE(enabled(Ctl::Decode));
    click(Ctl::Decode);
    // The final K is still open when the block ends, so it shows as ~.
    EXPECT_EQ(result(), "[CQ QZ3RTW ~]");
    EXPECT_TRUE(enabled(Cmd::DecodeResult));

    b.blockEnd = 0;
    b.zoom = 2;  // a zoomed view without a block: its first half
    window->updateControls();
    // Triggering the menu entry decodes the new range again and replaces the item's text.
    trigger(Cmd::DecodeMenu);
    EXPECT_NE(result(), "[CQ QZ3RTW ~]");
    EXPECT_TRUE(result().startsWith("[CQ")) << result().toStdString();
    EXPECT_TRUE(prompts.messages.empty());
}

// The longest text the decoder gives, in the widest letters and in a common
// exchange, must be read in the menu bar row without opening anything; the
// menus stay where they were.
TEST_F(AnalysisWindowTest, DecodedTextStaysWhollyVisibleInTheMenuBarRow) {
    const struct {
        std::string keyed;
        int length;  // with the brackets
    } cases[] = {
        {std::string(60, 'W'), 51},
        {"QZ3RTW QZ7XK 27 27 QZ3RTW QZ7XK 27 27 QZ3RTW QZ7XK 27 27", 51},
        {"CQ", 4},
    };
    QMenuBar* bar = window->menuBar();
    QWidget* help = bar->cornerWidget(Qt::TopRightCorner);
    ASSERT_NE(help, nullptr);
    for (const auto& c : cases) {
        SampleBuffer& b = keyed(c.keyed);
        b.blockEnd = b.length;
        window->updateControls();
        click(Ctl::Decode);
        // 49 characters at most plus the two brackets give 51.
        ASSERT_EQ(result().size(), c.length) << result().toStdString();
        // The bar lays out the changed item later, so wait until it reports a valid geometry.
        ASSERT_TRUE(
            waitFor([&] { return bar->actionGeometry(window->menuCommand(Cmd::DecodeResult)).isValid(); }));

        const QRect text = bar->actionGeometry(window->menuCommand(Cmd::DecodeResult));
        EXPECT_TRUE(bar->rect().contains(text)) << c.keyed;
        EXPECT_LT(text.right(), help->geometry().left()) << c.keyed;
        // The result item stays last: no menu was moved to its right.
        for (QAction* menu : bar->actions()) {
            EXPECT_LE(bar->actionGeometry(menu).right(), text.right()) << menu->text().toStdString();
        }
        EXPECT_TRUE(help->isVisible());
        // Qt shows this extension button when items overflow the bar; it must be absent or hidden.
        const QToolButton* more = bar->findChild<QToolButton*>("qt_menubar_ext_button");
        EXPECT_TRUE(more == nullptr || !more->isVisible()) << c.keyed;

        // Without a wholly visible item, the pixel scan below would read outside it.
        if (!bar->rect().contains(text)) continue;

        // Drawn inside its place: the ink of the text ends past the middle
        // of the item and not beyond it.
        const QImage shot = bar->grab().toImage();
        // The paper colour is sampled just inside the item's top-left corner.
        const QRgb paper = shot.pixel(text.left() + 1, text.top() + 1);
        int lastInk = -1;
        // Scanning up to the help widget, not just to the item's right edge, catches ink that
        // spills out.
        for (int x = text.left(); x < help->geometry().left(); ++x) {
            for (int y = text.top(); y <= text.bottom(); ++y) {
                // A pixel counts as ink when it is more than 60 grey levels darker than the paper.
                if (qGray(shot.pixel(x, y)) + 60 < qGray(paper)) lastInk = x;
            }
        }
        EXPECT_GT(lastInk, text.center().x()) << c.keyed;
        EXPECT_LE(lastInk, text.right()) << c.keyed;
    }
}

TEST_F(AnalysisWindowTest, DecodeDrawsItsProgressOverTheView) {
    SampleBuffer& b = keyed("E");
    b.blockEnd = b.length;
    window->updateControls();
    click(Ctl::Decode);
    const QImage& overlay = window->layers().decodeOverlay;
    ASSERT_FALSE(overlay.isNull());
    EXPECT_EQ(overlay.pixel(10, 86), colorFromSetting(state.settings.WaveLine));  // the closing line
    EXPECT_EQ(qAlpha(overlay.pixel(10, 85)), 0);  // the rest stays see-through
}

TEST_F(AnalysisWindowTest, DecodeProgressVanishesWithTheNextRedrawWhateverTheLineColour) {
    SampleBuffer& b = keyed("E");
    b.blockEnd = b.length;
    window->updateControls();
    click(Ctl::Decode);
    state.settings.WaveLine = 0x00123456;  // as the Colors dialog may leave it
    window->createViewBrushes();
    window->drawWave();
    const QImage shown = window->waveViewArea()->grab().toImage();
    for (int x : {0, 10, 222, 444}) {
        // Row 86 is where the overlay drew its closing line. After the redraw the shown view
        // equals the view layer there, so no line of either colour remains.
        EXPECT_EQ(shown.pixel(x, 86), window->layers().viewLayer.pixel(x, 86)) << x;
    }
}

TEST_F(AnalysisWindowTest, DecodeOfAnEmptyBufferLeavesTheMenuBarAlone) {
    window->selectBuffer(5);
    window->OnDecode();
    // The result item keeps its single-space text and stays disabled.
    EXPECT_EQ(result(), " ");
    EXPECT_FALSE(enabled(Cmd::DecodeResult));
}

TEST_F(AnalysisWindowTest, AnalyzeDrawsBarsOverTheRangeOnly) {
    SampleBuffer& b = keyed("TTT", 500);
    // The block covers the middle of the buffer: columns outside stay.
    b.blockStart = b.length / 4;
    // A quarter to three quarters of the buffer maps to columns 112 through 332, checked below;
    // columns 10 and 440 lie outside.
    b.blockEnd = b.length * 3 / 4;
    window->updateControls();
    QImage& layer = window->layers().waveLayer;
    // An odd fill colour shows which pixels Analyze left untouched.
    layer.fill(qRgb(1, 2, 3));
    click(Ctl::Analyze);
    const QRgb trace = colorFromSetting(state.settings.WaveAnalyze);
    EXPECT_EQ(layer.pixel(10, 172), qRgb(1, 2, 3));
    EXPECT_EQ(layer.pixel(440, 100), qRgb(1, 2, 3));
    int tall = 0;
    for (int x = 112; x < 333; ++x) {
        EXPECT_EQ(layer.pixel(x, 172), trace) << x;  // every column has its foot
        if (layer.pixel(x, 5) == trace) ++tall;      // the tone reaches the top
    }
    EXPECT_GT(tall, 20);
    // At the block's first column the top pixel is either a bar or background repainted by
    // Analyze, never the old fill.
    EXPECT_EQ(layer.pixel(112, 0) == trace || layer.pixel(112, 0) == colorFromSetting(state.settings.WaveBk),
              true);
}

TEST_F(AnalysisWindowTest, AnalyzeWithAWrappedBlockDrawsBothEnds) {
    SampleBuffer& b = keyed("TTT", 500);
    b.blockStart = b.length - 600;
    // blockEnd below blockStart makes the range wrap: the buffer's last 600 samples and its first
    // 600.
    b.blockEnd = 600;
    window->updateControls();
    QImage& layer = window->layers().waveLayer;
    layer.fill(qRgb(1, 2, 3));
    click(Ctl::Analyze);
    const QRgb trace = colorFromSetting(state.settings.WaveAnalyze);
    EXPECT_EQ(layer.pixel(2, 172), trace);
    EXPECT_EQ(layer.pixel(443, 172), trace);
    // The middle of the buffer lies outside the wrapped block.
    EXPECT_EQ(layer.pixel(222, 172), qRgb(1, 2, 3));
}
