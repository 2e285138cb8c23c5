/*
 * Builds the Radio dialog from a control table, fills its lists from the saved settings, and only
 * then connects signals, so filling them asks no rig. Later choices are read back through
 * rigConfig, keying and pttDevice. tryRig passes a changed configuration to RigController, whose
 * answered and testAnswered signals come back into the answer label. Only OnOK writes settings,
 * and only once its checks pass.
 */
#include "dialogs/radio_dialog.h"
#include "app/dialog_controls.h"
#include "app/dialog_units.h"
#include "app/prompts.h"
#include "dialogs/hidraw_list.h"
#include "dialogs/rig_list.h"
#include "dialogs/serial_port_list.h"
#include "transmit/rig_controller.h"

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>

namespace {

constexpr int closedListHeight = 12;
// Role under which each rig row keeps its model number; the None row keeps 0.
constexpr int modelRole = Qt::UserRole;

// In Tab order.
const ControlSpec controlTable[] = {
    {-1, ControlKind::Label, "Rig:", 8, 9, 0, 0},
    {ctl(RadioCtl::Filter), ControlKind::Edit, "", 40, 7, 214, 13},
    {-1, ControlKind::Label, "Port:", 8, 117, 0, 0},
    {ctl(RadioCtl::Port), ControlKind::List, "", 40, 115, 110, closedListHeight},
    {-1, ControlKind::Label, "Speed:", 158, 117, 0, 0},
    {ctl(RadioCtl::Speed), ControlKind::List, "", 184, 115, 70, closedListHeight},
    {-1, ControlKind::Label, "PTT:", 8, 135, 0, 0},
    {ctl(RadioCtl::Keying), ControlKind::List, "", 40, 133, 110, closedListHeight},
    {-1, ControlKind::Label, "Device:", 8, 153, 0, 0},
    {ctl(RadioCtl::Device), ControlKind::List, "", 40, 151, 214, closedListHeight},
    {ctl(RadioCtl::TestPtt), ControlKind::Button, "Test PTT", 40, 169, 56, 14},
    {ctl(RadioCtl::Answer), ControlKind::Label, "", 102, 172, 152, 10},
    {1, ControlKind::Button, "OK", 75, 192, 50, 14},
    {2, ControlKind::Button, "Cancel", 137, 192, 50, 14},
};

// 0, the first entry of rigSpeeds, reads as the rig's default; any other speed shows as its
// digits, so 9600 shows "9600".
QString speedText(int32_t baud) { return baud == 0 ? QString("Rig's default") : QString::number(baud); }

}  // namespace

// models_ is sorted once here; the rig rows are built from it and chosenEntry returns pointers
// into it.
CRadioDlg::CRadioDlg(Settings& settings, RigController& rig, Prompts& prompts,
                     const std::filesystem::path& ttyClassRoot, const std::filesystem::path& hidrawClassRoot,
                     std::string txPort, QWidget* parent)
    : QDialog(parent),
      settings_(settings),
      rig_(rig),
      prompts_(prompts),
      ttyClassRoot_(ttyClassRoot),
      txPort_(std::move(txPort)),
      models_(sortedRigModels(rig.models())) {
    setWindowTitle("Radio");
    setFont(dialogFont());
    setFixedSize(dialogUnitsToPixels(0, 0, 262, 214).size());
    buildControls();

    auto* filter = static_cast<QLineEdit*>(control(ctl(RadioCtl::Filter)));
    filter->setValidator(nullptr);  // typed as the operator likes
    filter->setPlaceholderText("Type to filter by manufacturer and model");
    // Chooses the saved rig before rigChosen below reads the choice.
    fillRigList();

    for (int32_t baud : rigSpeeds()) list(ctl(RadioCtl::Speed))->addItem(speedText(baud), baud);
    // A saved speed outside the list, say 4000, is appended and chosen, so OK writes it back
    // unchanged.
    const int speedAt = list(ctl(RadioCtl::Speed))->findData(static_cast<int32_t>(settings.RigSpeed));
    if (speedAt >= 0) {
        list(ctl(RadioCtl::Speed))->setCurrentIndex(speedAt);
    } else {
        list(ctl(RadioCtl::Speed))->addItem(speedText(settings.RigSpeed), static_cast<int32_t>(settings.RigSpeed));
        list(ctl(RadioCtl::Speed))->setCurrentIndex(list(ctl(RadioCtl::Speed))->count() - 1);
    }

    for (const char* name : pttKeyingNames) list(ctl(RadioCtl::Keying))->addItem(name);
    list(ctl(RadioCtl::Keying))->setCurrentIndex(static_cast<int>(pttKeyingOf(settings.PttMethod)));

    QComboBox* devices = list(ctl(RadioCtl::Device));
    for (const HidrawDevice& d : hidrawDevices(hidrawClassRoot)) {
        // Rows show the product after the name when it is known, but keep the bare name as data,
        // which is what pttDevice returns.
        devices->addItem(QString::fromStdString(d.product.empty() ? d.name : d.name + "  " + d.product),
                         QString::fromStdString(d.name));
    }
    // A saved device that is now absent still gets a row, marked not present, so OK keeps it.
    if (!settings.PttDevice.empty()) {
        const QString device = QString::fromStdString(hidrawDeviceName(settings.PttDevice));
        if (devices->findData(device) < 0) devices->addItem(device + "  (not present)", device);
        devices->setCurrentIndex(devices->findData(device));
    }

    // rigChosen clears and refills the port list, so the saved port goes into its edit field only
    // afterwards.
    rigChosen();
    QComboBox* port = list(ctl(RadioCtl::Port));
    if (!settings.RigPort.empty()) port->setEditText(QString::fromStdString(settings.RigPort));
    keyingChosen();

    showAnswer(rig.answerText());
    // A test's outcome stays until the operator asks again: the dial read
    // every second would wipe it before it could be read.
    connect(&rig, &RigController::answered, this, [this](const QString& text) {
        if (!testAnswerShown_) showAnswer(text);
    });
    connect(&rig, &RigController::testAnswered, this, [this](const QString& text, bool finished) {
        // finished re-enables Test PTT, which OnTestPtt disabled.
        testAnswerShown_ = true;
        showAnswer(text);
        if (finished) control(ctl(RadioCtl::TestPtt))->setEnabled(true);
    });
    // tryRig then asks once for the configuration the controls now show.
    connectControls();
    tryRig();
}

// Entries with id -1 are not kept. The rig list has no table entry: it is made right after the
// filter edit and stored under its own id.
void CRadioDlg::buildControls() {
    for (const ControlSpec& c : controlTable) {
        QWidget* w = makeControl(c, this);
        if (c.id != -1) controls_[c.id] = w;
        if (c.id == ctl(RadioCtl::Filter)) {
            auto* rigs = new QListWidget(this);
            rigs->setGeometry(dialogUnitsToPixels(40, 23, 214, 86));
            rigs->setObjectName(QString("ctl%1").arg(ctl(RadioCtl::RigList)));
            controls_[ctl(RadioCtl::RigList)] = rigs;
        }
    }
    // Editable so that a port or host:port can be typed; NoInsert keeps typed text out of the
    // list's items.
    list(ctl(RadioCtl::Port))->setEditable(true);
    list(ctl(RadioCtl::Port))->setInsertPolicy(QComboBox::NoInsert);
    list(ctl(RadioCtl::Port))->lineEdit()->setMaxLength(100);

    static_cast<QPushButton*>(control(1))->setDefault(true);
}

// Connected once the controls show the settings, so filling them asks no rig.
// A serial rig is asked only when the operator names its port or speed:
// opening a serial port raises its RTS and DTR, which may key a transmitter.
void CRadioDlg::connectControls() {
    connect(static_cast<QPushButton*>(control(1)), &QPushButton::clicked, this, &CRadioDlg::OnOK);
    connect(static_cast<QPushButton*>(control(2)), &QPushButton::clicked, this, &QDialog::reject);
    connect(static_cast<QPushButton*>(control(ctl(RadioCtl::TestPtt))), &QPushButton::clicked, this,
            &CRadioDlg::OnTestPtt);
    connect(static_cast<QLineEdit*>(control(ctl(RadioCtl::Filter))), &QLineEdit::textChanged, this,
            &CRadioDlg::filterRigList);
    connect(static_cast<QListWidget*>(control(ctl(RadioCtl::RigList))), &QListWidget::currentRowChanged, this,
            [this] {
                rigChosen();
                const RigModelEntry* entry = chosenEntry();
                if (entry && entry->port == RigPortKind::Serial) {
                    showAnswer("Choose the rig's port to ask it");
                } else {
                    tryRig();
                }
            });
    connect(list(ctl(RadioCtl::Keying)), &QComboBox::currentIndexChanged, this, &CRadioDlg::keyingChosen);
    // activated fires only on the operator's choice, not when code sets the index; if it and
    // editingFinished both fire for one port, tryRig asks only once.
    connect(list(ctl(RadioCtl::Speed)), &QComboBox::activated, this, &CRadioDlg::tryRig);
    connect(list(ctl(RadioCtl::Port)), &QComboBox::activated, this, &CRadioDlg::tryRig);
    connect(list(ctl(RadioCtl::Port))->lineEdit(), &QLineEdit::editingFinished, this, &CRadioDlg::tryRig);
}

void CRadioDlg::showAnswer(const QString& text) {
    static_cast<QLabel*>(control(ctl(RadioCtl::Answer)))->setText(text);
}

// Null for an id that was not built.
QWidget* CRadioDlg::control(int id) const {
    const auto it = controls_.find(id);
    return it == controls_.end() ? nullptr : it->second;
}

QComboBox* CRadioDlg::list(int id) const { return static_cast<QComboBox*>(control(id)); }

// Row 0 is None, then the sorted models follow. The row whose model equals the saved RigModel
// becomes current; with no match None stays, and with repeated numbers the last match wins.
void CRadioDlg::fillRigList() {
    auto* rigs = static_cast<QListWidget*>(control(ctl(RadioCtl::RigList)));
    auto* none = new QListWidgetItem("None", rigs);
    none->setData(modelRole, 0);
    for (const RigModelEntry& m : models_) {
        auto* item = new QListWidgetItem(QString::fromStdString(rigDisplayName(m)), rigs);
        item->setData(modelRole, m.number);
    }
    rigs->setCurrentRow(0);
    for (int row = 0; row < rigs->count(); ++row) {
        if (rigs->item(row)->data(modelRole).toInt() == settings_.RigModel) rigs->setCurrentRow(row);
    }
}

// "None" and the chosen rig stay in sight whatever is typed.
void CRadioDlg::filterRigList(const QString& filter) {
    auto* rigs = static_cast<QListWidget*>(control(ctl(RadioCtl::RigList)));
    const std::string words = filter.toStdString();
    QListWidgetItem* firstShown = nullptr;
    for (int row = 0; row < rigs->count(); ++row) {
        QListWidgetItem* item = rigs->item(row);
        const bool shown = row == 0 || rigNameMatches(item->text().toStdString(), words);
        item->setHidden(!shown);
        if (shown && row > 0 && !firstShown) firstShown = item;
    }
    QListWidgetItem* current = rigs->currentItem();
    if ((!current || current->isHidden() || rigs->currentRow() == 0) && firstShown) rigs->setCurrentItem(firstShown);
    if (rigs->currentItem()) rigs->scrollToItem(rigs->currentItem());
}

int32_t CRadioDlg::chosenModel() const {
    const auto* rigs = static_cast<QListWidget*>(control(ctl(RadioCtl::RigList)));
    return rigs->currentItem() ? rigs->currentItem()->data(modelRole).toInt() : 0;
}

// Null when no listed model has the number; callers then treat the rig as kind Other.
const RigModelEntry* CRadioDlg::chosenEntry() const {
    const int32_t model = chosenModel();
    for (const RigModelEntry& m : models_) {
        if (m.number == model) return &m;
    }
    return nullptr;
}

// The port list follows the kind of rig: serial ports, or host:port.
void CRadioDlg::rigChosen() {
    const RigModelEntry* entry = chosenEntry();
    const RigPortKind kind = entry ? entry->port : RigPortKind::Other;
    QComboBox* port = list(ctl(RadioCtl::Port));
    const QString typed = port->currentText();
    const bool wasNetwork = typed.contains(':');
    port->blockSignals(true);
    port->clear();
    if (kind == RigPortKind::Serial) {
        for (const std::string& p : serialPortList(ttyClassRoot_)) {
            if (p != "None") port->addItem(QString::fromStdString(p));
        }
        port->setEditText(wasNetwork || typed.isEmpty() ? port->itemText(0) : typed);
    } else if (kind == RigPortKind::Network) {
        port->addItem(defaultRigctldAddress);
        port->setEditText(wasNetwork ? typed : QString(defaultRigctldAddress));
    }
    port->blockSignals(false);
    port->setEnabled(kind != RigPortKind::Other);
    list(ctl(RadioCtl::Speed))->setEnabled(kind == RigPortKind::Serial);
}

void CRadioDlg::keyingChosen() { list(ctl(RadioCtl::Device))->setEnabled(keying() == PttKeying::Cm108); }

// Asks the rig shown for its dial, once for each new choice.
void CRadioDlg::tryRig() {
    const RigConfig config = rigConfig();
    if (config == lastTried_ && config.model != 0) return;
    lastTried_ = config;
    testAnswerShown_ = false;
    rig_.tryRig(config);
}

// Port, trimmed, only for serial and network rigs; speed only for serial ones, with 0 meaning the
// rig's default.
RigConfig CRadioDlg::rigConfig() const {
    RigConfig c;
    c.model = chosenModel();
    const RigModelEntry* entry = chosenEntry();
    if (entry && entry->port != RigPortKind::Other) c.port = list(ctl(RadioCtl::Port))->currentText().trimmed().toStdString();
    if (entry && entry->port == RigPortKind::Serial) c.speed = list(ctl(RadioCtl::Speed))->currentData().toInt();
    return c;
}

PttKeying CRadioDlg::keying() const { return pttKeyingOf(list(ctl(RadioCtl::Keying))->currentIndex()); }

std::string CRadioDlg::pttDevice() const { return list(ctl(RadioCtl::Device))->currentData().toString().toStdString(); }

// Tests the choices shown, not the saved settings; txPort_ serves the RTS+DTR keying.
void CRadioDlg::OnTestPtt() {
    control(ctl(RadioCtl::TestPtt))->setEnabled(false);
    rig_.testPtt(keying(), rigConfig(), txPort_, pttDevice());
}

// Only the first failed check is shown; the dialog stays open and nothing is saved. An empty
// network address passes. PttDevice changes only under CM108 keying, and RigSpeed takes
// config.speed for any rig.
void CRadioDlg::OnOK() {
    const RigConfig config = rigConfig();
    const RigModelEntry* entry = chosenEntry();
    const char* refused = nullptr;
    if (keying() == PttKeying::Cat && config.model == 0) {
        refused = "Choose a rig to key by CAT command";
    } else if (keying() == PttKeying::Cm108 && pttDevice().empty()) {
        refused = "Choose the hidraw device of the CM108 sound card";
    } else if (entry && entry->port == RigPortKind::Network && !config.port.empty() && !isHostAndPort(config.port)) {
        refused = "The rig's address must be host:port";
    } else if (entry && entry->port == RigPortKind::Serial && config.port.empty()) {
        refused = "Choose the rig's serial port";
    }
    if (refused) {
        prompts_.message(refused, "Pingvale");
        return;
    }
    settings_.RigModel = config.model;
    settings_.RigPort = config.port;
    settings_.RigSpeed = config.speed;
    settings_.PttMethod = static_cast<int32_t>(keying());
    settings_.PttDevice = keying() == PttKeying::Cm108 ? pttDevice() : settings_.PttDevice;
    accept();
}
