/*
 * Draws buffers into Qt images and checks their pixels. drawWaveLayer paints the waveform as dots
 * or as an envelope into waveLayer. composeViewLayers lays blocks, markers, the middle line, ping
 * ticks, the recording text and the thumbnail strip into viewLayer and stripLayer.
 * updateViewOnTick adds newly recorded columns, follows the play or record position, and reports
 * whether a composition or scroll bar sync is needed. The fixture holds app state with default
 * settings plus brushes and fonts built from them. Its draw() runs the wave layer first and the
 * composition second.
 */
#include "view/wave_render.h"
#include "view/wave_geometry.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <set>

namespace {

// Drops the alpha byte so colours compare on red, green and blue only, whatever alpha the image
// stores.
QRgb rgb(QRgb v) { return v & 0xffffff; }

class WaveRenderTest : public ::testing::Test {
protected:
    WaveRenderTest() {
        // Defaults come first, then brushes and fonts built from them. Buffer 0 stays active
        // unless a test switches.
        setDefaultSettingValues(state.settings, "/tmp");
        state.settings.Envelope = 0;  // the dots, unless a test asks for the envelope
        brushes = createViewBrushes(state.settings);
        fonts = createViewFonts();
        state.store.activeIndex = 0;
    }

    // Gives buffer index zeroed samples and the given view, replacing what it held. The returned
    // reference lets a test plant samples or a block.
    SampleBuffer& fill(int index, int32_t length, int32_t zoom = 1, int32_t viewStart = 0) {
        SampleBuffer& b = state.store.buffers[index];
        b.data = std::make_unique<int8_t[]>(static_cast<size_t>(length));
        b.length = length;
        b.zoom = zoom;
        b.viewStart = viewStart;
        return b;
    }

    void draw() {
        drawWaveLayer(layers.waveLayer, state.store.active(), state.settings.PixelDensity, brushes);
        composeViewLayers(layers, state, brushes, fonts.overlay);
    }

    // Columns whose row 10 shows the inverted background.
    std::set<int> invertedColumns() const {
        std::set<int> out;
        for (int x = 0; x < viewWidth; ++x) {
            if (rgb(layers.viewLayer.pixel(x, 10)) == (rgb(brushes.background) ^ 0xffffff)) out.insert(x);
        }
        return out;
    }

    std::set<int> columnsOf(QRgb color, int y = 10) const {
        std::set<int> out;
        for (int x = 0; x < viewWidth; ++x) {
            if (rgb(layers.viewLayer.pixel(x, y)) == rgb(color)) out.insert(x);
        }
        return out;
    }

    // Inclusive at both ends: range(44, 88) holds 45 columns.
    static std::set<int> range(int from, int to) {
        std::set<int> out;
        for (int x = from; x <= to; ++x) out.insert(x);
        return out;
    }

    AppState state;
    ViewLayers layers;
    ViewBrushes brushes;
    ViewFonts fonts;
};

}  // namespace

TEST_F(WaveRenderTest, BlocksInvertTheirColumns) {
    struct Case {
        const char* name;
        int32_t zoom, viewStart, blockStart, blockEnd;
        std::set<int> expected;
    };
    // At zoom 1 a sample maps to column s x 0.445, so 100..200 covers 44..88. A block whose start
    // lies after its end wraps round the end of the buffer. At zoom 4 from 250 the view spans
    // 250..499, so 400..250 inverts from (400 - 250) x 445 / 250 = 267.
    const std::vector<Case> cases = {
        {"Block", 1, 0, 100, 200, range(44, 88)},
        {"Wrapped", 1, 0, 900, 100,
         [] {
             std::set<int> s = range(0, 43);
             s.merge(range(400, 444));
             return s;
         }()},
        {"NarrowerThanAColumn", 1, 0, 500, 501, {222}},
        {"CoveringTheView", 4, 250, 100, 900, range(0, 444)},
        {"LeftOfTheView", 4, 500, 100, 200, {}},
        {"RightOfTheView", 4, 0, 300, 400, {}},
        {"WrappedEndingAtTheViewStart", 4, 250, 400, 250, range(267, 444)},
        {"WrappedAroundAZoomedView", 4, 250, 900, 100, {}},
    };
    for (const Case& c : cases) {
        SampleBuffer& b = fill(0, 1000, c.zoom, c.viewStart);
        b.blockStart = c.blockStart;
        b.blockEnd = c.blockEnd;
        draw();
        EXPECT_EQ(invertedColumns(), c.expected) << c.name;
    }
}

TEST_F(WaveRenderTest, PickMarkerIsDrawnAboveOneAndInsideTheView) {
    struct Case {
        const char* name;
        int32_t pick;
        std::set<int> expected;
    };
    for (const Case& c : std::initializer_list<Case>{
             {"AtOne", 1, {}}, {"InTheMiddle", 500, {222}}, {"AtViewEnd", 1000, {}}, {"AtTwo", 2, {0}}}) {
        SampleBuffer& b = fill(0, 1000);
        b.pickPos = c.pick;
        draw();
        EXPECT_EQ(columnsOf(brushes.pick), c.expected) << c.name;
        EXPECT_EQ(columnsOf(brushes.pick, 172), c.expected) << c.name;
    }
}

TEST_F(WaveRenderTest, PlayAndRecordMarkersAndTheMiddleLine) {
    fill(0, 1000);
    // At 0.445 columns per sample, 100 and 900 map to columns 44 and 400.
    state.PlayState = 1;
    state.PlayShownPos = 100;
    state.CaptureWritePos = 900;
    draw();
    EXPECT_EQ(columnsOf(brushes.playPos), std::set<int>{44});
    EXPECT_EQ(columnsOf(brushes.record, 120), std::set<int>{400});
    EXPECT_EQ(columnsOf(brushes.middleLine, viewMiddleRow).size(), 445u);  // over the markers

    // A side buffer shows no record marker.
    fill(2, 1000);
    state.store.activeIndex = 2;
    draw();
    EXPECT_TRUE(columnsOf(brushes.record, 120).empty());
}

TEST_F(WaveRenderTest, EmptyBufferShowsBackgroundMiddleLineAndThePlayMarkerOnly) {
    // Buffer 5 has no samples, so its block and pick draw nothing. Only column 0, the play marker,
    // differs from the background at row 10, which leaves 444 background columns.
    state.store.activeIndex = 5;
    SampleBuffer& b = state.store.buffers[5];
    b.viewStart = 0;
    b.blockStart = 0;
    b.blockEnd = 10;
    b.pickPos = 5;
    state.PlayState = 1;
    state.PlayShownPos = 0;
    draw();
    EXPECT_EQ(columnsOf(brushes.background, 10).size(), 444u);
    EXPECT_EQ(columnsOf(brushes.playPos), std::set<int>{0});
    EXPECT_EQ(columnsOf(brushes.middleLine, viewMiddleRow).size(), 445u);
}

TEST_F(WaveRenderTest, WaveformDotsLandOnTheirColumnsAndRows) {
    SampleBuffer& b = fill(0, 1000);
    b.data[0] = -128;
    b.data[500] = 127;
    b.data[998] = 50;
    b.data[999] = -50;  // the last sample is never drawn
    // Density 10000 reaches samples 0, 500 and 998. 998 x 0.445 = 444.1 lands in the last column,
    // -128 on row 0, and 127 on row 171.
    drawWaveLayer(layers.waveLayer, b, 10000, brushes);
    const QImage& w = layers.waveLayer;
    EXPECT_EQ(rgb(w.pixel(0, 0)), rgb(brushes.signal));
    EXPECT_EQ(rgb(w.pixel(222, 171)), rgb(brushes.signal));
    EXPECT_EQ(rgb(w.pixel(444, sampleRow(50))), rgb(brushes.signal));
    EXPECT_EQ(rgb(w.pixel(444, sampleRow(-50))), rgb(brushes.background));
    EXPECT_EQ(rgb(w.pixel(100, 86)), rgb(brushes.signal));  // silence on the middle row
    EXPECT_EQ(rgb(w.pixel(100, 85)), rgb(brushes.background));
}

TEST_F(WaveRenderTest, ThumbnailStripFramesElevenBuffers) {
    fill(0, 1000);
    SampleBuffer& side = fill(2, 100);
    for (int i = 0; i < 100; ++i) side.data[i] = 127;
    composeViewLayers(layers, state, brushes, fonts.overlay);
    const QImage& strip = layers.stripLayer;
    // Thumbnails fill rows 0..14 and are framed in black on row 15 and at x 1. The gaps between
    // them stay transparent.
    const QRgb black = qRgb(0, 0, 0);
    EXPECT_EQ(strip.pixel(1, 0), black);
    EXPECT_EQ(strip.pixel(1, 14), black);
    EXPECT_EQ(strip.pixel(2, 15), black);
    EXPECT_EQ(strip.pixel(631, 15), black);
    EXPECT_EQ(qAlpha(strip.pixel(0, 5)), 0);    // the window shows through
    EXPECT_EQ(qAlpha(strip.pixel(167, 5)), 0);  // between the thumbnails
    EXPECT_EQ(qAlpha(strip.pixel(214, 5)), 0);
    EXPECT_EQ(rgb(strip.pixel(2, 0)), rgb(brushes.background));
    EXPECT_EQ(rgb(strip.pixel(2, 7)), rgb(brushes.signal));  // silence: row 128 x 15 / 256
    // Buffer 02 lies at x 215, width 45: full scale samples on row 14.
    EXPECT_EQ(rgb(strip.pixel(215, 14)), rgb(brushes.signal));
    EXPECT_EQ(rgb(strip.pixel(259, 14)), rgb(brushes.signal));
    // Empty buffer 01: background only.
    EXPECT_EQ(rgb(strip.pixel(190, 7)), rgb(brushes.background));
}

TEST_F(WaveRenderTest, RecordingOverlayAndTheTickOverASideBuffer) {
    state.settings.SampleRate = 8000;
    fill(0, 240000);
    fill(4, 1000);
    state.store.activeIndex = 4;
    state.RecordState = 1;
    // Active buffer 4 holds only 1000 samples, so the tick's column comes from buffer 0's length
    // of 240000.
    state.CaptureWritePos = 96000;
    draw();
    // "Rec 0:12 040%" in the record colour at the top left.
    int red = 0;
    // The text is not read back. More than 20 record-coloured pixels in the top-left 200 x 30 area
    // count as drawn.
    for (int y = 0; y < 30; ++y) {
        for (int x = 0; x < 200; ++x) red += rgb(layers.viewLayer.pixel(x, y)) == rgb(brushes.record);
    }
    EXPECT_GT(red, 20);
    // The tick: column 96000 x 445 / 240000 = 178, rows 0..14 inverted.
    const QRgb inverted = rgb(brushes.background) ^ 0xffffff;
    EXPECT_EQ(rgb(layers.viewLayer.pixel(178, 14)), inverted);
    EXPECT_NE(rgb(layers.viewLayer.pixel(178, 15)), inverted);
}

TEST_F(WaveRenderTest, TickDrawsOnlyTheNewlyRecordedColumns) {
    // 44100 recorded samples out of 441000 reach column 44100 x 445 / 441000 = 44.5. So columns
    // 0..44 are redrawn, while column 200 keeps the earlier picture of silence.
    SampleBuffer& main = fill(0, 44100 * 10);
    ViewTickState tick;
    drawWaveLayer(layers.waveLayer, main, 10000, brushes);
    for (int i = 0; i < 44100; ++i) main.data[i] = 100;
    state.RecordState = 1;
    state.CaptureWritePos = 44100;
    // A recording tick only adds columns. It asks for a composition and the capture marker but no
    // full redraw, and lastDrawnPos remembers how far the picture reaches.
    const ViewTickResult r = updateViewOnTick(layers, state, tick, brushes);
    EXPECT_TRUE(r.compose);
    EXPECT_TRUE(r.showCapturePos);
    EXPECT_FALSE(r.redrawn);
    EXPECT_EQ(tick.lastDrawnPos, 44100);
    const QImage& w = layers.waveLayer;
    EXPECT_EQ(rgb(w.pixel(20, sampleRow(100))), rgb(brushes.signal));
    EXPECT_EQ(rgb(w.pixel(20, viewMiddleRow)), rgb(brushes.background));  // cleared column
    EXPECT_EQ(rgb(w.pixel(200, viewMiddleRow)), rgb(brushes.signal));     // untouched column
    EXPECT_EQ(rgb(w.pixel(20, 171)), rgb(brushes.middleLine));            // freshness bar
    EXPECT_EQ(rgb(w.pixel(200, 171)), rgb(brushes.background));

    // Composed, with nothing new after it: no drawing and no composition,
    // until something the view shows changes.
    composeViewLayers(layers, state, brushes, fonts.overlay);
    int composed = 0;
    for (int i = 0; i < 20; ++i) composed += updateViewOnTick(layers, state, tick, brushes).compose;
    EXPECT_EQ(composed, 0);
    struct Change {
        const char* name;
        std::function<void()> make;
    };
    // Each change must trigger exactly one composition. The tick reports it, and after
    // composeViewLayers with false it goes quiet again. A side buffer's new samples count, and
    // markChanged forces a composition by hand.
    const std::vector<Change> changes = {
        {"pick", [&] { main.pickPos = 500; }},
        {"block", [&] { main.blockEnd = 900; }},
        {"view", [&] { main.viewStart = 100; }},
        {"a side buffer's samples", [&] { fill(3, 1000); }},
        {"recording stopped", [&] { state.RecordState = 0; }},
        {"marked by hand", [&] { layers.shown.markChanged(); }},
    };
    for (const Change& c : changes) {
        c.make();
        EXPECT_TRUE(updateViewOnTick(layers, state, tick, brushes).compose) << c.name;
        composeViewLayers(layers, state, brushes, fonts.overlay, {}, false);
        EXPECT_FALSE(updateViewOnTick(layers, state, tick, brushes).compose) << c.name;
    }
}

// Thumbnails are drawn again when their buffer changes, not at every composition.
TEST_F(WaveRenderTest, CompositionRedrawsOnlyTheThumbnailsOfChangedBuffers) {
    fill(0, 44100);
    composeViewLayers(layers, state, brushes, fonts.overlay);
    // A mark on buffer 5's thumbnail (x 354..399) and buffer 2's (x 215..259)
    // stays while their buffers stay as they are.
    const QRgb mark = qRgb(1, 2, 3);
    layers.stripLayer.setPixel(360, 2, mark);
    layers.stripLayer.setPixel(220, 2, mark);
    fill(5, 2000);
    // With false as the last argument, only the thumbnail of buffer 5, refilled just before, is
    // drawn again. The call with default arguments draws all of them.
    composeViewLayers(layers, state, brushes, fonts.overlay, {}, false);
    EXPECT_NE(rgb(layers.stripLayer.pixel(360, 2)), rgb(mark)) << "buffer 5 changed: drawn again";
    EXPECT_EQ(rgb(layers.stripLayer.pixel(220, 2)), rgb(mark)) << "buffer 2 unchanged: left alone";
    composeViewLayers(layers, state, brushes, fonts.overlay);
    EXPECT_NE(rgb(layers.stripLayer.pixel(220, 2)), rgb(mark)) << "a full composition draws them all";
}

TEST_F(WaveRenderTest, TickFollowsTheRecordingWhenZoomed) {
    SampleBuffer& main = fill(0, 441000, 50, 0);  // span 8820
    state.settings.Follow = 1;
    state.RecordState = 1;
    ViewTickState tick;
    state.CaptureWritePos = 4000;
    // Zoom 50 gives a span of 8820. Position 4000 is column 201, well inside the view. 8000 is
    // column 403, which recentres the view on 8000 - 8820 / 2 = 3590 and asks for a scroll bar
    // sync.
    EXPECT_FALSE(updateViewOnTick(layers, state, tick, brushes).redrawn);
    EXPECT_EQ(main.viewStart, 0);
    state.CaptureWritePos = 8000;  // column 403: past the margin
    const ViewTickResult r = updateViewOnTick(layers, state, tick, brushes);
    EXPECT_TRUE(r.redrawn);
    EXPECT_TRUE(r.syncScrollBar);
    EXPECT_EQ(main.viewStart, 8000 - 4410);

    // Without Follow the view stays.
    state.settings.Follow = 0;
    state.CaptureWritePos = 20000;
    updateViewOnTick(layers, state, tick, brushes);
    EXPECT_EQ(main.viewStart, 8000 - 4410);

    // The loop wrapped: everything is drawn afresh.
    state.CaptureWritePos = 4000;
    // A position that went back from 20000 to 4000 makes the tick redraw the whole layer.
    EXPECT_TRUE(updateViewOnTick(layers, state, tick, brushes).redrawn);
}

TEST_F(WaveRenderTest, TickFollowsThePlaybackWhenZoomed) {
    SampleBuffer& side = fill(6, 40000, 4, 0);  // span 10000
    state.store.activeIndex = 6;
    state.settings.Follow = 1;
    state.PlayState = 2;
    ViewTickState tick;
    state.PlayShownPos = 5000;
    // With Follow set and span 10000, position 5000 only moves the marker, yet the scroll bar is
    // still synced. 9000 reaches column 400, and the view recentres at 9000 - 5000 = 4000.
    ViewTickResult r = updateViewOnTick(layers, state, tick, brushes);
    EXPECT_TRUE(r.compose);
    EXPECT_TRUE(r.syncScrollBar);
    EXPECT_FALSE(r.redrawn);
    state.PlayShownPos = 9000;  // column 400
    r = updateViewOnTick(layers, state, tick, brushes);
    EXPECT_TRUE(r.redrawn);
    EXPECT_EQ(side.viewStart, 4000);

    side.zoom = 1;
    // At zoom 1 the whole buffer is in view, and the tick composes without asking for a scroll bar
    // sync.
    r = updateViewOnTick(layers, state, tick, brushes);
    EXPECT_TRUE(r.compose);
    EXPECT_FALSE(r.syncScrollBar);
}

namespace {

// Writes a sine of the given amplitude from sample from onward, each value rounded to the nearest
// integer.
void steadyTone(SampleBuffer& b, double hz, int32_t rate, int amplitude, int32_t from = 0) {
    for (int32_t i = from; i < b.length; ++i)
        b.data[i] = static_cast<int8_t>(std::lround(amplitude * std::sin(2 * M_PI * hz * i / rate)));
}

// Rows of column x in the signal colour, top to bottom.
std::vector<int> signalRows(const QImage& image, int x, QRgb signal) {
    std::vector<int> rows;
    for (int y = 0; y < viewHeight; ++y) {
        if (rgb(image.pixel(x, y)) == rgb(signal)) rows.push_back(y);
    }
    return rows;
}

}  // namespace

// A minute at 22050 Hz: the dots fall a whole number of cycles apart (or
// nearly), so a steady tone draws a slow curve or a flat line; the envelope
// draws it as what it is, a band from its lowest to its highest sample.
TEST_F(WaveRenderTest, EnvelopeShowsASteadyToneAsAFilledBandWhateverItsFrequency) {
    // 22050 x 12 / 132 = 2004.5 Hz has an 11-sample period, so a 132-sample dot step repeats one
    // phase, while 2000 Hz drifts slowly. 1000 Hz and 3100 Hz are held only to the envelope
    // checks.
    for (double hz : {2000.0, 22050.0 * 12 / 132, 1000.0, 3100.0}) {
        SampleBuffer& b = fill(0, 22050 * 60);
        steadyTone(b, hz, 22050, 100);
        drawWaveLayer(layers.waveLayer, b, 10000, brushes, WaveStyle::Envelope);
        int full = 0;
        for (int x = 0; x < viewWidth; ++x) {
            const std::vector<int> rows = signalRows(layers.waveLayer, x, brushes.signal);
            ASSERT_FALSE(rows.empty()) << hz << " Hz, column " << x;
            // One unbroken line from the lowest sample's row to the highest's.
            EXPECT_EQ(rows.back() - rows.front() + 1, static_cast<int>(rows.size())) << hz << " Hz, column " << x;
            EXPECT_LE(rows.front(), sampleRow(-99)) << hz << " Hz, column " << x;
            EXPECT_GE(rows.back(), sampleRow(99)) << hz << " Hz, column " << x;
            full += rows.front() <= sampleRow(-99) && rows.back() >= sampleRow(99);
        }
        EXPECT_EQ(full, viewWidth) << hz;

        drawWaveLayer(layers.waveLayer, b, 10000, brushes, WaveStyle::Dots);
        int dotsFull = 0;
        for (int x = 0; x < viewWidth; ++x) {
            const std::vector<int> rows = signalRows(layers.waveLayer, x, brushes.signal);
            dotsFull += !rows.empty() && rows.front() <= sampleRow(-99) && rows.back() >= sampleRow(99);
        }
        if (hz != 1000.0 && hz != 3100.0) {
            // With dots, fewer than half the columns reach both peaks at these two frequencies.
            EXPECT_LT(dotsFull, viewWidth / 2) << hz << " Hz: the dots alias";
        }
    }
}

TEST_F(WaveRenderTest, EnvelopeOfAZoomedViewTakesOnlyItsOwnSamples) {
    // Ten samples a column and a five-sample pattern put both 60 and -20 in each column. The
    // extremes at 8899 and 13350 lie just outside the 8900..13349 view and must not widen columns
    // 0 or 444.
    SampleBuffer& b = fill(0, 44500, 10, 8900);  // span 4450: ten samples a column
    for (int32_t i = 0; i < b.length; ++i) b.data[i] = static_cast<int8_t>(i % 5 == 3 ? 60 : -20);
    b.data[8899] = 127;   // just before the view
    b.data[13350] = -128;  // the first sample after it
    drawWaveLayer(layers.waveLayer, b, 10000, brushes, WaveStyle::Envelope);
    for (int x : {0, 200, 444}) {
        const std::vector<int> rows = signalRows(layers.waveLayer, x, brushes.signal);
        ASSERT_FALSE(rows.empty());
        EXPECT_EQ(rows.front(), sampleRow(-20)) << x;
        EXPECT_EQ(rows.back(), sampleRow(60)) << x;
    }
}

// The recording redraws the columns it filled; after any number of ticks the
// picture is the one a full redraw gives, but for the freshness bar.
TEST_F(WaveRenderTest, EnvelopeRecordingIncrementsAddUpToAFullRedraw) {
    // Envelope is switched on so the tick's increments can match the envelope-style full redraw
    // below.
    state.settings.Envelope = 1;
    SampleBuffer& main = fill(0, 22050 * 10);
    drawWaveLayer(layers.waveLayer, main, 10000, brushes, WaveStyle::Envelope);
    std::vector<int8_t> recorded(static_cast<size_t>(main.length));
    for (size_t i = 0; i < recorded.size(); ++i)
        recorded[i] = static_cast<int8_t>(std::lround((i / 9000 % 3 + 1) * 30 * std::sin(0.7 * static_cast<double>(i))));
    state.RecordState = 1;
    ViewTickState tick;
    // Each tick copies in only the 4000 samples just recorded, as a capture fills the buffer, and
    // none may fall back to a full redraw.
    for (int32_t pos = 4000; pos < 150000; pos += 4000) {
        std::copy(recorded.begin() + pos - 4000, recorded.begin() + pos, main.data.get() + pos - 4000);
        state.CaptureWritePos = pos;
        ASSERT_FALSE(updateViewOnTick(layers, state, tick, brushes).redrawn);
    }
    QImage full(viewWidth, viewHeight, QImage::Format_RGB32);
    drawWaveLayer(full, main, 10000, brushes, WaveStyle::Envelope);
    for (int x = 0; x < viewWidth; ++x) {
        // The bottom three rows are left out because the freshness bar differs there.
        for (int y = 0; y < viewHeight - 3; ++y)
            ASSERT_EQ(rgb(layers.waveLayer.pixel(x, y)), rgb(full.pixel(x, y))) << x << "," << y;
    }
    // The bar under the newest columns.
    EXPECT_EQ(rgb(layers.waveLayer.pixel(markerColumn(main, 146000), viewHeight - 1)), rgb(brushes.middleLine));
    EXPECT_EQ(rgb(layers.waveLayer.pixel(10, viewHeight - 1)), rgb(brushes.background));
}

TEST_F(WaveRenderTest, PingTicksStandAtTheTopEdgeOverTheBlockButNotInTheWaveform) {
    SampleBuffer& b = fill(0, 1000);
    b.blockStart = 0;
    b.blockEnd = 600;  // columns 0..266 inverted
    // Pings map at 0.445 columns per sample: 100, 500 and 700 give columns 44, 222 and 311. 1200
    // lies past the 1000 samples and draws nothing.
    const std::vector<int32_t> pings = {100, 500, 700, 1200};
    drawWaveLayer(layers.waveLayer, b, 10000, brushes);
    const QImage before = layers.waveLayer.copy();
    composeViewLayers(layers, state, brushes, fonts.overlay, pings);
    EXPECT_EQ(columnsOf(brushes.playPos, 0), (std::set<int>{44, 222, 311}));
    EXPECT_EQ(columnsOf(brushes.playPos, pingTickHeight - 1), (std::set<int>{44, 222, 311}));
    EXPECT_TRUE(columnsOf(brushes.playPos, pingTickHeight).empty());
    // The ticks go only into the composed view layer; the wave layer still equals the copy taken
    // before.
    EXPECT_EQ(layers.waveLayer, before);

    // Scrolled away: none; an empty buffer: none.
    b.zoom = 4;
    b.viewStart = 600;
    composeViewLayers(layers, state, brushes, fonts.overlay, pings);
    // At zoom 4 from 600 the view spans 600..849, so only 700 shows, at (700 - 600) x 445 / 250 =
    // 178.
    EXPECT_EQ(columnsOf(brushes.playPos, 0), (std::set<int>{178}));
    state.store.activeIndex = 7;
    composeViewLayers(layers, state, brushes, fonts.overlay, pings);
    EXPECT_TRUE(columnsOf(brushes.playPos, 0).empty());
}
