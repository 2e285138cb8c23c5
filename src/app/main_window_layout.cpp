// The controls of the main window at their places.
#include "app/dialog_units.h"
#include "app/main_window.h"
#include "app/upper_case_validator.h"
#include "view/client_area.h"
#include "view/request_scroll_bar.h"
#include "view/view_geometry_constants.h"

#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollBar>
#include <cmath>
#include <string>

namespace {

enum class Kind { Button, PressButton, Label, HScroll, VScroll, Edit, Check, Tristate };

struct ControlSpec {
    int id;  // -1 for plain labels
    Kind kind;
    std::string caption;
    int x, y, w, h;  // dialog units
};

QRect pixels(const ControlSpec& c) { return dialogUnitsToPixels(c.x, c.y, c.w, c.h); }

std::string twoDigits(int n) { return (n < 10 ? "0" : "") + std::to_string(n); }

std::vector<ControlSpec> controlTable() {
    std::vector<ControlSpec> t = {
        {1000, Kind::PressButton, "Main Buffer", 0, 0, 111, 11},
    };
    for (int n = 1; n <= 10; ++n) {
        t.push_back({1000 + n, Kind::PressButton, twoDigits(n), 112 + 31 * (n - 1), 0, 30, 11});
    }
    const std::vector<ControlSpec> panel = {
        {1011, Kind::PressButton, "&Record", 0, 25, 35, 14},
        {1013, Kind::Button, "&Stop", 38, 25, 35, 14},
        {1012, Kind::PressButton, "&Play", 76, 25, 35, 14},
        {1015, Kind::Button, "A&nalyze", 0, 40, 35, 14},
        {1016, Kind::Button, "&Decode", 38, 40, 35, 14},
        {1014, Kind::PressButton, "P&ick", 76, 40, 35, 14},
        {-1, Kind::Label, "Playback Slowdown", 2, 56, 75, 8},
        {1068, Kind::Label, "000 X", 87, 56, 23, 8},
        {1045, Kind::HScroll, "", 0, 64, 99, 9},
        {1017, Kind::Button, "+", 100, 64, 11, 9},
        {-1, Kind::Label, "Playback Tone", 2, 74, 62, 8},
        {1069, Kind::Label, "0000 Hz", 79, 75, 32, 8},
        {1046, Kind::HScroll, "", 0, 83, 99, 9},
        {1018, Kind::Button, "+", 100, 83, 11, 9},
        {-1, Kind::Label, "Decode Speed", 1, 93, 50, 8},
        {1078, Kind::Label, "00000 lpm", 72, 93, 39, 8},
        {1077, Kind::HScroll, "", 0, 101, 99, 9},
        {1110, Kind::Button, ">", 100, 101, 11, 9},
        {1031, Kind::Button, "Zoom off", 0, 112, 36, 10},
        {1032, Kind::Button, "&Zoom IN", 37, 112, 36, 10},
        {1033, Kind::PressButton, "Follo&w", 75, 112, 35, 10},
        {-1, Kind::Label, "Copy to buffer:", 1, 122, 47, 8},
    };
    t.insert(t.end(), panel.begin(), panel.end());
    const int copyX[9] = {0, 11, 22, 32, 43, 54, 65, 76, 87};
    for (int n = 1; n <= 9; ++n)
        t.push_back({1018 + n, Kind::Button, std::to_string(n), copyX[n - 1], 131, 10, 10});
    const std::vector<ControlSpec> middle = {
        {1028, Kind::Button, "10", 98, 131, 13, 10},
        {1029, Kind::Button, "&Crop", 0, 142, 55, 10},
        {1030, Kind::Button, "C&ut", 56, 142, 55, 10},
        {-1, Kind::Label, "RecVol:", 116, 134, 26, 8},
        {1051, Kind::HScroll, "", 141, 133, 64, 9},
        {1115, Kind::Check, "", 206, 133, 8, 9},
        {-1, Kind::Label, "mute", 215, 133, 16, 8},
        {1049, Kind::HScroll, "", 232, 133, 179, 9},
        {1050, Kind::VScroll, "", 412, 24, 8, 118},
        {1070, Kind::Label, "Pos:1234567/1234567", 116, 143, 74, 8},
        {1074, Kind::Label, "P:1234567", 192, 143, 36, 8},
        {1071, Kind::Label, "B:1234567-1234567 (1234567)", 230, 143, 100, 8},
        {1073, Kind::Label, "V:1234567-1234567", 333, 143, 66, 8},
        {1072, Kind::Label, "000 X", 401, 143, 20, 8},
        {-1, Kind::Label, "TX Speed", 2, 153, 52, 8},
        {1075, Kind::Label, "00000 lpm", 71, 153, 39, 8},
        {1047, Kind::HScroll, "", 0, 162, 111, 9},
        {-1, Kind::Label, "TX Tone", 2, 172, 62, 8},
        {1076, Kind::Label, "0000 Hz", 79, 172, 32, 8},
        {1048, Kind::HScroll, "", 0, 180, 111, 9},
        {-1, Kind::Label, "My call:", 0, 190, 25, 8},
        {1053, Kind::Edit, "", 0, 198, 56, 12},
        {1099, Kind::Button, "Std te&xts>", 58, 198, 53, 12},
        {-1, Kind::Label, "To radio:", 0, 211, 29, 8},
        {1054, Kind::Edit, "", 0, 219, 56, 12},
        {-1, Kind::Label, "Report:", 57, 211, 24, 8},
        {1055, Kind::Edit, "", 57, 219, 54, 12},
        {1042, Kind::Button, "&Generate TX texts", 2, 233, 110, 10},
        {1043, Kind::Button, "&Auto Period is Off", 2, 244, 110, 10},
        {1044, Kind::Button, "PTT Acti&ve if Off", 2, 255, 110, 10},
    };
    t.insert(t.end(), middle.begin(), middle.end());
    const int txLabelY[6] = {195, 207, 219, 230, 242, 254};
    for (int n = 1; n <= 6; ++n) {
        const int y = 12 * (n - 1);
        t.push_back({-1, Kind::Label, "TX " + std::to_string(n), 113, txLabelY[n - 1], 16, 8});
        t.push_back({1055 + n, Kind::Edit, "", 131, 192 + y, 196, 12});
        t.push_back({1061 + n, Kind::Check, "", 330, 194 + y, 8, 8});
        t.push_back({1033 + n, Kind::PressButton, "Send &" + std::to_string(n), 342, 194 + y, 31, 10});
    }
    const std::vector<ControlSpec> right = {
        {1113, Kind::Tristate, "Start first", 376, 194, 45, 10},
        {1041, Kind::Button, "Send\nSt&op", 375, 205, 30, 47},
        {1040, Kind::PressButton, "&Tune", 375, 254, 30, 10},
        {-1, Kind::Label, "Vol", 408, 204, 11, 8},
        {1052, Kind::VScroll, "", 408, 213, 12, 51},
    };
    t.insert(t.end(), right.begin(), right.end());
    return t;
}

QWidget* makeControl(const ControlSpec& c, QWidget* parent) {
    const QString caption = QString::fromStdString(c.caption);
    switch (c.kind) {
        case Kind::Button:
        case Kind::PressButton: {
            auto* b = new QPushButton(caption, parent);
            b->setAutoDefault(false);
            b->setCheckable(c.kind == Kind::PressButton);
            return b;
        }
        case Kind::Label:
            return new QLabel(caption, parent);
        case Kind::HScroll:
            return new RequestScrollBar(Qt::Horizontal, parent);
        case Kind::VScroll:
            return new RequestScrollBar(Qt::Vertical, parent);
        case Kind::Edit: {
            auto* e = new QLineEdit(parent);
            e->setValidator(new UpperCaseValidator(e));
            return e;
        }
        case Kind::Check:
        case Kind::Tristate: {
            auto* box = new QCheckBox(caption, parent);
            box->setTristate(c.kind == Kind::Tristate);
            return box;
        }
    }
    return nullptr;
}

}  // namespace

void CMainDlg::buildControls() {
    auto* client = new ClientArea(*this, layers_.stripLayer);
    client->setFixedSize(632, 433);
    client->setFont(dialogFont());
    setCentralWidget(client);

    waveView_ = new LayerView(client, layers_.viewLayer, &layers_.decodeOverlay);
    waveView_->setGeometry(viewLeft, viewTop, viewWidth, viewHeight);
    clockPanel_ = new LayerView(client, layers_.clockLayer);
    clockPanel_->setGeometry(clockLeft, clockTop, clockWidth, clockShownHeight);

    for (const ControlSpec& c : controlTable()) {
        QWidget* w = makeControl(c, client);
        w->setGeometry(pixels(c));
        if (c.id >= 0) {
            w->setObjectName(QString("ctl%1").arg(c.id));
            controls_[c.id] = w;
        }
    }
    static_cast<QLabel*>(control(Ctl::ViewLabel))->setFocusPolicy(Qt::StrongFocus);
}
