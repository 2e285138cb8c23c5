#pragma once

#include "view/view_geometry_constants.h"
#include "view/view_shown.h"

#include <QImage>

// The wave view's drawing surfaces. `waveLayer` holds the waveform (and the
// Analyze trace drawn over it), `viewLayer` the composed picture with markers,
// `stripLayer` the thumbnail strip above the view (window rows 20..35, clear
// where the window shows through), `clockLayer` the clock panel, of which the
// window shows the top 58 rows (with `clockOverlay` over it). `decodeOverlay` is painted transparently over
// the view while a decode draws its progress; once the decode has ended
// (`decodeOverlayEnded`) the next composition drops it.
struct ViewLayers {
    QImage waveLayer{viewWidth, viewHeight, QImage::Format_RGB32};
    QImage viewLayer{viewWidth, viewHeight, QImage::Format_RGB32};
    QImage stripLayer{stripWidth, stripHeight, QImage::Format_ARGB32_Premultiplied};
    QImage clockLayer{clockWidth, clockLayerHeight, QImage::Format_RGB32};
    // The period's line and bar, and "TX" while keyed, over the clock.
    QImage clockOverlay{clockWidth, clockLayerHeight, QImage::Format_ARGB32_Premultiplied};
    QImage decodeOverlay;  // null when nothing is drawn over the view
    bool decodeOverlayEnded = false;
    ViewShown shown;  // what the last composition showed
};
