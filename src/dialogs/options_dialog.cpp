/*
 * Builds the options dialog from controlTable and loads the current settings into its controls. On
 * OK, it reads the controls back as an OptionsForm and stores them through applyOptionsForm. The
 * dialog stays open with the first failed check's message if any check fails. Full duplex changes
 * the live setting at once and refills the sample rate list from the rates the sound state offers
 * for that mode. The preset buttons overwrite the six template fields, and "Radio..." passes the
 * TX port chosen now to the command given by setRadioCommand.
 */
#include "dialogs/options_dialog.h"
#include "app/dialog_controls.h"
#include "app/dialog_units.h"
#include "app/prompts.h"
#include "app/text_field_validator.h"
#include "dialogs/radio_dialog.h"
#include "dialogs/serial_port_list.h"
#include "transmit/tx_texts.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

namespace {

// Keys of controls_. Template1 to Template1 + 5 must stay consecutive, because the template loops
// address them as Template1 + i.
enum Id {
    SampleRateList = 1079,
    PixelDensityEdit = 1080,
    SpaceDelayEdit = 1081,
    TxDelayEdit = 1082,
    TxPortList = 1083,
    QuickViewCheck = 1084,
    PeriodEdit = 1085,
    LoopRecordingCheck = 1086,
    Template1 = 1087,  // 1087..1092
    SetForEu = 1093,
    SetForNa = 1094,
    FullDuplexCheck = 1097,
    ReverseAudioCheck = 1098,
    MuteOnExitCheck = 1116,
    EnvelopeCheck = 1120,
};

// A drop-down list's own height; the resource's height is that of its list.
constexpr int closedListHeight = 12;

// In the order of the dialog's table, which is also the Tab order: a normal
// open starts on the sample rate.
const ControlSpec controlTable[] = {
    {-1, ControlKind::Label, "Sample rate:", 25, 24, 0, 0},
    {SampleRateList, ControlKind::List, "", 69, 22, 48, closedListHeight},
    {-1, ControlKind::Label, "Hz", 119, 24, 0, 0},
    {-1, ControlKind::Label, "Pixel density:", 23, 43, 0, 0},
    {PixelDensityEdit, ControlKind::Edit, "", 69, 40, 48, 14},
    {-1, ControlKind::Label, "Space delay:", 22, 63, 0, 0},
    {SpaceDelayEdit, ControlKind::Edit, "", 69, 59, 48, 14},
    {-1, ControlKind::Label, "ms", 120, 63, 0, 0},
    {-1, ControlKind::Label, "TX delay:", 33, 82, 0, 0},
    {TxDelayEdit, ControlKind::Edit, "", 69, 78, 48, 14},
    {-1, ControlKind::Label, "TX port:", 36, 100, 0, 0},
    {TxPortList, ControlKind::List, "", 69, 98, 48, closedListHeight},
    {QuickViewCheck, ControlKind::Check, "Quick view", 54, 114, 51, 10},
    {-1, ControlKind::Label, "Period:", 44, 130, 0, 0},
    {PeriodEdit, ControlKind::Edit, "", 69, 126, 48, 14},
    {-1, ControlKind::Label, "sec", 120, 129, 0, 0},
    {FullDuplexCheck, ControlKind::Check, "Full duplex", 49, 7, 49, 10},
    {ReverseAudioCheck, ControlKind::Check, "Reverse audio channels", 158, 7, 93, 10},
    {LoopRecordingCheck, ControlKind::Check, "Loop recording", 158, 23, 63, 10},
    {-1, ControlKind::Label, "Default TX texts:", 157, 37, 0, 0},
    {-1, ControlKind::Label, "1:", 148, 51, 0, 0},
    {-1, ControlKind::Label, "2:", 148, 65, 0, 0},
    {-1, ControlKind::Label, "3:", 148, 80, 0, 0},
    {-1, ControlKind::Label, "4:", 148, 96, 0, 0},
    {-1, ControlKind::Label, "5:", 148, 111, 0, 0},
    {-1, ControlKind::Label, "6:", 148, 126, 0, 0},
    {Template1, ControlKind::Edit, "", 157, 47, 115, 14},
    {Template1 + 1, ControlKind::Edit, "", 157, 62, 115, 14},
    {Template1 + 2, ControlKind::Edit, "", 157, 77, 115, 14},
    {Template1 + 3, ControlKind::Edit, "", 157, 92, 115, 14},
    {Template1 + 4, ControlKind::Edit, "", 157, 107, 115, 14},
    {Template1 + 5, ControlKind::Edit, "", 157, 122, 115, 14},
    {SetForEu, ControlKind::Button, "Set for EU", 166, 142, 50, 14},
    {SetForNa, ControlKind::Button, "Set for NA", 217, 142, 50, 14},
    {MuteOnExitCheck, ControlKind::Check, "Mute RecVol on exit", 55, 144, 93, 15},
    {EnvelopeCheck, ControlKind::Check, "Envelope", 54, 164, 51, 10},
    {ctl(RadioCtl::OpenRadio), ControlKind::Button, "Radio...", 166, 162, 50, 14},
    {1, ControlKind::Button, "OK", 75, 206, 50, 14},
    {2, ControlKind::Button, "Cancel", 157, 206, 50, 14},
};

// The text of a line edit as a std::string, for filling the form.
std::string text(const QLineEdit* e) { return e->text().toStdString(); }

}  // namespace

COptionsDlg::COptionsDlg(AppState& state, Prompts& prompts, const std::filesystem::path& ttyClassRoot,
                         QWidget* parent)
    : QDialog(parent), state_(state), prompts_(prompts) {
    setWindowTitle("Pingvale Options");
    setFont(dialogFont());
    // The whole dialog is 282 by 226 dialog units, converted to pixels for the current font.
    setFixedSize(dialogUnitsToPixels(0, 0, 282, 226).size());
    buildControls();

    const Settings& s = state_.settings;
    // The box always shows the stored setting.
    check(FullDuplexCheck)->setChecked(s.FullDuplex == 1);
    // Disabled when the sound state reports no full duplex, so the operator cannot switch it on.
    check(FullDuplexCheck)->setEnabled(state_.sound.fullDuplexCapable);
    // Reads settings.FullDuplex, not the box, to choose which rate list to offer.
    fillSampleRates();
    edit(PixelDensityEdit)->setText(QString::number(s.PixelDensity));
    edit(SpaceDelayEdit)->setText(QString::number(s.SpaceDelay));
    edit(TxDelayEdit)->setText(QString::number(s.TXDelay));

    const std::vector<std::string> ports = serialPortList(ttyClassRoot);
    for (const std::string& p : ports) list(TxPortList)->addItem(QString::fromStdString(p));
    // serialPortIndex places the stored TX port within the ports found under ttyClassRoot.
    list(TxPortList)->setCurrentIndex(serialPortIndex(ports, s.TXPort));

    check(QuickViewCheck)->setChecked(s.QuickView == 1);
    edit(PeriodEdit)->setText(QString::number(s.Period));
    check(ReverseAudioCheck)->setChecked(s.ReverseAudio == 1);
    check(LoopRecordingCheck)->setChecked(s.LoopRecording == 1);
    check(MuteOnExitCheck)->setChecked(s.MuteOnExit == 1);
    check(EnvelopeCheck)->setChecked(s.Envelope == 1);
    bool templatesUsable = true;
    // A template without '<' counts as unusable. If all six presets end in " <", the flag stays
    // true; a single empty field makes it false.
    for (int i = 0; i < 6; ++i) {
        edit(Template1 + i)->setText(QString::fromStdString(s.TX[i]));
        if (s.TX[i].find('<') == std::string::npos) templatesUsable = false;
    }
    // A first start has no usable templates: lead the operator to a preset.
    if (!templatesUsable) control(SetForEu)->setFocus(Qt::OtherFocusReason);
}

// Creates every table entry in order. Labels have id -1 and are not kept, because nothing looks
// them up.
void COptionsDlg::buildControls() {
    for (const ControlSpec& c : controlTable) {
        QWidget* w = makeControl(c, this);
        if (c.id != -1) controls_[c.id] = w;
    }
    for (int i = 0; i < 6; ++i) {
        // Each template field is limited to optionsTemplateChars, and its validator uses
        // templateCharacter to decide which characters may be typed.
        edit(Template1 + i)->setMaxLength(optionsTemplateChars);
        edit(Template1 + i)->setValidator(new TextFieldValidator(edit(Template1 + i), templateCharacter));
    }

    // Id 1 is the OK button in controlTable, so the cast holds.
    auto* ok = static_cast<QPushButton*>(control(1));
    ok->setDefault(true);
    connect(ok, &QPushButton::clicked, this, &COptionsDlg::OnOK);
    connect(static_cast<QPushButton*>(control(2)), &QPushButton::clicked, this, &QDialog::reject);
    // clicked fires only for operator clicks, not for setChecked, so the toggle in OnFullDuplex
    // does not call itself.
    connect(check(FullDuplexCheck), &QCheckBox::clicked, this, &COptionsDlg::OnFullDuplex);
    // Does nothing until setRadioCommand has given a command. The port passed is the list's
    // current text, even before OK stores it.
    connect(static_cast<QPushButton*>(control(ctl(RadioCtl::OpenRadio))), &QPushButton::clicked, this, [this] {
        if (runRadio_) runRadio_(list(TxPortList)->currentText().toStdString());
    });
    // Presets only fill the fields; they reach the settings, and get checked, on OK.
    connect(static_cast<QPushButton*>(control(SetForEu)), &QPushButton::clicked, this,
            [this] { OnSetTemplates(euTemplates); });
    connect(static_cast<QPushButton*>(control(SetForNa)), &QPushButton::clicked, this,
            [this] { OnSetTemplates(naTemplates); });
}

QWidget* COptionsDlg::control(int id) const {
    const auto it = controls_.find(id);
    return it == controls_.end() ? nullptr : it->second;
}

// These casts do not check the kind, so the id must name a control of that kind in controlTable.
QLineEdit* COptionsDlg::edit(int id) const { return static_cast<QLineEdit*>(control(id)); }
QCheckBox* COptionsDlg::check(int id) const { return static_cast<QCheckBox*>(control(id)); }
QComboBox* COptionsDlg::list(int id) const { return static_cast<QComboBox*>(control(id)); }

// Rebuilds the rate list for the current duplex mode and selects the stored SampleRate. If that
// rate is not offered, the first entry is shown, and OK would store it.
void COptionsDlg::fillSampleRates() {
    QComboBox* rates = list(SampleRateList);
    rates->clear();
    const SoundState& sound = state_.sound;
    const std::vector<int32_t>& offered =
        state_.settings.FullDuplex == 1 ? sound.fullDuplexRates : sound.halfDuplexRates;
    for (int32_t r : offered) rates->addItem(QString::number(r));
    const int shown = rates->findText(QString::number(state_.settings.SampleRate));
    rates->setCurrentIndex(shown >= 0 ? shown : 0);
}

void COptionsDlg::OnFullDuplex() {
    Settings& s = state_.settings;
    // Flips between 0 and 1 in the live settings: 1 becomes 0 and 0 becomes 1.
    s.FullDuplex = 1 - s.FullDuplex;
    // Keeps the box in step with the value just stored.
    check(FullDuplexCheck)->setChecked(s.FullDuplex == 1);
    fillSampleRates();
}

void COptionsDlg::OnSetTemplates(const std::array<const char*, 6>& templates) {
    // Each preset string fills the field with the same number.
    for (int i = 0; i < 6; ++i) edit(Template1 + i)->setText(templates[i]);
}

OptionsForm COptionsDlg::form() const {
    OptionsForm f;
    // Reads the controls only; nothing is stored until OnOK.
    f.fullDuplex = check(FullDuplexCheck)->isChecked();
    // No rate offered at all: the rate in use stays rather than becoming 0.
    f.sampleRate = list(SampleRateList)->count() > 0 ? list(SampleRateList)->currentText().toStdString()
                                                     : std::to_string(state_.settings.SampleRate);
    f.pixelDensity = text(edit(PixelDensityEdit));
    f.spaceDelay = text(edit(SpaceDelayEdit));
    f.txDelay = text(edit(TxDelayEdit));
    // An empty text when no serial port was found.
    f.txPort = list(TxPortList)->currentText().toStdString();
    f.quickView = check(QuickViewCheck)->isChecked();
    f.period = text(edit(PeriodEdit));
    f.reverseAudio = check(ReverseAudioCheck)->isChecked();
    f.loopRecording = check(LoopRecordingCheck)->isChecked();
    f.muteOnExit = check(MuteOnExitCheck)->isChecked();
    f.envelope = check(EnvelopeCheck)->isChecked();
    for (int i = 0; i < 6; ++i) f.templates[i] = text(edit(Template1 + i));
    return f;
}

void COptionsDlg::OnOK() {
    // The settings are changed in place, so values that passed before a failed check are already
    // stored.
    const std::string failed = applyOptionsForm(form(), state_.settings);
    if (!failed.empty()) {
        // The dialog stays open so the operator can correct the refused field.
        prompts_.message(failed, "Pingvale");
        return;
    }
    accept();
}
