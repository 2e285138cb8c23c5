#pragma once

#include "app/app_state.h"
#include "view/view_layers.h"
#include "view/view_style.h"

#include <cstdint>
#include <span>

// Drawing of the wave view into its layers, by direct pixel writes. The window
// shows the layers; nothing here touches a widget.

// How the waveform is drawn: a dot every `dotStep` samples, or each column
// as a line from its smallest to its largest sample (the "Envelope" option).
enum class WaveStyle { Dots, Envelope };
WaveStyle waveStyleOf(const Settings& s);

// Background and waveform of the active buffer into `waveLayer`.
void drawWaveLayer(QImage& waveLayer, const SampleBuffer& b, int32_t pixelDensity,
                   const ViewBrushes& brushes, WaveStyle style = WaveStyle::Dots);

// The thumbnail strip, then `viewLayer` from `waveLayer` with block, markers,
// middle line, the recording overlay and a short tick at the top edge over
// each of `pingStarts` in view. A stored zoom of 0 becomes 1; the progress
// overlay of a decode that has ended is dropped. Without `allThumbnails` only
// the thumbnails whose buffer changed are drawn again.
void composeViewLayers(ViewLayers& layers, AppState& state, const ViewBrushes& brushes,
                       const QFont& overlayFont, std::span<const int32_t> pingStarts = {},
                       bool allThumbnails = true);

// Rows of a ping's tick, from the top edge down.
inline constexpr int pingTickHeight = 8;

// A w x h picture of n samples (or none) at (x, y) of `target`.
void drawThumbnail(QImage& target, int x, int y, int w, int h, const int8_t* samples, int32_t n,
                   const ViewBrushes& brushes);

// Redraws the columns of `waveLayer` that the recording filled between
// `lastDrawnPos` and `capturePos`, with the freshness bar under them. False
// when neither position is in view and nothing was drawn.
bool drawRecordingIncrement(QImage& waveLayer, const SampleBuffer& main, int32_t lastDrawnPos,
                            int32_t capturePos, int32_t pixelDensity, const ViewBrushes& brushes,
                            WaveStyle style = WaveStyle::Dots);

// What the 100 ms tick leaves the window to do after its drawing.
struct ViewTickResult {
    bool showCapturePos = false;  // label 1070 shows the capture position
    bool syncScrollBar = false;   // the view scroll bar follows a moved view
    bool compose = false;         // recompose and show the view
    bool redrawn = false;         // waveLayer was drawn in full
};

// The wave view's share of the tick: new recorded columns, following the
// record and play positions, and when to recompose.
struct ViewTickState {
    int32_t lastDrawnPos = 0;  // capture position up to which waveLayer shows the recording
};
ViewTickResult updateViewOnTick(ViewLayers& layers, AppState& state, ViewTickState& tick,
                                const ViewBrushes& brushes);
