/*
 * Builds the column beside the main window's designed area: a level meter at the left and, after
 * it, a waterfall group (zoom button, contrast slider, hovered-frequency label, hint label). All
 * geometry comes from place(), which runs on each resize, on showWaterfall and on alignMeter. The
 * meter is lined up with the rows the wave view takes, given in panel pixels by alignMeter.
 */
#include "view/band_panel.h"
#include "view/level_meter_widget.h"
#include "view/waterfall_widget.h"

#include <QLabel>
#include <QSlider>
#include <QToolButton>
#include <cmath>

namespace {

constexpr int margin = 4;
constexpr int headerHeight = 18;
constexpr int hintHeight = 30;
constexpr int waterfallTop = 20;  // its ruler beside the thumbnail strip

}  // namespace

BandPanel::BandPanel(const WaterfallPicture& picture, QWidget* parent) : QWidget(parent) {
    meter_ = new LevelMeterWidget(this);
    waterfall_ = new WaterfallWidget(picture, this);
    waterfall_->setToolTip(
        "Waterfall of the shown buffer: frequency across, time downwards, newest on top. Green: the band the ping "
        "finder searches (decode frequency ±400 Hz); yellow: the decode frequency; white frames: listed pings. "
        "Click to set the decode frequency.");
    zoom_ = new QToolButton(this);
    zoom_->setText(QString::fromUtf8("±500 Hz"));
    zoom_->setCheckable(true);
    zoom_->setFocusPolicy(Qt::NoFocus);
    zoom_->setToolTip("Zoom the waterfall to 500 Hz either side of the decode frequency");
    contrastLabel_ = new QLabel("Contrast", this);
    contrast_ = new QSlider(Qt::Horizontal, this);
    contrast_->setRange(0, 100);
    contrast_->setFocusPolicy(Qt::NoFocus);
    contrast_->setToolTip("Waterfall contrast: to the right, weaker signals show brighter");
    hovered_ = new QLabel(this);
    hovered_->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    hint_ = new QLabel(this);
    hint_->setWordWrap(true);
    hint_->setStyleSheet("color: #b00000;");
}

int BandPanel::designWidth() const {
    // With the waterfall, the width is the meter plus the waterfall's designed width and a margin
    // either side: 52 + 322 + 8 = 382. Without it, the width is the meter plus one margin: 56.
    return meterWidth + (waterfallShown_ ? waterfallDesignWidth + 2 * margin : margin);
}

void BandPanel::showWaterfall(bool shown) {
    waterfallShown_ = shown;
    // The meter stays visible either way. place() stops after the meter while the waterfall is
    // hidden, so hidden widgets keep their last geometry.
    for (QWidget* w : std::initializer_list<QWidget*>{waterfall_, zoom_, contrastLabel_, contrast_, hovered_, hint_})
        w->setVisible(shown);
    place();
}

void BandPanel::alignMeter(int viewTop, int viewBottom) {
    viewTop_ = viewTop;
    viewBottom_ = viewBottom;
    place();
}

void BandPanel::setHint(const QString& hint) {
    // Compares first, so calls that repeat the same text leave the label untouched.
    if (hint_->text() != hint) hint_->setText(hint);
}

void BandPanel::setHovered(double hz) {
    // A negative frequency clears the label. Otherwise it is rounded to the nearest hertz, so
    // 1499.6 shows "1500 Hz".
    hovered_->setText(hz < 0 ? QString() : QString("%1 Hz").arg(static_cast<int>(std::lround(hz))));
}

void BandPanel::resizeEvent(QResizeEvent*) { place(); }

void BandPanel::place() {
    // The meter starts 16 pixels above the view. Its bar arguments are the view's top and last row
    // in meter coordinates: with the defaults 40 and 213, meterTop is 24 and the bar gets 16 and
    // 188.
    const int meterTop = viewTop_ - 16;
    meter_->setGeometry(margin, meterTop, meterWidth - margin, height() - meterTop);
    meter_->setBar(16, viewBottom_ - 1 - meterTop);
    if (!waterfallShown_) return;
    const int left = meterWidth + margin;
    // The waterfall column stays at least 40 pixels wide, even when the panel is narrower than its
    // parts.
    const int w = std::max(width() - left - margin, 40);
    zoom_->setGeometry(left, 1, 62, headerHeight);
    contrastLabel_->setGeometry(left + 68, 1, 48, headerHeight);
    contrast_->setGeometry(left + 116, 1, 110, headerHeight);
    hovered_->setGeometry(left + w - 70, 1, 70, headerHeight);
    // The waterfall fills the space between its top and the hint strip at the foot, and is never
    // shorter than 20 pixels.
    waterfall_->setGeometry(left, waterfallTop, w, std::max(height() - waterfallTop - hintHeight, 20));
    hint_->setGeometry(left, height() - hintHeight, w, hintHeight);
}
