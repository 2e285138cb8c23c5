/*
 * Runs the mixer setting dialog, which holds four drop-down lists and three buttons. The device
 * list is filled from the Mixer. For the device chosen, the dialog scans its lines into lines_ and
 * fills each line list with "None" followed by one entry per line. Every choice goes into choice_,
 * a copy of the settings. Choosing another device rescans, choosing the same device again re-picks
 * defaults, and the mute list refuses lines without a mute control. The constructor must fill the
 * line lists before selecting in them, because filling clears them.
 */
#include "dialogs/mixer_dialog.h"

#include "app/dialog_units.h"
#include "app/prompts.h"
#include "dialogs/mixer_control.h"

#include <QComboBox>
#include <QLabel>
#include <QPushButton>

namespace {

// Control ids of the four lists, which also key controls_ so that control() and list() can find
// each widget.
enum : int {
    deviceList = 1116,
    lineInList = 1114,
    waveOutList = 1118,
    muteList = 1119,
};

// Shown when the operator picks a mute line whose hasMute is false.
constexpr const char* noMuteControlMessage = "This slider does not have mute control.";

}  // namespace

// choice_ starts as a copy of the current settings, and only commit writes anything back.
CMixerDlg::CMixerDlg(AppState& state, Mixer& mixer, Prompts& prompts, QWidget* parent)
    : QDialog(parent), state_(state), choice_(state.settings), mixer_(mixer), prompts_(prompts) {
    setWindowTitle("Mixer setting");
    setFont(dialogFont());
    buildControls();
    // The device of the settings is not there now: none is shown chosen,
    // rather than another card at its old number.
    if (state_.mixer.device < 0) choice_.MixerDevice = -1;

    for (const std::string& name : mixer_.deviceNames())
        list(deviceList)->addItem(QString::fromStdString(name));
    // Must come after the device names are added, so that the index has an entry to point at.
    list(deviceList)->setCurrentIndex(choice_.MixerDevice);
    // Leaves every line list with nothing selected, so selectLineNumbers has to follow.
    fillLineLists();
    selectLineNumbers();
}

void CMixerDlg::buildControls() {
    setFixedSize(dialogUnitsToPixels(0, 0, 176, 141).size());
    struct Label {
        const char* text;
        int x, y;
    };
    // Each label sits 9 units above its list: the label at y 31 heads the list at y 41.
    for (const Label& l :
         {Label{"Mixer device", 7, 5}, Label{"RecVol mixer slider", 7, 31}, Label{"Vol mixer slider", 8, 58},
          Label{"RecVol mixer slider to be muted", 8, 85}}) {
        auto* label = new QLabel(l.text, this);
        label->setGeometry(dialogUnitsToPixels(l.x, l.y, 162, 9));
    }
    struct List {
        int id, y;
    };
    for (const List& l :
         {List{deviceList, 14}, List{lineInList, 41}, List{waveOutList, 68}, List{muteList, 95}}) {
        auto* box = new QComboBox(this);
        // The name carries the id, so deviceList becomes "ctl1116".
        box->setObjectName(QString("ctl%1").arg(l.id));
        box->setGeometry(dialogUnitsToPixels(7, l.y, 162, 14));
        controls_[l.id] = box;
    }
    struct Button {
        int id;
        const char* text;
        int x;
    };
    for (const Button& b : {Button{1, "OK", 7}, Button{2, "Cancel", 64}, Button{3, "Default", 119}}) {
        auto* button = new QPushButton(b.text, this);
        button->setObjectName(QString("ctl%1").arg(b.id));
        button->setGeometry(dialogUnitsToPixels(b.x, 120, 50, 14));
        // No button grabs Enter on focus; Enter goes to OK, which the next lines make the default.
        button->setAutoDefault(false);
        controls_[b.id] = button;
    }
    static_cast<QPushButton*>(control(1))->setDefault(true);

    connect(static_cast<QPushButton*>(control(1)), &QPushButton::clicked, this, &QDialog::accept);
    connect(static_cast<QPushButton*>(control(2)), &QPushButton::clicked, this, &QDialog::reject);
    connect(static_cast<QPushButton*>(control(3)), &QPushButton::clicked, this, &CMixerDlg::OnDefault);
    // Only the operator's choices count, also choosing the shown entry again.
    connect(list(deviceList), &QComboBox::activated, this, &CMixerDlg::OnDeviceChanged);
    // The list index is the line number, because "None" is entry 0 and line n is entry n.
    connect(list(lineInList), &QComboBox::activated, this,
            [this](int i) { choice_.MixerLineIn = i; });
    connect(list(waveOutList), &QComboBox::activated, this,
            [this](int i) { choice_.MixerWaveOut = i; });
    // Mute picks go through a check instead of being stored directly.
    connect(list(muteList), &QComboBox::activated, this, &CMixerDlg::OnMuteLineChanged);
}

QWidget* CMixerDlg::control(int id) const {
    const auto it = controls_.find(id);
    // nullptr for an id that buildControls did not create.
    return it == controls_.end() ? nullptr : it->second;
}

// qobject_cast gives nullptr for a widget that is not a QComboBox, such as the buttons 1 to 3.
QComboBox* CMixerDlg::list(int id) const { return qobject_cast<QComboBox*>(control(id)); }

void CMixerDlg::fillLineLists() {
    // Rescans the lines of choice_.MixerDevice into lines_, so entry i of each list below matches
    // lines_.lines[i - 1].
    scanMixerLines(mixer_, choice_.MixerDevice, lines_);
    for (int id : {lineInList, waveOutList, muteList}) {
        QComboBox* box = list(id);
        box->clear();
        box->addItem("None");
        for (const MixerLine& line : lines_.lines) box->addItem(QString::fromStdString(line.text));
        // None shown as chosen; selectLineNumbers or an operator pick sets the selection later.
        box->setCurrentIndex(-1);
    }
}

void CMixerDlg::selectLineNumbers() {
    const Settings& s = choice_;
    // With MixerWaveOut 2, the list shows the second scanned line.
    list(waveOutList)->setCurrentIndex(s.MixerWaveOut);
    list(lineInList)->setCurrentIndex(s.MixerLineIn);
    list(muteList)->setCurrentIndex(s.MixerMute);
}

void CMixerDlg::OnDeviceChanged(int index) {
    // Ignores the -1 index of a list with nothing in it.
    if (index < 0) return;
    // Picking the device already chosen resets its lines to the defaults.
    if (index == choice_.MixerDevice) {
        OnDefault();
        return;
    }
    // The line lists are rebuilt with nothing selected, while choice_'s line numbers stay as they
    // were.
    choice_.MixerDevice = index;
    fillLineLists();
}

void CMixerDlg::OnMuteLineChanged(int index) {
    Settings& s = choice_;
    // "None" is always accepted.
    if (index == 0) {
        s.MixerMute = 0;
    } else {
        const std::vector<MixerLine>& lines = lines_.lines;
        // Entry i maps to lines[i - 1], and the size test keeps the lookup in range: with three
        // lines, index 2 checks lines[1].
        const bool hasMute =
            index <= static_cast<int>(lines.size()) && lines[static_cast<size_t>(index - 1)].hasMute;
        if (hasMute) {
            s.MixerMute = index;
        } else {
            // Refused: MixerMute keeps its earlier value, and the list is moved back to it below.
            prompts_.message(noMuteControlMessage, "Mixer setting");
        }
    }
    if (list(muteList)->currentIndex() != s.MixerMute) {
        list(muteList)->setCurrentIndex(s.MixerMute);
    }
}

void CMixerDlg::OnDefault() {
    // Hands the scanned lines and the choices to pickMixerLines, then rebuilds and reselects so
    // the lists show choice_ as it now stands.
    pickMixerLines(lines_, choice_, true);
    fillLineLists();
    selectLineNumbers();
}

void CMixerDlg::commit() {
    Settings& s = state_.settings;
    // The line numbers are copied even when the device check below fails.
    s.MixerLineIn = choice_.MixerLineIn;
    s.MixerWaveOut = choice_.MixerWaveOut;
    s.MixerMute = choice_.MixerMute;
    const std::vector<std::string> ids = mixer_.deviceIds();
    // With one device id and MixerDevice -1, only the three line numbers are stored.
    if (choice_.MixerDevice < 0 || choice_.MixerDevice >= static_cast<int32_t>(ids.size())) return;
    s.MixerDevice = choice_.MixerDevice;
    // The stored name is the device's id, not the text shown in the list.
    s.MixerDeviceName = ids[static_cast<size_t>(s.MixerDevice)];
    state_.mixer.lines = lines_.lines;
    state_.mixer.device = lines_.device;
}
