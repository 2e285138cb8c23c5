#pragma once

#include "app/local_time.h"
#include "view/view_style.h"

#include <QImage>

// The clock panel: the date in the locale's short form and the weekday at the
// right, the time in large figures at the left.
void drawClockPanel(QImage& clockLayer, const LocalTime& now, const ViewBrushes& brushes,
                    const ViewFonts& fonts);
