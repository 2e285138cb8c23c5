#include "view/clock_render.h"
#include "view/panel_texts.h"

#include <QDate>
#include <QLocale>
#include <QPainter>

void drawClockPanel(QImage& clockLayer, const LocalTime& now, const ViewBrushes& brushes,
                    const ViewFonts& fonts) {
    clockLayer.fill(brushes.clockBk);
    QPainter p(&clockLayer);
    p.setPen(QColor::fromRgb(brushes.clockDate));
    p.setFont(fonts.clockSmall);
    const QDate date(now.year, now.month, now.day);
    p.drawText(QRect(326, 12, 107, 48), Qt::AlignHCenter | Qt::AlignTop,
               QLocale::system().toString(date, QLocale::ShortFormat));
    p.drawText(QRect(326, 33, 107, 27), Qt::AlignHCenter | Qt::AlignTop,
               QString::fromStdString(weekdayText(now.weekday)));
    p.setPen(QColor::fromRgb(brushes.clockTime));
    p.setFont(fonts.clockLarge);
    p.drawText(QRect(15, 3, 436, 57), Qt::AlignLeft | Qt::AlignTop,
               QString::fromStdString(clockTimeText(now.hour, now.minute, now.second)));
}
