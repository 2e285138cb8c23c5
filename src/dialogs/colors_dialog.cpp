/*
 * Dialog for the ten display colours, built entirely from the rows table: each row gives a label,
 * a Change button, a swatch painted from its Settings member and a default value. Pressing Change
 * or Default writes straight into settings_, then repaints the swatches and calls colorsChanged_
 * so the rest of the program can redraw. OK and Cancel only accept or reject the dialog. Buttons
 * are kept in controls_ by control id, and control() looks them up there.
 */
#include "dialogs/colors_dialog.h"
#include "app/dialog_units.h"
#include "app/prompts.h"

#include <QLabel>
#include <QPainter>
#include <QPushButton>

namespace {

// Swatches cover x 130 to 179 inclusive (paintEvent ends at swatchRight - 1) and are 20 pixels
// high.
constexpr int swatchLeft = 130, swatchRight = 180, swatchHeight = 20;

// Red is the low byte, green the next and blue the third; the top byte is ignored. For example
// 65280 (0xFF00) gives (0, 255, 0), and -1 gives white.
QColor colorOf(int32_t value) {
    const auto v = static_cast<uint32_t>(value);
    return QColor(v & 0xff, (v >> 8) & 0xff, (v >> 16) & 0xff);
}

}  // namespace

// Each row holds the label, the Change button's control id, the Settings member, the top y of
// label, button and swatch, and the default colour.
const CColorsDlg::Row CColorsDlg::rows[10] = {
    {"Wave background", 1102, &Settings::WaveBk, 20, 538976288},
    {"Wave middle line", 1103, &Settings::WaveLine, 44, -2139062144},
    {"Wave signal", 1095, &Settings::WaveSignal, 68, 65280},
    {"Wave pick pointer", 1096, &Settings::WavePick, 92, -1},
    {"Wave play position", 1097, &Settings::WavePlayPos, 116, 16776960},
    {"Wave record", 1098, &Settings::WaveRecord, 140, 255},
    {"Wave analyze", 1104, &Settings::WaveAnalyze, 164, -16711681},
    {"Clock background", 1099, &Settings::ClockBk, 194, 538976288},
    {"Clock time", 1100, &Settings::ClockTime, 218, 65280},
    {"Clock date", 1101, &Settings::ClockDate, 242, -1},
};

CColorsDlg::CColorsDlg(Settings& settings, Prompts& prompts, std::function<void()> colorsChanged,
                       QWidget* parent)
    : QDialog(parent), settings_(settings), prompts_(prompts), colorsChanged_(std::move(colorsChanged)) {
    setWindowTitle("Change Colors");
    setFont(dialogFont());
    setFixedSize(330, 280);
    for (int r = 0; r < 10; ++r) {
        const Row& row = rows[r];
        auto* label = new QLabel(row.label, this);
        label->setGeometry(12, row.swatchTop, 112, swatchHeight);
        label->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        auto* change = new QPushButton("Change", this);
        // Buttons are named "ctl" plus their control id, for example "ctl1102", so they can be
        // found by name.
        change->setObjectName(QString("ctl%1").arg(row.changeId));
        change->setGeometry(188, row.swatchTop, 60, swatchHeight);
        // r is captured by value, so each button opens its own row.
        connect(change, &QPushButton::clicked, this, [this, r] { OnChange(r); });
        controls_[row.changeId] = change;
    }
    struct Side {
        int id;
        const char* caption;
        int top;
    };
    for (const Side& b : {Side{1, "OK", 20}, Side{2, "Cancel", 48}, Side{3, "Default", 242}}) {
        auto* button = new QPushButton(b.caption, this);
        button->setObjectName(QString("ctl%1").arg(b.id));
        button->setGeometry(258, b.top, 62, 23);
        controls_[b.id] = button;
    }
    // Id 1 was registered as the OK button in the loop above, so these casts hold.
    static_cast<QPushButton*>(control(1))->setDefault(true);
    connect(static_cast<QPushButton*>(control(1)), &QPushButton::clicked, this, &QDialog::accept);
    connect(static_cast<QPushButton*>(control(2)), &QPushButton::clicked, this, &QDialog::reject);
    connect(static_cast<QPushButton*>(control(3)), &QPushButton::clicked, this, &CColorsDlg::OnColorDefault);
}

QWidget* CColorsDlg::control(int id) const {
    const auto it = controls_.find(id);
    return it == controls_.end() ? nullptr : it->second;
}

void CColorsDlg::paintEvent(QPaintEvent*) {
    QPainter p(this);
    for (const Row& row : rows) {
        const QRect outer(QPoint(swatchLeft, row.swatchTop),
                          QPoint(swatchRight - 1, row.swatchTop + swatchHeight - 1));
        p.fillRect(outer, Qt::black);
        // The inner fill is inset by one pixel, leaving a one-pixel black border.
        p.fillRect(outer.adjusted(1, 1, -1, -1), colorOf(settings_.*(row.setting)));
    }
}

void CColorsDlg::paintSwatches() {
    update();
    if (colorsChanged_) colorsChanged_();
}

void CColorsDlg::OnChange(int row) {
    LiveInt& colour = settings_.*(rows[row].setting);
    // A cancelled choice returns nothing and leaves the colour as it was; the repaint and callback
    // run either way.
    if (const std::optional<int32_t> chosen = prompts_.chooseColor(colour)) colour = *chosen;
    paintSwatches();
}

void CColorsDlg::OnColorDefault() {
    // All ten colours go back to their defaults in one step, followed by a single repaint and
    // callback.
    for (const Row& row : rows) settings_.*(row.setting) = row.defaultValue;
    paintSwatches();
}
