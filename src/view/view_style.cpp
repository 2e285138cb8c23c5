#include "view/view_style.h"

#include <QStringList>
#include <cmath>

namespace {

// A bold Arial-like font `height` pixels from top to bottom of its cell and
// `width` pixels per average character, as the clock asks for; 0 keeps the
// natural width.
QFont boldFont(int height, int width) {
    QFont font(QStringList{"Arial", "Liberation Sans", "DejaVu Sans", "Sans Serif"});
    // Arial's cell is 1.149 em high and its bold average character 0.48 em wide.
    const double em = height / 1.149;
    font.setPixelSize(static_cast<int>(std::lround(em)));
    font.setBold(true);
    if (width > 0) font.setStretch(static_cast<int>(std::lround(100.0 * width / (0.48 * em))));
    return font;
}

}  // namespace

QRgb colorFromSetting(int32_t value) {
    const auto v = static_cast<uint32_t>(value);
    return qRgb(v & 0xff, (v >> 8) & 0xff, (v >> 16) & 0xff);
}

ViewBrushes createViewBrushes(const Settings& s) {
    ViewBrushes b;
    b.background = colorFromSetting(s.WaveBk);
    b.middleLine = colorFromSetting(s.WaveLine);
    b.signal = colorFromSetting(s.WaveSignal);
    b.pick = colorFromSetting(s.WavePick);
    b.playPos = colorFromSetting(s.WavePlayPos);
    b.record = colorFromSetting(s.WaveRecord);
    b.clockBk = colorFromSetting(s.ClockBk);
    b.clockDate = colorFromSetting(s.ClockDate);
    b.clockTime = colorFromSetting(s.ClockTime);
    return b;
}

ViewFonts createViewFonts() {
    ViewFonts f;
    f.clockSmall = boldFont(16, 10);
    f.clockLarge = boldFont(60, 35);
    f.label = QFont(QStringList{"MS Sans Serif", "Liberation Sans", "DejaVu Sans", "Sans Serif"});
    f.label.setPixelSize(11);
    f.label.setBold(true);
    f.overlay = boldFont(16, 0);
    return f;
}
