/*
 * Draws the wave view into QImage layers by writing pixels directly. drawWaveLayer paints the
 * background and waveform of a buffer, and drawRecordingIncrement patches only the columns a
 * recording has added. composeViewLayers rebuilds viewLayer from waveLayer on every call and puts
 * the block, markers, middle line, recording overlay and ping ticks on top, after updating the
 * thumbnail strip. updateViewOnTick chooses which of these run on a tick and reports what the
 * window must do after them.
 */
#include "view/wave_render.h"
#include "view/panel_texts.h"
#include "view/wave_envelope.h"
#include "view/wave_geometry.h"

#include <QPainter>
#include <algorithm>
#include <cstring>

namespace {

// XOR with this mask flips red, green and blue and keeps alpha, so inverting twice restores a
// pixel.
constexpr QRgb inverseMask = 0x00ffffff;

// Scanlines are read as QRgb, so every layer must use 32 bits per pixel.
inline QRgb* row(QImage& image, int y) { return reinterpret_cast<QRgb*>(image.scanLine(y)); }

void fillRect(QImage& image, int x1, int y1, int x2, int y2, QRgb color) {
    x1 = std::max(x1, 0);
    y1 = std::max(y1, 0);
    x2 = std::min(x2, image.width());
    y2 = std::min(y2, image.height());
    // Bounds are clipped to the image; max(x1, x2) turns a range that clipping reversed into an
    // empty one.
    for (int y = y1; y < y2; ++y) std::fill(row(image, y) + x1, row(image, y) + std::max(x1, x2), color);
}

void invertRect(QImage& image, int x1, int y1, int x2, int y2) {
    x1 = std::max(x1, 0);
    y1 = std::max(y1, 0);
    x2 = std::min(x2, image.width());
    y2 = std::min(y2, image.height());
    for (int y = y1; y < y2; ++y) {
        QRgb* line = row(image, y);
        for (int x = x1; x < x2; ++x) line[x] ^= inverseMask;
    }
}

void invertColumns(QImage& image, int x1, int x2) { invertRect(image, x1, 0, x2, image.height()); }

void fillColumn(QImage& image, int x, QRgb color) { fillRect(image, x, 0, x + 1, image.height(), color); }

// Only x is checked; y comes from sampleRow, which gives rows 0..171.
inline void setDot(QImage& image, int x, int y, QRgb color) {
    if (x >= 0 && x < viewWidth) row(image, y)[x] = color;
}

// The block, possibly wrapped round the buffer's end; at least one column wide
// unless it wraps.
void invertBlock(QImage& image, const SampleBuffer& b) {
    const int32_t vs = b.viewStart;
    const int32_t ve = viewEnd(b);
    if (b.blockStart < b.blockEnd) {
        const bool hasLeft = b.blockStart < vs || b.blockStart <= ve;
        const bool hasRight = b.blockEnd >= ve || b.blockEnd >= vs;
        if (!hasLeft || !hasRight) return;
        // Both ends are clipped to the view before becoming columns, so x1 and x2 stay within
        // 0..445.
        const int32_t left = b.blockStart < vs ? vs : b.blockStart;
        const int32_t right = b.blockEnd >= ve ? ve : b.blockEnd;
        const int x1 = markerColumn(b, left);
        int x2 = markerColumn(b, right);
        // A block narrower than one column still shows as one column.
        if (x1 == x2) x2 = x1 + 1;
        invertColumns(image, x1, x2);
    } else if (b.blockStart > b.blockEnd) {
        // A wrapped block (start past end) inverts from the left edge to blockEnd and from
        // blockStart to the right edge; start equal to end shows nothing.
        if (b.blockEnd >= vs)
            invertColumns(image, 0, b.blockEnd >= ve ? viewWidth : markerColumn(b, b.blockEnd));
        if (b.blockStart <= ve)
            invertColumns(image, b.blockStart <= vs ? 0 : markerColumn(b, b.blockStart), viewWidth);
    }
}

void drawMarker(QImage& image, const SampleBuffer& b, int32_t pos, QRgb color) {
    // A marker at viewEnd lands on column 445, which the viewWidth-wide layer clips away.
    if (b.viewStart <= pos && pos <= viewEnd(b)) fillColumn(image, markerColumn(b, pos), color);
}

// The strip in full, or only the thumbnails whose buffer changed since `shown`.
void drawStrip(QImage& strip, const AppState& state, const ViewShown& shown, bool all, const ViewBrushes& brushes) {
    static constexpr int thumbX[bufferCount] = {2, 168, 215, 261, 308, 354, 401, 447, 494, 540, 587};
    static constexpr int thumbW[bufferCount] = {165, 46, 45, 46, 45, 46, 45, 46, 45, 46, 45};
    // With no record of what was shown, every thumbnail is drawn.
    all = all || !shown.current;
    if (all) {
        strip.fill(Qt::transparent);
        const QRgb pen = qRgb(0, 0, 0);
        fillRect(strip, 1, 0, 2, thumbnailHeight, pen);
        fillRect(strip, 2, thumbnailHeight, stripWidth, thumbnailHeight + 1, pen);
    }
    for (int n = 0; n < bufferCount; ++n) {
        // Only thumbnails whose shown state differs from the record are drawn again.
        if (!all && thumbnailShownNow(state, n) == shown.thumbnails[static_cast<size_t>(n)]) continue;
        const SampleBuffer& b = state.store.buffers[n];
        drawThumbnail(strip, thumbX[n], 0, thumbW[n], thumbnailHeight, b.data.get(), b.length, brushes);
    }
}

// Columns first..end - 1 as lines from their smallest to their largest sample.
void drawEnvelopeColumns(QImage& waveLayer, const SampleBuffer& b, int first, int end, QRgb color) {
    ColumnExtents extents;
    envelopeColumns(b, first, end, extents);
    for (int c = std::max(first, 0); c < std::min(end, viewWidth); ++c) {
        const ColumnExtent e = extents[static_cast<size_t>(c)];
        // Rows run from low to high inclusive; e.g. -128 and 127 fill rows 0..171.
        if (!e.empty()) fillRect(waveLayer, c, sampleRow(e.low), c + 1, sampleRow(e.high) + 1, color);
    }
}

void copyLayer(QImage& to, const QImage& from) {
    // memcpy only when format and size match; otherwise a converted, scaled copy gives viewLayer
    // the view's size.
    if (from.format() == to.format() && from.size() == to.size()) {
        std::memcpy(to.bits(), from.constBits(), static_cast<size_t>(from.sizeInBytes()));
    } else {
        to = from.convertToFormat(QImage::Format_RGB32).scaled(viewWidth, viewHeight);
    }
}

}  // namespace

WaveStyle waveStyleOf(const Settings& s) { return s.Envelope ? WaveStyle::Envelope : WaveStyle::Dots; }

void drawWaveLayer(QImage& waveLayer, const SampleBuffer& b, int32_t pixelDensity,
                   const ViewBrushes& brushes, WaveStyle style) {
    // The background is filled first, so a buffer without samples shows blank.
    waveLayer.fill(brushes.background);
    if (!b.holdsSamples()) return;
    if (style == WaveStyle::Envelope) {
        drawEnvelopeColumns(waveLayer, b, 0, viewWidth, brushes.signal);
        return;
    }
    const int32_t samples = span(b);
    const int32_t step = dotStep(b, pixelDensity);
    // One scale for the whole pass, so every dot rounds the way dotColumn does in the envelope and
    // increment code.
    const float k = dotScale(samples);
    int32_t e = b.viewStart + samples;
    if (e >= b.length) e = b.length - 1;
    const int8_t* data = b.data.get();
    // Dots sit at offsets that are multiples of step from viewStart, the grid
    // drawRecordingIncrement also keeps.
    for (int32_t s = std::max(b.viewStart, 0); s < e; s += step) {
        setDot(waveLayer, dotColumn(s - b.viewStart, k), sampleRow(data[s]), brushes.signal);
    }
}

void drawThumbnail(QImage& target, int x, int y, int w, int h, const int8_t* samples, int32_t n,
                   const ViewBrushes& brushes) {
    fillRect(target, x, y, x + w, y + h, brushes.background);
    if (!samples || n <= 0) return;
    // i steps by 0.2, so five samples land in each column; since i < w, j stays below n.
    for (double i = 0.0; i < w; i += 0.2) {
        const auto j = static_cast<int64_t>(n * i / w);
        const auto u = static_cast<uint8_t>(samples[j] + 128);
        const int px = x + static_cast<int>(i);
        // Adding 128 maps -128..127 onto 0..255, so py stays within y..y + h - 1.
        const int py = y + u * h / 256;
        if (px < target.width() && py < target.height()) row(target, py)[px] = brushes.signal;
    }
}

void composeViewLayers(ViewLayers& layers, AppState& state, const ViewBrushes& brushes,
                       const QFont& overlayFont, std::span<const int32_t> pingStarts, bool allThumbnails) {
    // The ended decode's overlay is dropped once and the flag cleared.
    if (layers.decodeOverlayEnded) {
        layers.decodeOverlay = QImage();
        layers.decodeOverlayEnded = false;
    }
    BufferStore& store = state.store;
    drawStrip(layers.stripLayer, state, layers.shown, allThumbnails, brushes);
    // Zoom is corrected before viewShownNow records the state, so the record holds the corrected
    // zoom.
    if (store.hasActive() && store.active().zoom == 0) store.active().zoom = 1;
    // The record is taken after the strip is drawn, so the next call compares against what was
    // just shown.
    layers.shown = viewShownNow(state);
    if (!store.hasActive()) return;
    SampleBuffer& b = store.active();

    QImage& view = layers.viewLayer;
    // Rebuilding from waveLayer on every call keeps earlier markers and inversions from piling up.
    copyLayer(view, layers.waveLayer);
    if (b.holdsSamples()) {
        invertBlock(view, b);
        if (b.pickPos > 1) drawMarker(view, b, b.pickPos, brushes.pick);
    }
    if (state.PlayState != 0) drawMarker(view, b, state.PlayShownPos, brushes.playPos);
    const int32_t capture = state.CaptureWritePos;
    // The capture marker only shows while the main buffer is the active one.
    if (capture != 0 && store.activeIndex == mainBufferIndex) drawMarker(view, b, capture, brushes.record);
    fillRect(view, 0, viewMiddleRow, viewWidth, viewMiddleRow + 1, brushes.middleLine);

    const int32_t recordState = state.RecordState;
    const int32_t mainLength = store.main().length;
    if (recordState != 0) {
        QPainter p(&view);
        p.setFont(overlayFont);
        p.setPen(QColor::fromRgb(brushes.record));
        p.setBackgroundMode(Qt::OpaqueMode);
        p.setBackground(QColor::fromRgb(brushes.background));
        p.drawText(QRect(1, 1, 199, 99), Qt::AlignLeft | Qt::AlignTop,
                   QString::fromStdString(recordingText(capture, state.settings.SampleRate, mainLength)));
    }
    if (recordState == 1 && store.activeIndex != mainBufferIndex && mainLength > 0) {
        // While recording with another buffer active, a one-column mark shows the capture's place
        // in the whole main buffer; e.g. capture 30000 of 60000 gives column 222.
        const int x = static_cast<int>(int64_t{capture} * viewWidth / mainLength);
        invertRect(view, x, 0, x + 1, thumbnailHeight);
    }
    // Last, so neither the block nor the overlay hides them.
    if (b.holdsSamples()) {
        for (int32_t start : pingStarts) {
            if (b.viewStart <= start && start <= viewEnd(b)) {
                const int x = markerColumn(b, start);
                fillRect(view, x, 0, x + 1, pingTickHeight, brushes.playPos);
            }
        }
    }
}

bool drawRecordingIncrement(QImage& waveLayer, const SampleBuffer& main, int32_t lastDrawnPos,
                            int32_t capturePos, int32_t pixelDensity, const ViewBrushes& brushes,
                            WaveStyle style) {
    if (!main.holdsSamples()) return false;
    const int32_t vs = main.viewStart;
    // The view end is bounded by the buffer length, so a short buffer has no columns past its
    // data.
    const int32_t ve = std::min(vs + span(main), main.length);
    if (ve <= vs) return false;
    // Drawn when either end of the new stretch is in view.
    const bool inView = (lastDrawnPos >= vs && lastDrawnPos < ve) || (capturePos >= vs && capturePos < ve);
    if (!inView) return false;
    const float k = dotScale(ve - vs);
    const int32_t d = dotStep(main, pixelDensity);

    const int32_t a = std::max(lastDrawnPos, vs);
    const int32_t b = std::min(capturePos, ve);
    const int xl = dotColumn(a - vs, k);
    // The + 1 makes xr exclusive, so the capture's own column is included.
    const int xr = dotColumn(b - vs, k) + 1;
    fillRect(waveLayer, xl, 0, xr, viewHeight, brushes.background);
    // The bottom three rows are cleared across the view, then only the new columns get the bar, so
    // it marks the freshest columns.
    fillRect(waveLayer, 0, viewHeight - 3, viewWidth, viewHeight, brushes.background);
    fillRect(waveLayer, xl, viewHeight - 3, xr, viewHeight, brushes.middleLine);
    if (style == WaveStyle::Envelope) {
        drawEnvelopeColumns(waveLayer, main, xl, xr, brushes.signal);
        // The freshness bar stays over the columns' lines.
        fillRect(waveLayer, xl, viewHeight - 3, xr, viewHeight, brushes.middleLine);
        return true;
    }

    const auto t = static_cast<int32_t>(static_cast<long double>(xl) / k);
    const auto u = static_cast<int32_t>(static_cast<long double>(xr) / k);
    // Offsets are widened to multiples of d, down from t and up from u; e.g. d 10, t 137 and u 245
    // give 130..250, so the dots match a full redraw.
    const int32_t first = t - t % d;
    const int32_t last = u + d - u % d;
    const int8_t* data = main.data.get();
    // 64-bit s keeps vs + last from overflowing near the end of a long buffer.
    for (int64_t s = int64_t{vs} + first; s < int64_t{vs} + last && s < ve; s += d) {
        const auto offset = static_cast<int32_t>(s - vs);
        setDot(waveLayer, dotColumn(offset, k), sampleRow(data[s]), brushes.signal);
    }
    return true;
}

ViewTickResult updateViewOnTick(ViewLayers& layers, AppState& state, ViewTickState& tick,
                                const ViewBrushes& brushes) {
    ViewTickResult r;
    BufferStore& store = state.store;
    if (!store.hasActive()) return r;
    const Settings& s = state.settings;
    const int32_t capture = state.CaptureWritePos;
    const int32_t playState = state.PlayState;
    const int32_t recordState = state.RecordState;
    SampleBuffer& active = store.active();
    const WaveStyle style = waveStyleOf(s);

    // Only while recording into the active main buffer and only when the capture has moved.
    if (store.activeIndex == mainBufferIndex && recordState == 1 && capture != tick.lastDrawnPos) {
        bool showPos = false;
        // A capture behind the last drawn position means it started over, so the whole layer is
        // redrawn.
        if (tick.lastDrawnPos > capture) {
            // The capture wrapped to the start of the loop.
            drawWaveLayer(layers.waveLayer, active, s.PixelDensity, brushes, style);
            r.redrawn = true;
            showPos = true;
        } else {
            // Following the capture happens only when not playing and when zoomed in.
            if (s.Follow && playState == 0 && active.zoom > 1) {
                if (followPosition(active, capture)) {
                    drawWaveLayer(layers.waveLayer, active, s.PixelDensity, brushes, style);
                    r.redrawn = true;
                    // After a follow redraw, the increment that follows covers only the capture's
                    // own column.
                    tick.lastDrawnPos = capture;
                }
                r.syncScrollBar = true;
            }
            showPos = drawRecordingIncrement(layers.waveLayer, active, tick.lastDrawnPos, capture,
                                             s.PixelDensity, brushes, style);
        }
        r.showCapturePos = showPos && playState == 0 && recordState != 0;
        tick.lastDrawnPos = capture;
        r.compose = true;
    }

    // Play states 1 and 2 follow the shown play position.
    if (playState == 1 || playState == 2) {
        if (s.Follow && active.zoom > 1) {
            if (followPosition(active, state.PlayShownPos)) {
                drawWaveLayer(layers.waveLayer, active, s.PixelDensity, brushes, style);
                r.redrawn = true;
            }
            r.syncScrollBar = true;
        }
        r.compose = true;
    }

    // A full redraw, or a change in what the view shows, also forces a compose.
    if (r.redrawn || !(viewShownNow(state) == layers.shown)) r.compose = true;
    return r;
}
