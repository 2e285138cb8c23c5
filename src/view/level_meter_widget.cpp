/*
 * Paints the input level meter from the latest MeterShown value. display stores a new value and
 * asks for a repaint only when it differs, and setBar moves the bar's vertical extent. paintEvent
 * draws everything from those two pieces of state: the scale, the average bar, the peak line, the
 * held peak, the figures and the CLIP and LOW signs. rowOf is the one mapping from dBFS to a pixel
 * row, and both the bar and the scale use it.
 */
#include "view/level_meter_widget.h"

#include <QPainter>
#include <cmath>

namespace {

constexpr int barLeft = 2;
constexpr int barWidth = 14;

QColor levelColour(double dbfs) {
    // The colour is red within 1 dB of full scale, yellow from -6 dB, and green below that.
    if (dbfs > -1.0) return QColor(230, 40, 30);
    if (dbfs > -6.0) return QColor(235, 200, 30);
    return QColor(60, 190, 70);
}

QString figure(const char* name, bool live, double dbfs) {
    // Outside recording the figures read "--" instead of a number.
    if (!live) return QString("%1  --").arg(name);
    return QString("%1 %2").arg(name).arg(static_cast<int>(std::lround(dbfs)));
}

}  // namespace

LevelMeterWidget::LevelMeterWidget(QWidget* parent) : QWidget(parent) {
    setToolTip("Input level of the recording in dBFS (0 = the 8-bit limit): the bar is the average (RMS), the "
               "line the peak. CLIP: samples reached the 8-bit limits. LOW: the noise spreads over fewer than 4 "
               "steps of the 8 bits.");
}

void LevelMeterWidget::display(const MeterShown& shown) {
    // The defaulted equality compares every field, including the reading through its operator==,
    // so an unchanged value costs no repaint.
    if (shown == shown_) return;
    shown_ = shown;
    update();
}

void LevelMeterWidget::setBar(int top, int bottom) {
    barTop_ = top;
    barBottom_ = bottom;
    update();
}

int LevelMeterWidget::rowOf(double dbfs) const {
    // The mapping is linear, from meterFloorDbfs at barBottom_ to 0 dBFS at barTop_, and is
    // clamped to the bar. With the defaults 16 and 189, -24 dB gives t 0.5; 86.5 rounds to 87, so
    // the row is 102.
    const double t = std::clamp((dbfs - meterFloorDbfs) / -meterFloorDbfs, 0.0, 1.0);
    return barBottom_ - static_cast<int>(std::lround(t * (barBottom_ - barTop_)));
}

void LevelMeterWidget::paintEvent(QPaintEvent*) {
    QPainter p(this);
    QFont small = font();
    small.setPixelSize(9);
    p.setFont(small);
    p.setPen(palette().color(QPalette::WindowText));
    p.drawText(QRect(0, barTop_ - 14, width(), 12), Qt::AlignLeft | Qt::AlignBottom, "dBFS");
    const QRect bar(barLeft, barTop_, barWidth, barBottom_ - barTop_ + 1);
    p.fillRect(bar, Qt::black);
    // The scale: every 6 dB, figures every 12.
    for (int db = 0; db >= static_cast<int>(meterFloorDbfs); db -= 6) {
        const int y = rowOf(db);
        // Ticks at multiples of 12 dB are longer and carry a figure; the 6 dB ticks in between are
        // short.
        p.drawLine(barLeft + barWidth + 1, y, barLeft + barWidth + (db % 12 == 0 ? 5 : 3), y);
        if (db % 12 == 0)
            p.drawText(QRect(barLeft + barWidth + 6, y - 6, width(), 12), Qt::AlignLeft | Qt::AlignVCenter,
                       QString::number(db));
    }
    if (shown_.live) {
        const int average = rowOf(shown_.level.averageDbfs);
        // The average fills from its row down to the bar's bottom. The peak is drawn over it as a
        // 2-pixel white line, and the held peak as a 1-pixel line in its level colour.
        p.fillRect(QRect(QPoint(bar.left(), average), bar.bottomRight()), levelColour(shown_.level.averageDbfs));
        p.fillRect(QRect(bar.left(), rowOf(shown_.level.peakDbfs), barWidth, 2), Qt::white);
        p.fillRect(QRect(bar.left(), rowOf(shown_.peakHoldDbfs), barWidth, 1), levelColour(shown_.peakHoldDbfs));
    }
    // The figures and signs stack below the bar. y advances 12 per figure line and 17 per sign, so
    // LOW moves up when CLIP is not shown.
    int y = barBottom_ + 4;
    small.setPixelSize(10);
    p.setFont(small);
    p.setPen(palette().color(QPalette::WindowText));
    p.drawText(QRect(0, y, width(), 12), Qt::AlignLeft, figure("pk", shown_.live, shown_.level.peakDbfs));
    p.drawText(QRect(0, y + 12, width(), 12), Qt::AlignLeft, figure("av", shown_.live, shown_.level.averageDbfs));
    y += 28;
    small.setBold(true);
    p.setFont(small);
    const auto sign = [&](const char* text, QColor fill, QColor ink) {
        p.fillRect(QRect(0, y, width() - 2, 14), fill);
        p.setPen(ink);
        p.drawText(QRect(0, y, width() - 2, 14), Qt::AlignCenter, text);
        y += 17;
    };
    if (shown_.clipSign) sign("CLIP", QColor(220, 30, 30), Qt::white);
    if (shown_.lowSign) sign("LOW", QColor(240, 200, 40), Qt::black);
}
