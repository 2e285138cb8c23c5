/*
 * Sets the decode band from a spectrogram of the active sample buffer. All drawing goes to the
 * off-screen canvas_, which paintEvent copies to the window. Scroll bars and mouse handlers write
 * DecodeFreq and DecodeWidth straight into the settings. They then call updateControls, which
 * pulls both into their limits and refreshes labels and bars, and drawOverlay, which redraws the
 * band lines over the stored spectrogram. The spectrogram is computed once, by the timer; until
 * then picturesExist_ keeps drawOverlay from drawing.
 */
#include "analysis/decode_dialog.h"
#include "analysis/spectrogram.h"
#include "app/dialog_units.h"
#include "view/request_scroll_bar.h"

#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QPushButton>
#include <cmath>
#include <new>

namespace {

QRect pixels(int x, int y, int w, int h) { return dialogUnitsToPixels(x, y, w, h); }

// These are the keys of the two scroll bars in controls_, alongside the label ids.
constexpr int freqBar = 1104, widthBar = 1105;

}  // namespace

CDecodeDlg::CDecodeDlg(AppState& state, QWidget* parent) : QDialog(parent), state_(state) {
    setWindowTitle("Decode settings");
    setFont(dialogFont());
    setFixedSize(pixels(0, 0, 247, 167).size());
    // The canvas covers the whole dialog and starts in the window colour, so undrawn parts look
    // like the dialog.
    canvas_ = QImage(size(), QImage::Format_RGB32);
    canvas_.fill(palette().color(QPalette::Window));
    buildControls();
    // Without tracking, move events arrive only while a button is held, which is the only case
    // mouseMoveEvent acts on.
    setMouseTracking(false);

    // Opening: controls, then the picture half a second later.
    updateControls();
    pictureTimer_.setSingleShot(true);
    pictureTimer_.setInterval(500);
    connect(&pictureTimer_, &QTimer::timeout, this, &CDecodeDlg::OnTimer);
    pictureTimer_.start();
}

void CDecodeDlg::buildControls() {
    struct Spec {
        int id;
        const char* text;
        int x, y, w, h;
    };
    auto* ok = new QPushButton("OK", this);
    ok->setGeometry(pixels(57, 147, 50, 14));
    ok->setDefault(true);
    connect(ok, &QPushButton::clicked, this, &QDialog::accept);
    auto* cancel = new QPushButton("Cancel", this);
    cancel->setGeometry(pixels(137, 147, 50, 14));
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
    controls_[1] = ok;
    controls_[2] = cancel;
    for (const Spec& s : std::initializer_list<Spec>{
             {-1, "Decode freq:", 12, 113, 70, 8},
             {1106, "0000 Hz", 90, 113, 28, 8},
             {-1, "Width:", 130, 113, 27, 8},
             {1107, "0000 Hz (0000-0000 Hz)", 157, 113, 88, 8},  // wider: the text fits the Liberation font
             {1108, "Spectrum:", 1, 1, 240, 8},
             {-1, "Using setting:", 0, 80, 44, 8},
             {1109, "Range: 0000-0000 Hz", 27, 133, 71, 8},
             {1110, "Range: 0000-0000 Hz", 147, 133, 71, 8},
         }) {
        auto* l = new QLabel(s.text, this);
        l->setGeometry(pixels(s.x, s.y, s.w, s.h));
        // Only positive ids are kept; the -1 labels are never looked up.
        if (s.id > 0) controls_[s.id] = l;
    }
    for (const Spec& s :
         std::initializer_list<Spec>{{freqBar, "", 12, 122, 106, 11}, {widthBar, "", 130, 122, 106, 11}}) {
        auto* bar = new RequestScrollBar(Qt::Horizontal, this);
        bar->setGeometry(pixels(s.x, s.y, s.w, s.h));
        const int id = s.id;
        connect(bar, &RequestScrollBar::request, this,
                [this, id](ScrollRequest request, int thumb) { OnScroll(id, request, thumb); });
        controls_[id] = bar;
    }
}

QWidget* CDecodeDlg::control(int id) const {
    const auto it = controls_.find(id);
    return it == controls_.end() ? nullptr : it->second;
}

RequestScrollBar* CDecodeDlg::scrollBar(int id) const { return qobject_cast<RequestScrollBar*>(control(id)); }

QLabel* CDecodeDlg::label(int id) const { return qobject_cast<QLabel*>(control(id)); }

PictureColours CDecodeDlg::colours() const {
    const Settings& s = state_.settings;
    return {colorFromSetting(s.WaveBk), colorFromSetting(s.WaveLine), colorFromSetting(s.WavePick)};
}

// Relies on buildControls having made ids 1106-1110 and both bars. label and scrollBar give null
// for a missing id or a widget of another type.
void CDecodeDlg::updateControls() {
    Settings& s = state_.settings;
    // Limits copies and writes them back, so after this call the settings hold the limited values.
    int32_t frequency = s.DecodeFreq, width = s.DecodeWidth;
    const BandControls c = updateBand(frequency, width);
    s.DecodeFreq = frequency;
    s.DecodeWidth = width;
    label(1109)->setText(QString::fromStdString(c.frequencyRange));
    // The range goes first, so the new value is taken against the new limits.
    scrollBar(freqBar)->setRange(c.frequencyMin, c.frequencyMax);
    scrollBar(freqBar)->setValue(frequency);
    label(1110)->setText(QString::fromStdString(c.widthRange));
    scrollBar(widthBar)->setRange(c.widthMin, c.widthMax);
    scrollBar(widthBar)->setValue(width);
    label(1106)->setText(QString::fromStdString(c.frequency));
    label(1107)->setText(QString::fromStdString(c.width));
}

void CDecodeDlg::OnScroll(int id, ScrollRequest request, int thumb) {
    RequestScrollBar* bar = scrollBar(id);
    // This is the setting of the bar that was scrolled. Changing the frequency also changes the
    // width limit, which updateControls then applies.
    LiveInt& value = id == freqBar ? state_.settings.DecodeFreq : state_.settings.DecodeWidth;
    // The value is limited to the bar's range as set by the last updateControls.
    value = scrolledValue(value, request, thumb, bar->minimum(), bar->maximum());
    bar->setScrollPosition(value);
    updateControls();
    // A click is a whole scroll; a drag ends when the thumb is let go.
    if (request != ScrollRequest::ThumbTrack) drawOverlay(true);
}

void CDecodeDlg::OnTimer() {
    pictureTimer_.stop();
    // Set before drawing, since drawOverlay does nothing while this flag is false.
    picturesExist_ = true;
    drawSpectrogram();
    drawOverlay(true);
}

void CDecodeDlg::drawSpectrogram() {
    const PictureColours c = colours();
    {
        QPainter p(&canvas_);
        p.fillRect(QRect(QPoint(2, 17), QPoint(367, 124)), QColor(c.background));
    }
    const SampleBuffer& b = state_.store.active();
    // Without samples, a no-data picture replaces the spectrogram and label 1108 keeps its text.
    if (!b.holdsSamples()) {
        spectrogram_ = noDataPicture(c);
        return;
    }
    // repaint paints at once, so "Working..." shows before the long computation starts.
    drawPictureText(canvas_, QRect(QPoint(2, 17), QPoint(299, 49)), "Working...", c);
    working_ = true;
    repaint();
    const Settings& s = state_.settings;
    label(1108)->setText(QString::fromStdString(spectrumStart(b).title));
    const std::optional<Spectrogram> computed = computeSpectrogram(b, s.SampleRate, s.DecodeSpeed);
    // Without memory for it the picture stays as cleared.
    spectrogram_ = computed ? spectrogramPicture(*computed, c) : blankPicture(c);
    working_ = false;
}

void CDecodeDlg::drawOverlay(bool withStrip) {
    if (!picturesExist_) return;
    const Settings& s = state_.settings;
    {
        QPainter p(&canvas_);
        // Copying the stored picture back wipes out the band lines from the previous drawing.
        p.drawImage(QPoint(2, 17), spectrogram_, QRect(0, 0, spectrogramWidth, spectrogramHeight));
    }
    const BandRows rows = bandRows(s.DecodeFreq, s.DecodeWidth);
    for (int x = 2; x < 368; ++x) {
        canvas_.setPixel(x, rows.low, colorFromSetting(s.WaveRecord));
        canvas_.setPixel(x, rows.high, colorFromSetting(s.WaveRecord));
        canvas_.setPixel(x, rows.centre, colorFromSetting(s.WaveSignal));
    }
    // The strip is left out during drags, because its values are taken again for each new band.
    if (withStrip) drawBandStrip(canvas_, state_.store.active(), bandStripValues(), colours());
    update();
}

const std::vector<int64_t>& CDecodeDlg::bandStripValues() {
    const Settings& s = state_.settings;
    const SampleBuffer& b = state_.store.active();
    // The key holds everything the values depend on. start is -1 when the buffer holds no samples,
    // and then the values stay empty.
    const StripKey key{s.SampleRate,
                       s.DecodeSpeed,
                       s.DecodeFreq,
                       s.DecodeWidth,
                       state_.store.activeIndex,
                       b.holdsSamples() ? spectrumStart(b).position : -1};
    // Like the spectrogram, the strip is taken once for each band, not at every redraw.
    if (stripKey_ && *stripKey_ == key) return stripValues_;
    // The key is stored before the work. So a band whose values ran out of memory, or had no
    // samples, keeps its empty values until the key changes.
    stripKey_ = key;
    stripValues_.clear();
    if (!b.holdsSamples()) return stripValues_;
    try {
        const ToneDetector d = makeToneDetector(s.SampleRate, s.DecodeWidth, s.DecodeFreq);
        stripValues_ = powersFrom(b, d, key.start, spectrumLength(s.SampleRate, s.DecodeSpeed));
    } catch (const std::bad_alloc&) {
        stripValues_.clear();  // the strip stays as cleared
    }
    return stripValues_;
}

void CDecodeDlg::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.drawImage(0, 0, canvas_);
}

bool CDecodeDlg::inSpectrogram(const QPoint& p) const {
    // The bounds are inclusive. Presses, moves and releases outside are ignored, so a drag let go
    // outside keeps its last band and gets no final drawing with the strip.
    return p.x() >= 2 && p.x() <= 368 && p.y() >= 17 && p.y() <= 125;
}

void CDecodeDlg::mousePressEvent(QMouseEvent* event) {
    const QPoint at = event->position().toPoint();
    if (!inSpectrogram(at)) return;
    Settings& s = state_.settings;
    // Row 71 gives (5000 * 71 - 85000) / 108 = 2500 Hz.
    const int32_t f = frequencyAtRow(at.y());
    int32_t frequency = s.DecodeFreq, width = s.DecodeWidth;
    bool changed = false;
    // The left button starts a band at f; the right button moves only the centre and keeps the
    // width. Other buttons change nothing.
    if (event->button() == Qt::LeftButton) {
        changed = startSelection(state_.decodeBand, f, frequency, width);
    } else if (event->button() == Qt::RightButton) {
        changed = frequency != f;
        frequency = f;
    }
    s.DecodeFreq = frequency;
    s.DecodeWidth = width;
    if (changed) {
        updateControls();
        drawOverlay(false);
    }
}

void CDecodeDlg::mouseMoveEvent(QMouseEvent* event) {
    const QPoint at = event->position().toPoint();
    if (!inSpectrogram(at)) return;
    Settings& s = state_.settings;
    const int32_t f = frequencyAtRow(at.y());
    // If f lies outside the limits, updateControls pulls the centre back, so every further move at
    // the same row repeats the update.
    if (event->buttons() & Qt::RightButton && s.DecodeFreq != f) {
        s.DecodeFreq = f;
        updateControls();
        drawOverlay(false);
    }
    if (event->buttons() & Qt::LeftButton) {
        int32_t frequency = s.DecodeFreq, width = s.DecodeWidth;
        // The band spans from the anchor that the press stored in state_.decodeBand to f.
        if (extendSelection(state_.decodeBand, f, frequency, width)) {
            s.DecodeFreq = frequency;
            s.DecodeWidth = width;
            updateControls();
            drawOverlay(false);
        }
    }
}

void CDecodeDlg::mouseReleaseEvent(QMouseEvent* event) {
    const QPoint at = event->position().toPoint();
    if (!inSpectrogram(at)) return;
    Settings& s = state_.settings;
    const int32_t f = frequencyAtRow(at.y());
    if (event->button() == Qt::LeftButton) {
        int32_t frequency = s.DecodeFreq, width = s.DecodeWidth;
        // Its result is not needed: the release always updates and draws the strip, once per drag.
        extendSelection(state_.decodeBand, f, frequency, width);
        s.DecodeFreq = frequency;
        s.DecodeWidth = width;
    } else if (event->button() == Qt::RightButton) {
        s.DecodeFreq = f;
    } else {
        return;
    }
    updateControls();
    drawOverlay(true);
}

void CDecodeDlg::done(int result) {
    // Stops a first drawing that is still pending. Clearing picturesExist_ makes later drawOverlay
    // calls do nothing. done serves both OK and Cancel.
    pictureTimer_.stop();
    picturesExist_ = false;
    spectrogram_ = QImage();
    QDialog::done(result);
}
