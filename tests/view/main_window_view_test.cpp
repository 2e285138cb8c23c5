/*
 * Tests the main window's wave view by sending synthetic Qt mouse and wheel events to the central
 * widget, then reading back the main buffer's state, the panel's label texts and enabled flags,
 * and the pixels of the rendered layers. The fixture's start() must succeed before any helper is
 * used. Client x 170 is the view's left edge, so the examples below subtract 170 to get a view
 * column. Several expected positions follow sample = column × 1323000 / 445, truncated.
 */
#include "support/main_window_fixture.h"
#include "view/request_scroll_bar.h"
#include "view/view_style.h"
#include "view/wave_geometry.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QLineEdit>
#include <QMouseEvent>
#include <QWheelEvent>

// Lets gtest print QString values in failure messages as quoted text.
void PrintTo(const QString& s, std::ostream* os) { *os << '"' << s.toStdString() << '"'; }

namespace {

// Keeps only the low 24 bits, dropping alpha, so grabbed pixels compare equal to opaque brush
// colours.
QRgb rgb(QRgb v) { return v & 0xffffff; }

class WaveViewWindowTest : public MainWindowTest {
protected:
    // A fatal failure here skips the test body, so every test starts with a started window.
    void SetUp() override { ASSERT_TRUE(start()); }

    QWidget* client() const { return window->centralWidget(); }

    // The point is client-relative, and the global position comes from mapToGlobal. sendEvent
    // delivers the event synchronously, so state can be checked on the next line. button is the
    // one that changed; held is the set down after the event.
    void mouse(QEvent::Type type, QPoint at, Qt::MouseButton button, Qt::MouseButtons held) {
        QMouseEvent e(type, QPointF(at), client()->mapToGlobal(QPointF(at)), button, held, Qt::NoModifier);
        QApplication::sendEvent(client(), &e);
    }

    // Presses at the first x, moves through each following x with the left button held, and
    // releases at the last x. xs must hold at least one x; a single x is a click without movement.
    void leftDrag(std::initializer_list<int> xs, int y = 100) {
        auto x = xs.begin();
        mouse(QEvent::MouseButtonPress, {*x, y}, Qt::LeftButton, Qt::LeftButton);
        for (++x; x != xs.end(); ++x) mouse(QEvent::MouseMove, {*x, y}, Qt::NoButton, Qt::LeftButton);
        mouse(QEvent::MouseButtonRelease, {*(xs.end() - 1), y}, Qt::LeftButton, Qt::NoButton);
    }

    // Always turns the wheel at client (300, 100), inside the view. delta is the vertical angle
    // delta, where 120 is one notch. shift chooses zoom over scroll.
    void wheel(int delta, bool shift) {
        const QPointF at(300, 100);
        QWheelEvent e(at, client()->mapToGlobal(at), QPoint(), QPoint(0, delta), Qt::NoButton,
                      shift ? Qt::ShiftModifier : Qt::NoModifier, Qt::NoScrollPhase, false);
        QApplication::sendEvent(client(), &e);
    }

    RequestScrollBar* bar(Ctl id) const { return window->scrollBar(id); }

    SampleBuffer& main() { return state.store.main(); }
};

}  // namespace

// Pressing at 300 and dragging left to 200 spans columns 130 to 30 and gives blockStart >
// blockEnd. The block wraps: 1323000 − 386494 + 89191 = 1025697 samples, as the label shows.
TEST_F(WaveViewWindowTest, LeftDragToTheLeftMarksAWrappedBlock) {
    leftDrag({300, 250, 200});
    EXPECT_EQ(main().blockStart, 386494);
    EXPECT_EQ(main().blockEnd, 89191);
    EXPECT_EQ(labelText(Ctl::BlockLabel), "B:0386494-0089191(1025697)");
    EXPECT_TRUE(enabled(Ctl::Cut));
    EXPECT_FALSE(enabled(Ctl::ZoomIn));  // wrapped blocks are not zoomed onto

    // The view shows it: the columns from 130 on and before 30 are inverted.
    const ViewBrushes brushes = createViewBrushes(state.settings);
    // grab renders the view widget now. An inverted column reads as background XOR 0xffffff;
    // column 29 is the first column left of the wrapped part that is not inverted.
    const QImage shown = window->waveViewArea()->grab().toImage();
    EXPECT_EQ(rgb(shown.pixel(131, 10)), rgb(brushes.background) ^ 0xffffff);
    EXPECT_EQ(rgb(shown.pixel(28, 10)), rgb(brushes.background) ^ 0xffffff);
    EXPECT_EQ(rgb(shown.pixel(29, 10)), rgb(brushes.background));
    EXPECT_EQ(rgb(shown.pixel(80, 10)), rgb(brushes.background));
}

// A press and release at one x, with no move between, clears the block to 0–0 and disables Cut.
TEST_F(WaveViewWindowTest, ClickWithoutMovingRemovesTheBlock) {
    leftDrag({300, 400});
    EXPECT_TRUE(main().hasBlock());
    EXPECT_TRUE(enabled(Ctl::ZoomIn));
    leftDrag({350});
    EXPECT_EQ(main().blockStart, 0);
    EXPECT_EQ(main().blockEnd, 0);
    EXPECT_EQ(labelText(Ctl::BlockLabel), "B:0000000-0000000(0000000)");
    EXPECT_FALSE(enabled(Ctl::Cut));
}

// The press position decides: a press at x 170, the view's edge, marks no block even though the
// drag ends inside the view.
TEST_F(WaveViewWindowTest, PressOnTheViewsLeftEdgeIsOutsideTheHitArea) {
    leftDrag({170, 300});
    EXPECT_FALSE(main().hasBlock());
}

// x 392 is column 222: 222 × 1323000 / 445 = 660013.
TEST_F(WaveViewWindowTest, RightDragSetsThePick) {
    mouse(QEvent::MouseButtonPress, {392, 100}, Qt::RightButton, Qt::RightButton);
    EXPECT_EQ(labelText(Ctl::PickLabel), "P:0660013");
    EXPECT_TRUE(enabled(Ctl::Pick));
    // Dragging past the right edge clamps to the last column, 444 (client x 614): 444 × 1323000 /
    // 445 = 1320026, which matches the label after release.
    mouse(QEvent::MouseMove, {700, 100}, Qt::NoButton, Qt::RightButton);  // right of the view: column 444
    EXPECT_EQ(main().pickPos, sampleAt(main(), 614));
    mouse(QEvent::MouseButtonRelease, {700, 100}, Qt::RightButton, Qt::NoButton);
    EXPECT_EQ(labelText(Ctl::PickLabel), "P:1320026");
}

// Moving the mouse with no button pressed updates only the position readout, shown as
// position/length.
TEST_F(WaveViewWindowTest, MouseReadoutShowsThePositionUnderIt) {
    mouse(QEvent::MouseMove, {392, 100}, Qt::NoButton, Qt::NoButton);
    EXPECT_EQ(labelText(Ctl::PosLabel), "Pos:0660013/1323000");
    state.PlayState = 1;
    // While PlayState is 1 the readout does not follow the pointer, so it keeps 660013 even though
    // the pointer is at 170.
    mouse(QEvent::MouseMove, {170, 100}, Qt::NoButton, Qt::NoButton);
    EXPECT_EQ(labelText(Ctl::PosLabel), "Pos:0660013/1323000");  // playing shows the play position instead
    state.PlayState = 0;
    mouse(QEvent::MouseMove, {170, 100}, Qt::NoButton, Qt::NoButton);
    EXPECT_EQ(labelText(Ctl::PosLabel), "Pos:0000000/1323000");
}

// A right press just left of the view (x 168) switches both toggles to "-". A middle press inside
// the view switches them back and stores PlayPlus as 1.
TEST_F(WaveViewWindowTest, RightClickBesideTheViewAndMiddleClickSwitchTheToggles) {
    mouse(QEvent::MouseButtonPress, {168, 100}, Qt::RightButton, Qt::RightButton);
    EXPECT_EQ(caption(Ctl::PlayPlus), "-");
    EXPECT_EQ(caption(Ctl::TonePlus), "-");
    mouse(QEvent::MouseButtonPress, {400, 300}, Qt::MiddleButton, Qt::MiddleButton);
    EXPECT_EQ(caption(Ctl::PlayPlus), "+");
    EXPECT_EQ(caption(Ctl::TonePlus), "+");
    EXPECT_EQ(state.settings.PlayPlus, 1);
}

// Two shifted notches toward the user take zoom from 1 to 3. An unshifted notch away then moves
// the view by two thirds of its span: 1323000 / 3 = 441000, two thirds = 294000. The view bar is
// scaled to 30000, so 294000 / 1323000 × 30000 = 6666.
TEST_F(WaveViewWindowTest, WheelScrollsAndWithShiftZooms) {
    wheel(-120, true);  // toward the user: zoom in
    wheel(-120, true);
    EXPECT_EQ(main().zoom, 3);
    EXPECT_EQ(labelText(Ctl::ZoomLabel), "003 X");
    EXPECT_EQ(bar(Ctl::ZoomScroll)->value(), 3);
    wheel(120, false);  // away: two thirds of the view to the right
    EXPECT_EQ(main().viewStart, 294000);
    EXPECT_EQ(labelText(Ctl::ViewLabel), "V:0294000-0735000");
    EXPECT_EQ(bar(Ctl::ViewScroll)->value(), 6666);
    // Scrolling back by the same amount lands exactly on 0.
    wheel(-120, false);
    EXPECT_EQ(main().viewStart, 0);
    wheel(120, true);
    EXPECT_EQ(main().zoom, 2);
}

// Tone and speed sliders step through value tables rather than by fixed amounts. From 110, which
// is between entries, a step down gives 100 and a step up gives 125.
TEST_F(WaveViewWindowTest, SettingsSlidersFollowTheirTables) {
    state.settings.PlayTone = 110;
    state.settings.TXTone = 110;
    window->refreshPanel();
    bar(Ctl::PlayToneSlider)->triggerAction(QAbstractSlider::SliderSingleStepSub);
    EXPECT_EQ(state.settings.PlayTone, 100);
    EXPECT_EQ(labelText(Ctl::PlayToneLabel), "0100 Hz");
    EXPECT_EQ(bar(Ctl::PlayToneSlider)->value(), 100);
    state.settings.PlayTone = 110;
    bar(Ctl::PlayToneSlider)->triggerAction(QAbstractSlider::SliderSingleStepAdd);
    EXPECT_EQ(state.settings.PlayTone, 125);
    bar(Ctl::TxToneSlider)->triggerAction(QAbstractSlider::SliderSingleStepSub);
    EXPECT_EQ(state.settings.TXTone, 100);

    // setSliderPosition stands for a thumb drag. 1234 snaps to the table entry 1200, and the
    // handler sets the thumb back to 1200 as well.
    bar(Ctl::TxSpeedSlider)->setSliderPosition(1234);  // a thumb drag
    EXPECT_EQ(state.settings.TXSpeed, 1200);
    EXPECT_EQ(bar(Ctl::TxSpeedSlider)->value(), 1200);
    EXPECT_EQ(labelText(Ctl::TxSpeedLabel), "01200 lpm");

    // Both ends give the same value.
    bar(Ctl::PlayToneSlider)->triggerAction(QAbstractSlider::SliderToMinimum);
    EXPECT_EQ(labelText(Ctl::PlayToneLabel), "2000 Hz");
    bar(Ctl::DecodeSpeedSlider)->triggerAction(QAbstractSlider::SliderToMinimum);
    EXPECT_EQ(state.settings.DecodeSpeed, 20000);
    bar(Ctl::PlaySpeedSlider)->triggerAction(QAbstractSlider::SliderToMaximum);
    EXPECT_EQ(state.settings.PlaySpeed, 1);
    // The slowdown slider is reversed: position = 201 − slowdown, so slowdown 1 sits at 200.
    EXPECT_EQ(bar(Ctl::PlaySpeedSlider)->value(), 200);

    // The slowdown runs the other way: a step left is one more repetition.
    bar(Ctl::PlaySpeedSlider)->triggerAction(QAbstractSlider::SliderSingleStepSub);
    EXPECT_EQ(state.settings.PlaySpeed, 2);
    EXPECT_EQ(labelText(Ctl::PlaySpeedLabel), "002 X");
    bar(Ctl::PlaySpeedSlider)->triggerAction(QAbstractSlider::SliderPageStepSub);
    // A page step left adds 10 repetitions: 2 + 10 = 12, shown at position 201 − 12 = 189.
    EXPECT_EQ(state.settings.PlaySpeed, 12);
    EXPECT_EQ(bar(Ctl::PlaySpeedSlider)->value(), 189);
}

// Each level slider acts only when its mixer line flag is set. Without it, the handler still
// applies the step, writing PlayVol 5000, and then disables the slider again.
TEST_F(WaveViewWindowTest, LevelSlidersWorkOnlyWithTheirMixerLine) {
    EXPECT_FALSE(enabled(Ctl::RecVolSlider));
    EXPECT_FALSE(enabled(Ctl::VolSlider));
    window->control(Ctl::RecVolSlider)->setEnabled(true);
    bar(Ctl::RecVolSlider)->triggerAction(QAbstractSlider::SliderSingleStepAdd);
    EXPECT_EQ(state.settings.PlayVol, 5000);
    EXPECT_FALSE(enabled(Ctl::RecVolSlider));

    state.settings.MixerLineIn = 1;
    state.settings.MixerWaveOut = 1;
    window->control(Ctl::RecVolSlider)->setEnabled(true);
    window->control(Ctl::VolSlider)->setEnabled(true);
    window->refreshPanel();
    // With both mixer flags set, steps are 500: 5000 becomes 5500.
    bar(Ctl::RecVolSlider)->triggerAction(QAbstractSlider::SliderSingleStepAdd);
    EXPECT_EQ(state.settings.PlayVol, 5500);
    // VolSlider is reversed: a step toward the minimum raises RecVol to 5500, and the thumb shows
    // 10000 − 5500 = 4500.
    bar(Ctl::VolSlider)->triggerAction(QAbstractSlider::SliderSingleStepSub);  // up is louder
    EXPECT_EQ(state.settings.RecVol, 5500);
    EXPECT_EQ(bar(Ctl::VolSlider)->value(), 4500);
}

// A thumb track of 200 on the zoom bar sets zoom 200, so the span is 1323000 / 200 = 6615. At the
// bar's maximum the view start is pulled back to length − span, so the view ends at the buffer's
// end.
TEST_F(WaveViewWindowTest, ViewScrollBarThumbAtTheEndIsPulledBack) {
    window->OnVScroll(static_cast<int>(ScrollRequest::ThumbTrack), 200, Ctl::ZoomScroll);
    EXPECT_EQ(bar(Ctl::ViewScroll)->maximum(), 29851);
    bar(Ctl::ViewScroll)->setSliderPosition(29851);
    EXPECT_EQ(main().viewStart, 1323000 - 6615);
    EXPECT_EQ(labelText(Ctl::ViewLabel), "V:1316385-1323000");
    bar(Ctl::ViewScroll)->triggerAction(QAbstractSlider::SliderToMinimum);  // either end: the last view
    EXPECT_EQ(main().viewStart, 1316385);
    // One line step is 100 samples.
    bar(Ctl::ViewScroll)->triggerAction(QAbstractSlider::SliderSingleStepSub);
    EXPECT_EQ(main().viewStart, 1316285);
}

// Buffer 4 is empty, so the zoom step leaves its zoom and the bar at 1.
TEST_F(WaveViewWindowTest, ScrollingAnEmptyBufferChangesNothing) {
    window->selectBuffer(4);
    bar(Ctl::ZoomScroll)->triggerAction(QAbstractSlider::SliderSingleStepAdd);
    EXPECT_EQ(state.store.buffers[4].zoom, 1);
    EXPECT_EQ(bar(Ctl::ZoomScroll)->value(), 1);  // the thumb stays where the handler left it
}

// Zoom In fits the view onto the block: it starts the view at blockStart, sets zoom 200 for this
// 100-sample block, and clears the block.
TEST_F(WaveViewWindowTest, ZoomInOnTheBlockAndZoomOff) {
    main().blockStart = 1000;
    main().blockEnd = 1100;
    window->updateControls();
    ASSERT_TRUE(enabled(Ctl::ZoomIn));
    click(Ctl::ZoomIn);
    EXPECT_EQ(main().zoom, 200);
    EXPECT_EQ(main().viewStart, 1000);
    EXPECT_FALSE(main().hasBlock());
    EXPECT_EQ(labelText(Ctl::ZoomLabel), "200 X");
    EXPECT_TRUE(enabled(Ctl::ZoomOff));
    EXPECT_TRUE(enabled(Ctl::Decode));  // a zoomed view is analysed as it stands
    click(Ctl::ZoomOff);
    EXPECT_EQ(main().zoom, 1);
    EXPECT_EQ(main().viewStart, 0);
    EXPECT_FALSE(enabled(Ctl::ZoomOff));
}

// With QuickView 0, scrolling updates texts at once but redraws the waveform layer only on
// EndScroll. At zoom 10 the span is 132300, and a page is two thirds of it: 88200, so the view
// becomes 88200–220500.
TEST_F(WaveViewWindowTest, WithoutQuickViewTheWaveformWaitsForTheEndOfScrolling) {
    state.settings.QuickView = 0;
    window->OnVScroll(static_cast<int>(ScrollRequest::ThumbTrack), 10, Ctl::ZoomScroll);
    window->drawWave();
    // Changing every sample makes any redraw differ from the snapshot, so an equal image proves no
    // redraw took place.
    for (int i = 0; i < main().length; ++i) main().data[i] = 127;
    const QImage before = window->layers().waveLayer.copy();
    bar(Ctl::ViewScroll)->triggerAction(QAbstractSlider::SliderPageStepAdd);
    EXPECT_EQ(window->layers().waveLayer, before);
    EXPECT_EQ(labelText(Ctl::ViewLabel), "V:0088200-0220500");  // texts follow at once
    window->OnHScroll(static_cast<int>(ScrollRequest::EndScroll), 0, Ctl::ViewScroll);
    EXPECT_NE(window->layers().waveLayer, before);
}

// The Follow caption is framed by asterisks while the button is pressed. A second click clears
// both the caption and settings.Follow.
TEST_F(WaveViewWindowTest, FollowButtonShowsItsState) {
    click(Ctl::Follow);
    EXPECT_EQ(caption(Ctl::Follow), "* Follo&w *");
    EXPECT_TRUE(pressed(Ctl::Follow));
    click(Ctl::Follow);
    EXPECT_EQ(caption(Ctl::Follow), "Follo&w");
    EXPECT_EQ(state.settings.Follow, 0);
}

// With RecordState 1 the capture worker runs, but the test advances CaptureWritePos itself. The
// periodic tick then draws the new samples and moves the record marker. 22050 samples at zoom 1
// reach column 22050 × 445 / 1323000 ≈ 7, which is where the marker is checked.
TEST_F(WaveViewWindowTest, RecordingIsDrawnEachTickAndFollowedWhenZoomed) {
    const ViewBrushes brushes = createViewBrushes(state.settings);
    state.RecordState = 1;
    // The capture worker starts its pass; its card stands still, so the test moves the position.
    ASSERT_TRUE(waitFor([&] { return audio.captureRing().capturing(); }));
    window->resetLastDrawnPos();
    for (int i = 0; i < 22050; ++i) main().data[i] = 100;
    state.CaptureWritePos = 22050;
    ASSERT_TRUE(waitFor([&] { return labelText(Ctl::PosLabel) == "Pos:0022050/1323000"; }));
    EXPECT_EQ(rgb(window->layers().waveLayer.pixel(3, sampleRow(100))), rgb(brushes.signal));
    EXPECT_EQ(rgb(window->layers().viewLayer.pixel(7, sampleRow(100))),
              rgb(brushes.record));  // record marker

    click(Ctl::Follow);
    // At zoom 50 the span is 1323000 / 50 = 26460.
    window->OnVScroll(static_cast<int>(ScrollRequest::ThumbTrack), 50, Ctl::ZoomScroll);  // span 26460
    ASSERT_EQ(main().viewStart, 0);
    for (int i = 22050; i < 26000; ++i) main().data[i] = -100;
    state.CaptureWritePos = 26000;  // past the margin
    // With Follow on, once the write position passes the margin, the view recentres on it: 26000 −
    // 26460 / 2 = 12770. The bar reads 12770 / 1323000 × 30000, truncated, which is 289.
    ASSERT_TRUE(waitFor([&] { return main().viewStart == 26000 - 13230; }));
    EXPECT_EQ(bar(Ctl::ViewScroll)->value(), static_cast<int>(12770.0 / 1323000 * 30000));
    state.RecordState = 0;
}

TEST_F(WaveViewWindowTest, ClockShowsTheLocalTime) {
    LocalTime t;
    t.hour = 9;
    t.minute = 5;
    t.second = 7;
    t.weekday = 0;
    // A fixed clock source makes the drawn time predictable. count tallies pixels of one colour in
    // a QRect given as (x, y, width, height).
    window->setClockSource([&t] { return t; });
    window->secondTick(0);
    const QImage& clock = window->layers().clockLayer;
    const ViewBrushes brushes = createViewBrushes(state.settings);
    auto count = [&](QRect r, QRgb color) {
        int n = 0;
        for (int y = r.top(); y <= r.bottom(); ++y) {
            for (int x = r.left(); x <= r.right(); ++x) n += rgb(clock.pixel(x, y)) == rgb(color);
        }
        return n;
    };
    EXPECT_EQ(rgb(clock.pixel(0, 0)), rgb(brushes.clockBk));
    const int timePixels = count({15, 3, 300, 55}, brushes.clockTime);
    EXPECT_GT(timePixels, 500);
    EXPECT_GT(count({326, 12, 107, 48}, brushes.clockDate), 50);

    // The same second again from the timer draws nothing; the next one does.
    window->layers().clockLayer.fill(Qt::blue);
    // With argument 1 (the timer's call), an unchanged second leaves the layer as it is; after the
    // second changes, the layer is redrawn.
    window->secondTick(1);
    EXPECT_EQ(count({15, 3, 300, 55}, brushes.clockTime), 0);
    t.second = 8;
    window->secondTick(1);
    EXPECT_GT(count({15, 3, 300, 55}, brushes.clockTime), 500);
}

TEST_F(WaveViewWindowTest, HotkeysAreNotAllowedWhileAnEditHasTheFocus) {
    QApplication::setActiveWindow(window.get());
    // hotkeysAllowed depends on the window being active, which some platforms do not grant; the
    // test is skipped there.
    if (QApplication::activeWindow() != window.get()) GTEST_SKIP() << "no active window on this platform";
    EXPECT_TRUE(window->hotkeysAllowed());
    window->control(Ctl::ToRadio)->setFocus();
    EXPECT_FALSE(window->hotkeysAllowed());
}

// The slider passes the wheel on (Qt hands an ignored wheel to the parent).
TEST_F(WaveViewWindowTest, WheelOverASliderIsLeftToTheView) {
    // The wheel is sent straight to the slider. It stays unaccepted, so Qt hands it to the parent,
    // and the slider's own setting does not move.
    QWidget* slider = window->control(Ctl::PlayToneSlider);
    const QPointF at(10, 5);
    QWheelEvent e(at, slider->mapToGlobal(at), QPoint(), QPoint(0, 120), Qt::NoButton, Qt::NoModifier,
                  Qt::NoScrollPhase, false);
    QApplication::sendEvent(slider, &e);
    EXPECT_FALSE(e.isAccepted());
    EXPECT_EQ(state.settings.PlayTone, 0);
}

TEST_F(WaveViewWindowTest, ArrowClickEndsItsScrollingAndDrawsTheWaveform) {
    state.settings.QuickView = 0;
    window->OnVScroll(static_cast<int>(ScrollRequest::ThumbTrack), 10, Ctl::ZoomScroll);
    window->drawWave();
    for (int i = 0; i < main().length; ++i) main().data[i] = 127;
    const QImage before = window->layers().waveLayer.copy();
    QWidget* scroll = window->control(Ctl::ViewScroll);
    // Three pixels in from the bar's right end is the right arrow. The press steps the view by one
    // line, 100 samples. The release ends scrolling, and only then, with QuickView 0, is the
    // waveform redrawn.
    const QPoint arrow(scroll->width() - 3, scroll->height() / 2);
    QMouseEvent press(QEvent::MouseButtonPress, QPointF(arrow), scroll->mapToGlobal(QPointF(arrow)),
                      Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(scroll, &press);
    EXPECT_EQ(main().viewStart, 100);  // one line right
    EXPECT_EQ(window->layers().waveLayer, before);
    QMouseEvent release(QEvent::MouseButtonRelease, QPointF(arrow), scroll->mapToGlobal(QPointF(arrow)),
                        Qt::LeftButton, Qt::NoButton, Qt::NoModifier);
    QApplication::sendEvent(scroll, &release);
    EXPECT_EQ(main().viewStart, 100);
    EXPECT_NE(window->layers().waveLayer, before);
}

TEST_F(WaveViewWindowTest, DecodeOverlayIsPaintedOverTheView) {
    // The overlay is transparent except for one yellow column. Composing draws it over the view
    // layer, and transparent pixels leave the view layer visible, as the check at column 101
    // shows.
    QImage overlay(viewWidth, viewHeight, QImage::Format_ARGB32_Premultiplied);
    overlay.fill(Qt::transparent);
    for (int y = 0; y < viewHeight; ++y) overlay.setPixel(100, y, qRgb(255, 255, 0));
    window->layers().decodeOverlay = overlay;
    window->composeView();
    const QImage shown = window->waveViewArea()->grab().toImage();
    EXPECT_EQ(rgb(shown.pixel(100, 10)), 0xffff00u);
    EXPECT_EQ(rgb(shown.pixel(101, 10)), rgb(window->layers().viewLayer.pixel(101, 10)));
    window->layers().decodeOverlay = QImage();
    // After the overlay is cleared, a fresh grab no longer shows the yellow, with no composeView
    // call in between.
    EXPECT_NE(rgb(window->waveViewArea()->grab().toImage().pixel(100, 10)), 0xffff00u);
}

TEST_F(WaveViewWindowTest, ShowingOrRestoringTheWindowDrawsAfresh) {
    const ViewBrushes brushes = createViewBrushes(state.settings);
    EXPECT_EQ(rgb(window->layers().clockLayer.pixel(0, 0)), rgb(brushes.clockBk));
    EXPECT_EQ(rgb(window->layers().waveLayer.pixel(0, 0)), rgb(brushes.background));
    // Blue marks the layer as stale. Minimizing and then restoring the window must redraw the
    // background.
    window->layers().waveLayer.fill(Qt::blue);
    window->setWindowState(Qt::WindowMinimized);
    window->setWindowState(Qt::WindowNoState);
    EXPECT_EQ(rgb(window->layers().waveLayer.pixel(0, 0)), rgb(brushes.background));
}
