#pragma once

#include "app/app_state.h"
#include "view/view_layers.h"
#include "view/view_style.h"

#include <cstdint>

// Drawing of the wave view into its layers, by direct pixel writes. The window
// shows the layers; nothing here touches a widget.

// Background and waveform dots of the active buffer into `waveLayer`.
void drawWaveLayer(QImage& waveLayer, const SampleBuffer& b, int32_t pixelDensity,
                   const ViewBrushes& brushes);

// The thumbnail strip, then `viewLayer` from `waveLayer` with block, markers,
// middle line and the recording overlay. A stored zoom of 0 becomes 1; the
// progress overlay of a decode that has ended is dropped. Without
// `allThumbnails` only the thumbnails whose buffer changed are drawn again.
void composeViewLayers(ViewLayers& layers, AppState& state, const ViewBrushes& brushes,
                       const QFont& overlayFont, bool allThumbnails = true);

// A w x h picture of n samples (or none) at (x, y) of `target`.
void drawThumbnail(QImage& target, int x, int y, int w, int h, const int8_t* samples, int32_t n,
                   const ViewBrushes& brushes);

// Redraws the columns of `waveLayer` that the recording filled between
// `lastDrawnPos` and `capturePos`, with the freshness bar under them. False
// when neither position is in view and nothing was drawn.
bool drawRecordingIncrement(QImage& waveLayer, const SampleBuffer& main, int32_t lastDrawnPos,
                            int32_t capturePos, int32_t pixelDensity, const ViewBrushes& brushes);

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
