/*
 * Paints the clock panel and, on a separate overlay image, the transmit and receive period marks.
 * drawClockPanel fills the layer, then writes the date from strftime's "%x", the weekday and the
 * time, plus a small note when the clock is flagged. drawClockPeriod clears its overlay to
 * transparent and draws the seconds-left line, a progress bar along the foot and a red "TX" box
 * while keyed.
 */
#include "view/clock_render.h"
#include "app/clock_status.h"
#include "view/panel_texts.h"

#include <QPainter>
#include <ctime>

namespace {

constexpr int warningNotePixels = 11;

// The date in the user's short form, as the C library's locale gives it.
QString shortDate(const LocalTime& now) {
    // Only the date fields and the weekday are set; all other fields stay zero.
    std::tm t{};
    t.tm_year = now.year - 1900;
    t.tm_mon = now.month - 1;
    t.tm_mday = now.day;
    t.tm_wday = now.weekday;
    char text[64];
    // strftime returns 0 when the text does not fit in 64 bytes, which gives an empty string.
    const size_t n = std::strftime(text, sizeof text, "%x", &t);
    return QString::fromLocal8Bit(text, static_cast<qsizetype>(n));
}

// The panel's drawn height is 58 rows; the progress bar takes the last two, rows 56 and 57.
constexpr int shownRows = 58;
constexpr int barRows = 2;
constexpr QRgb receiveColor = 0xFF30B040;

void drawPeriod(QPainter& p, int width, const ClockPeriodShown& period, const ViewBrushes& brushes,
                const ViewFonts& fonts) {
    // A zero length skips the line and bar, which also keeps the division at the bar's width from
    // dividing by zero.
    if (period.period && period.length > 0) {
        QFont note = fonts.clockSmall;
        note.setPixelSize(warningNotePixels);
        p.setFont(note);
        p.setPen(QColor::fromRgb(period.transmitPeriod ? keyedColor : brushes.clockDate));
        p.drawText(QRect(326, 0, width - 330, warningNotePixels + 2), Qt::AlignRight | Qt::AlignTop,
                   QString("%1 %2 s left").arg(period.transmitPeriod ? "TX" : "RX").arg(period.secondsLeft));
        // Integer arithmetic: with width 436, length 15 and 5 seconds left, the bar is 436 × 10 /
        // 15 = 290 pixels.
        const int passed = width * (period.length - period.secondsLeft) / period.length;
        p.fillRect(0, shownRows - barRows, passed, barRows,
                   QColor::fromRgb(period.transmitPeriod ? keyedColor : receiveColor));
    }
    if (period.keyed) {
        // The box runs from x 326 to the right edge and stops above the bar, so the bar stays
        // visible. Drawn after the period line, it covers it.
        const QRect box(326, 0, width - 326, shownRows - barRows);
        p.fillRect(box, QColor::fromRgb(keyedColor));
        p.setPen(Qt::white);
        p.setFont(fonts.clockLarge);
        p.drawText(box, Qt::AlignCenter, "TX");
    }
}

}  // namespace

void drawClockPanel(QImage& clockLayer, const LocalTime& now, const ViewBrushes& brushes, const ViewFonts& fonts,
                    bool clockWarning, bool utc) {
    clockLayer.fill(brushes.clockBk);
    QPainter p(&clockLayer);
    p.setPen(QColor::fromRgb(brushes.clockDate));
    p.setFont(fonts.clockSmall);
    p.drawText(QRect(326, 12, 107, 48), Qt::AlignHCenter | Qt::AlignTop, shortDate(now));
    p.drawText(QRect(326, 33, 107, 27), Qt::AlignHCenter | Qt::AlignTop,
               QString::fromStdString(weekdayText(now.weekday)) + (utc ? " UTC" : ""));
    p.setPen(QColor::fromRgb(clockWarning ? clockWarningColor : brushes.clockTime));
    p.setFont(fonts.clockLarge);
    p.drawText(QRect(15, 3, 436, 57), Qt::AlignLeft | Qt::AlignTop,
               QString::fromStdString(clockTimeText(now.hour, now.minute, now.second)));
    // Above the figures, whose tops leave the first rows free.
    if (clockWarning) {
        QFont note = fonts.clockSmall;
        note.setPixelSize(warningNotePixels);
        p.setFont(note);
        // The note uses the warning pen set for the time.
        p.drawText(QRect(17, 0, 300, warningNotePixels + 2), Qt::AlignLeft | Qt::AlignTop, clockWarningText);
    }
}

void drawClockPeriod(QImage& overlay, const ClockPeriodShown& period, const ViewBrushes& brushes,
                     const ViewFonts& fonts) {
    overlay.fill(Qt::transparent);
    QPainter p(&overlay);
    drawPeriod(p, overlay.width(), period, brushes, fonts);
}
