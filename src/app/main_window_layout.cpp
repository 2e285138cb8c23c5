// The controls of the main window at their places.
#include "app/dialog_controls.h"
#include "app/dialog_units.h"
#include "app/main_window.h"
#include "view/client_area.h"
#include "view/view_geometry_constants.h"

#include <QLabel>
#include <map>
#include <string>

namespace {

// Pads below ten with a leading zero: 7 gives "07", 10 gives "10".
std::string twoDigits(int n) { return (n < 10 ? "0" : "") + std::to_string(n); }

// Controls with id -1 are fixed labels that get no entry in the id map; buildControls finds them
// by their caption text instead. Every other entry is reached later through control(id), so an id
// here must match its Ctl or Cmd value.
std::vector<ControlSpec> controlTable() {
    std::vector<ControlSpec> t = {
        {1000, ControlKind::PressButton, "Main Buffer", 0, 0, 111, 11},
    };
    for (int n = 1; n <= 10; ++n) {
        // Ids 1001..1010 with captions "01".."10". The buttons sit side by side, 31 apart with a
        // width of 30: button 1 at 112, right after the 111 wide Main Buffer button, and button 10
        // at 112 + 31 * 9 = 391.
        t.push_back({1000 + n, ControlKind::PressButton, twoDigits(n), 112 + 31 * (n - 1), 0, 30, 11});
    }
    const std::vector<ControlSpec> panel = {
        {1011, ControlKind::PressButton, "&Record", 0, 25, 35, 14},
        {1013, ControlKind::Button, "&Stop", 38, 25, 35, 14},
        {1012, ControlKind::PressButton, "&Play", 76, 25, 35, 14},
        {1015, ControlKind::Button, "A&nalyze", 0, 40, 35, 14},
        {1016, ControlKind::Button, "&Decode", 38, 40, 35, 14},
        {1014, ControlKind::PressButton, "P&ick", 76, 40, 35, 14},
        {-1, ControlKind::Label, "Playback Slowdown", 2, 56, 75, 8},
        {1068, ControlKind::Label, "000 X", 87, 56, 23, 8},
        {1045, ControlKind::HScroll, "", 0, 64, 99, 9},
        {1017, ControlKind::Button, "+", 100, 64, 11, 9},
        {-1, ControlKind::Label, "Playback Tone", 2, 74, 62, 8},
        {1069, ControlKind::Label, "0000 Hz", 79, 75, 32, 8},
        {1046, ControlKind::HScroll, "", 0, 83, 99, 9},
        {1018, ControlKind::Button, "+", 100, 83, 11, 9},
        {-1, ControlKind::Label, "Decode Speed", 1, 93, 50, 8},
        {1078, ControlKind::Label, "00000 lpm", 72, 93, 39, 8},
        {1077, ControlKind::HScroll, "", 0, 101, 99, 9},
        {1110, ControlKind::Button, ">", 100, 101, 11, 9},
        {1031, ControlKind::Button, "Zoom off", 0, 112, 36, 10},
        {1032, ControlKind::Button, "&Zoom IN", 37, 112, 36, 10},
        {1033, ControlKind::PressButton, "Follo&w", 75, 112, 35, 10},
        {-1, ControlKind::Label, "Copy to buffer:", 1, 122, 47, 8},
    };
    t.insert(t.end(), panel.begin(), panel.end());
    // Copy buttons 1 to 9 get ids 1019..1027 and their x from copyX; the tenth, with id 1028 and a
    // wider caption "10", is in the middle list below.
    const int copyX[9] = {0, 11, 22, 32, 43, 54, 65, 76, 87};
    for (int n = 1; n <= 9; ++n)
        t.push_back({1018 + n, ControlKind::Button, std::to_string(n), copyX[n - 1], 131, 10, 10});
    const std::vector<ControlSpec> middle = {
        {1028, ControlKind::Button, "10", 98, 131, 13, 10},
        {1029, ControlKind::Button, "&Crop", 0, 142, 55, 10},
        {1030, ControlKind::Button, "C&ut", 56, 142, 55, 10},
        {-1, ControlKind::Label, "RecVol:", 116, 134, 26, 8},
        {1051, ControlKind::HScroll, "", 141, 133, 64, 9},
        {1115, ControlKind::Check, "", 206, 133, 8, 9},
        {-1, ControlKind::Label, "mute", 215, 133, 16, 8},
        {1049, ControlKind::HScroll, "", 232, 133, 179, 9},
        {1050, ControlKind::VScroll, "", 412, 24, 8, 118},
        {1070, ControlKind::Label, "Pos:1234567/1234567", 116, 143, 74, 8},
        {1074, ControlKind::Label, "P:1234567", 192, 143, 36, 8},
        {1071, ControlKind::Label, "B:1234567-1234567 (1234567)", 230, 143, 100, 8},
        {1073, ControlKind::Label, "V:1234567-1234567", 333, 143, 66, 8},
        {1072, ControlKind::Label, "000 X", 401, 143, 20, 8},
        {-1, ControlKind::Label, "TX Speed", 2, 153, 52, 8},
        {1075, ControlKind::Label, "00000 lpm", 71, 153, 39, 8},
        {1047, ControlKind::HScroll, "", 0, 162, 111, 9},
        {-1, ControlKind::Label, "TX Tone", 2, 172, 62, 8},
        {1076, ControlKind::Label, "0000 Hz", 79, 172, 32, 8},
        {1048, ControlKind::HScroll, "", 0, 180, 111, 9},
        {-1, ControlKind::Label, "My call:", 0, 190, 25, 8},
        {1053, ControlKind::Edit, "", 0, 198, 56, 12},
        {1099, ControlKind::Button, "Std te&xts>", 58, 198, 53, 12},
        {-1, ControlKind::Label, "To radio:", 0, 211, 29, 8},
        {1054, ControlKind::Edit, "", 0, 219, 56, 12},
        {-1, ControlKind::Label, "Report:", 57, 211, 24, 8},
        {1055, ControlKind::Edit, "", 57, 219, 54, 12},
        {1042, ControlKind::Button, "&Generate TX texts", 2, 233, 110, 10},
        {1043, ControlKind::Button, "&Auto Period is Off", 2, 244, 110, 10},
        {1044, ControlKind::Button, "PTT Acti&ve if Off", 2, 255, 110, 10},
    };
    t.insert(t.end(), middle.begin(), middle.end());
    // The six TX rows step 12 down from y 192: for n = 3 the edit is at 216, its check and Send
    // button at 218. The labels take their y from txLabelY instead, 219 for n = 3. Ids per row are
    // edit 1055 + n, check 1061 + n and Send 1033 + n, so Send 1 is 1034, right after Follow.
    const int txLabelY[6] = {195, 207, 219, 230, 242, 254};
    for (int n = 1; n <= 6; ++n) {
        const int y = 12 * (n - 1);
        t.push_back({-1, ControlKind::Label, "TX " + std::to_string(n), 113, txLabelY[n - 1], 16, 8});
        t.push_back({1055 + n, ControlKind::Edit, "", 131, 192 + y, 196, 12});
        t.push_back({1061 + n, ControlKind::Check, "", 330, 194 + y, 8, 8});
        t.push_back({1033 + n, ControlKind::PressButton, "Send &" + std::to_string(n), 342, 194 + y, 31, 10});
    }
    const std::vector<ControlSpec> right = {
        {1113, ControlKind::Tristate, "Start first", 376, 194, 45, 10},
        {1041, ControlKind::Button, "Send\nSt&op", 375, 205, 30, 47},
        {1040, ControlKind::PressButton, "&Tune", 375, 254, 30, 10},
        {-1, ControlKind::Label, "Vol", 408, 204, 11, 8},
        {1052, ControlKind::VScroll, "", 408, 213, 12, 51},
    };
    t.insert(t.end(), right.begin(), right.end());
    return t;
}

}  // namespace

// Both drawing areas are LayerViews over layers owned by layers_. Each table entry is then built
// by makeControl on the client area, in table order.
void CMainDlg::buildControls() {
    auto* clientArea = new ClientArea(*this, layers_.stripLayer);
    setCentralWidget(clientArea);
    QWidget* client = clientArea->area();
    client->setFont(dialogFont());

    waveView_ = new LayerView(client, layers_.viewLayer, &layers_.decodeOverlay);
    waveView_->setGeometry(viewLeft, viewTop, viewWidth, viewHeight);
    clockPanel_ = new LayerView(client, layers_.clockLayer, &layers_.clockOverlay);
    clockPanel_->setGeometry(clockLeft, clockTop, clockWidth, clockShownHeight);

    std::map<std::string, QWidget*> captions;
    for (const ControlSpec& c : controlTable()) {
        QWidget* w = makeControl(c, client);
        if (c.id >= 0) controls_[c.id] = w;
        // The map keeps one label per caption, the last one of that text in the table.
        if (c.id < 0) captions[c.caption] = w;
    }
    // The mixer controls are disabled while their line is not set.
    for (const auto& [caption, id] :
         {std::pair{"mute", Ctl::Mute}, {"RecVol:", Ctl::RecVolSlider}, {"Vol", Ctl::VolSlider}}) {
        // captions.at throws when a caption is not in the table, so renaming "mute", "RecVol:" or
        // "Vol" there must be matched here.
        captionFollows(*captions.at(caption), *control(id));
    }
    // Qt::StrongFocus lets this label take the focus by Tab and by click, which a QLabel does not
    // by default.
    static_cast<QLabel*>(control(Ctl::ViewLabel))->setFocusPolicy(Qt::StrongFocus);
}
