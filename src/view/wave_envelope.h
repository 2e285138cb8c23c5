#pragma once

#include "buffers/sample_buffer.h"
#include "view/view_geometry_constants.h"

#include <array>
#include <cstdint>

// The envelope view: each column of the wave view as a line from the
// smallest to the largest sample that falls into it, over all samples of the
// column, so a burst of tone shows as a filled band whatever its frequency.

struct ColumnExtent {
    int8_t low = 127;
    int8_t high = -128;

    bool empty() const { return low > high; }
    bool operator==(const ColumnExtent&) const = default;
};

using ColumnExtents = std::array<ColumnExtent, viewWidth>;

// The extents of columns firstColumn..endColumn - 1 of the view of `b` (the
// others are left as they are): a full redraw asks for 0..445, the recording
// for the columns it redraws. A sample s of viewStart..min(viewStart + span,
// length) - 1 falls into the column of a full redraw's dots,
// trunc((s - viewStart) x 445 / span). A column no sample falls into (a view
// of fewer than 445 samples) comes back empty.
void envelopeColumns(const SampleBuffer& b, int firstColumn, int endColumn, ColumnExtents& out);

// The same, one sample at a time: the rule the fast one is checked against.
void envelopeColumnsPlain(const SampleBuffer& b, int firstColumn, int endColumn, ColumnExtents& out);
