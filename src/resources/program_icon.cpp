/*
 * Paints the program icon at four pixel sizes and gathers them into one QIcon, so Qt can pick the
 * nearest size for each use. Each pixmap is drawn from the same 32-unit design, scaled to its
 * size.
 */
#include "resources/program_icon.h"

#include <QPainter>
#include <QPainterPath>
#include <QPixmap>

namespace {

QPixmap drawIcon(int size) {
    QPixmap pixmap(size, size);
    pixmap.fill(Qt::transparent);
    QPainter p(&pixmap);
    p.setRenderHint(QPainter::Antialiasing);
    p.scale(size / 32.0, size / 32.0);
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(32, 32, 32));
    p.drawRoundedRect(QRectF(1, 1, 30, 30), 5, 5);
    // The ping: a short burst on a flat line.
    QPainterPath wave;
    wave.moveTo(3, 22);
    wave.lineTo(12, 22);
    // Six points at x 13 to 23: even steps peak at y 16, 18 and 20, odd ones drop to 26, so the
    // burst's peaks sink toward the baseline at 22.
    for (int i = 0; i < 6; ++i) {
        wave.lineTo(13 + i * 2, i % 2 ? 26 : 16 + i);
    }
    wave.lineTo(26, 22);
    wave.lineTo(29, 22);
    p.setPen(QPen(QColor(0, 255, 0), 1.6));
    p.setBrush(Qt::NoBrush);
    p.drawPath(wave);
    // The meteor.
    p.setPen(QPen(QColor(255, 255, 0), 2.0, Qt::SolidLine, Qt::RoundCap));
    p.drawLine(QPointF(6, 5), QPointF(20, 11));
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(255, 255, 255));
    p.drawEllipse(QPointF(21, 11.5), 2.2, 2.2);
    return pixmap;
}

}  // namespace

QIcon programIcon() {
    QIcon icon;
    for (int size : {16, 32, 48, 64}) icon.addPixmap(drawIcon(size));
    return icon;
}
