#pragma once

#include "view/view_geometry_constants.h"

#include <QImage>

// The wave view's drawing surfaces. `waveLayer` holds the waveform (and the
// Analyze trace drawn over it), `viewLayer` the composed picture with markers
// and the thumbnail strip, `clockLayer` the clock panel. `decodeOverlay` is
// painted transparently over the view while a decode draws its progress.
struct ViewLayers {
    QImage waveLayer{viewWidth, viewHeight, QImage::Format_RGB32};
    QImage viewLayer{viewWidth, viewHeight, QImage::Format_RGB32};
    QImage clockLayer{451, 58, QImage::Format_RGB32};
    QImage decodeOverlay;  // null when nothing is drawn over the view
};
