#pragma once

#include "view/view_style.h"
#include "view/wave_render.h"

class BandController;
class QAction;

// What the main window keeps for its wave view between commands.
struct WaveViewState {
    BandController* band = nullptr;  // the waterfall and level meter beside the view; a child of the window
    ViewBrushes brushes;
    ViewFonts fonts;
    ViewTickState tick;
    bool clockKeyed = false;     // the clock panel shows the transmitter keyed
    QAction* clockUtc = nullptr;  // Tools, "Clock in UTC"
    bool dragActive = false;  // a press in the view is being followed
    int lastMouseX = -1;      // window x last acted on; -1 right after a press
};
