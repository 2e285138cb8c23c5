/*
 * Sets up the main window and the small services the rest of the window's code uses. These include
 * looking up controls and menu commands by id, enabling controls from the buffer store's state,
 * and sending the keyboard focus back after commands. The constructor builds the controls first
 * and then wires the command groups, the tooltips and the controllers, all of which look controls
 * up by id. Closing is always confirmed: Esc, the close button and OnCancel all ask before
 * shutdown runs.
 */
#include "app/main_window.h"
#include <algorithm>
#include "analysis/pings_controller.h"
#include "app/about_dialog.h"
#include "app/clock_health_watch.h"
#include "app/control_tips.h"
#include "app/start_first.h"
#include "exchange/exchange_controller.h"
#include "resources/program_icon.h"
#include "sound/sound_engine.h"
#include "transmit/rig_controller.h"
#include "view/band_controller.h"
#include "view/client_area.h"
#include "view/control_states.h"
#include "view/window_title.h"

#include <QAbstractButton>

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QCloseEvent>
#include <QDialog>
#include <QKeyEvent>
#include <QLabel>
#include <QLayout>
#include <QLineEdit>
#include <QMenuBar>

// The member initialisers wrap the prompts in modal_, and all messages then go through prompts_,
// which is built on modal_.
CMainDlg::CMainDlg(AppState& state, Prompts& prompts, AudioBackend& audio, QWidget* parent)
    : QMainWindow(parent), state_(state), modal_(prompts), prompts_(modal_), audio_(audio) {
    setWindowIcon(programIcon());
    // The clock, the scheduler's periods and the Pings list keep one time: local, or UTC by the setting.
    clock_ = [this] { return state_.settings.ClockUtc == 1 ? currentUtcTime() : currentLocalTime(); };
    setWindowFlags(Qt::Window | Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowMinimizeButtonHint |
                   Qt::WindowMaximizeButtonHint | Qt::WindowCloseButtonHint);
    // Created before buildControls and before the connects below; updateTitle later asks it for
    // the dial text.
    rig_ = new RigController(this);
    buildControls();
    clockHealth_ = new ClockHealthWatch(*clockPanel_);
    buildMenu();
    connectBufferCommands();
    connectFileCommands();
    connectAnalysisCommands();
    connectSoundCommands();
    connectTransmitCommands();
    // These connects and setControlTips come after buildControls because button() and control()
    // give null for an id with no widget yet.
    connect(button(Ctl::PlayPlus), &QAbstractButton::clicked, this, &CMainDlg::OnPlayPlus);
    connect(button(Ctl::TonePlus), &QAbstractButton::clicked, this, &CMainDlg::OnTonePlus);
    connect(button(Ctl::Follow), &QAbstractButton::clicked, this, &CMainDlg::OnFollow);
    // Qt's own order (unchecked, indeterminate, checked) gives way to the program's.
    connect(button(Ctl::StartFirst), &QAbstractButton::clicked, this, [this] {
        // The program cycles the StartFirst state itself; showStartFirst then shows the new state
        // on the tristate box.
        state_.StartFirstState = nextStartFirstState(state_.StartFirstState);
        showStartFirst();
        returnFocus();
    });
    connectViewControls();
    connectSettingsDialogs();
    connectEditingCommands();
    connectKeyCommands();
    connectMixerCommands();
    setControlTips(*this);
    pings_ = std::make_unique<PingsController>(*this);
    exchange_ = std::make_unique<ExchangeController>(*this);
    // Beside the designed controls; the window fits the screen and may be resized.
    auto* client = static_cast<ClientArea*>(centralWidget());
    view_.band = new BandController(*this, client->area());
    view_.band->setParent(this);
    client->setBeside(view_.band->panel());
    client->setStretchy(waveView_);
    // The design is remembered once every widget is in place, including the band panel, and the
    // window is fitted after that.
    client->rememberDesign();
    client->fitWindow();
    // When the band panel's design width changes, the window is fitted again.
    connect(view_.band, &BandController::designWidthChanged, this, [client] { client->fitWindow(); });
}

CMainDlg::~CMainDlg() = default;

// Returns null for an id that has no widget.
QWidget* CMainDlg::control(int id) const {
    const auto it = controls_.find(id);
    return it == controls_.end() ? nullptr : it->second;
}

// qobject_cast gives null when the id exists but is not a button.
QAbstractButton* CMainDlg::button(Ctl id) const { return qobject_cast<QAbstractButton*>(control(id)); }

QAction* CMainDlg::menuCommand(int id) const {
    const auto it = commands_.find(id);
    return it == commands_.end() ? nullptr : it->second;
}

// The id must name a button, since the result is used without a check; setCaption has the same
// need.
void CMainDlg::setPressed(Ctl id, bool pressed) { button(id)->setChecked(pressed); }

void CMainDlg::setCaption(Ctl id, const QString& caption) { button(id)->setText(caption); }

// Unknown menu ids are ignored.
void CMainDlg::setMenuEnabled(int id, bool enabled) {
    if (QAction* a = menuCommand(id)) a->setEnabled(enabled);
}

void CMainDlg::showMessage(const std::string& text, const std::string& detail) {
    prompts_.message(text, "Pingvale", detail);
}

// Enter never closes the window; Esc asks before it does.
void CMainDlg::keyPressEvent(QKeyEvent* event) {
    // Esc asks whether to exit instead of passing to QMainWindow.
    if (event->key() == Qt::Key_Escape) {
        OnCancel();
        return;
    }
    // Return and keypad Enter are swallowed here so they never reach the base class.
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) return;
    QMainWindow::keyPressEvent(event);
}

// Only a close that comes after shutdown has begun is accepted; any other close is refused and
// turned into the exit question.
void CMainDlg::closeEvent(QCloseEvent* event) {
    if (shutDown_) {
        event->accept();
        return;
    }
    event->ignore();
    OnCancel();
}

void CMainDlg::OnCancel() {
    // shutdown runs only when the exit is confirmed.
    if (prompts_.confirmExit()) shutdown(1);
}

void CMainDlg::OnAbout() {
    CAboutDlg about(this);
    about.exec();
    returnFocus();
}

// Every enabled state comes from the one snapshot that controlStatesFor derives from the store.
void CMainDlg::updateControls() {
    const ControlStates c = controlStatesFor(state_.store);
    setMenuEnabled(cmd(Cmd::ChangeVolume), c.changeVolumeAndSaveAs);
    setMenuEnabled(cmd(Cmd::SaveAs), c.changeVolumeAndSaveAs);
    control(Ctl::Play)->setEnabled(c.play);
    control(Ctl::Pick)->setEnabled(c.pick);
    control(Ctl::ZoomOff)->setEnabled(c.zoomOff);
    control(Ctl::Analyze)->setEnabled(c.analyzeAndDecode);
    control(Ctl::Decode)->setEnabled(c.analyzeAndDecode);
    control(Ctl::ZoomIn)->setEnabled(c.zoomIn);
    control(Ctl::Cut)->setEnabled(c.blockEdits);
    control(Ctl::Crop)->setEnabled(c.blockEdits);
    // The copy buttons are taken to sit at CopyTo1..CopyTo1+9.
    for (int n = 0; n < 10; ++n) control(ctl(Ctl::CopyTo1) + n)->setEnabled(c.blockEdits);
    setMenuEnabled(cmd(Cmd::ClearAll), true);
    // clearSideBuffer is indexed by buffer number 1..10, while the menu ids run from ClearBuf01,
    // so buffer n is at ClearBuf01+n-1.
    for (int n = 1; n <= 10; ++n) setMenuEnabled(cmd(Cmd::ClearBuf01) + n - 1, c.clearSideBuffer[n]);
    updateDecodeMenu();
}

void CMainDlg::updateDecodeMenu() {
    setMenuEnabled(cmd(Cmd::DecodeMenu), controlStatesFor(state_.store).analyzeAndDecode);
    menuBar()->update();
}

void CMainDlg::updateTitle() {
    const BufferStore& store = state_.store;
    const bool named = store.hasActive();
    setWindowTitle(
        QString::fromStdString(mainWindowTitle(named ? store.active().name : std::string(), rig_->dialText())));
}

// Three checks run in order. A dialog that is active and lacks the returnsFocus property keeps its
// focus. An edit field between MyCall and TxText1+5 that holds the focus keeps it unless
// alsoFromEdit is set. Otherwise, when this window or one of its direct children is active, the
// focus moves to ViewLabel.
void CMainDlg::returnFocus(bool alsoFromEdit) {
    QWidget* active = QApplication::activeWindow();
    // The program's own dialogs keep the focus where the operator put it.
    if (active && active != this && qobject_cast<QDialog*>(active) &&
        !active->property("returnsFocus").toBool()) {
        return;
    }
    if (!alsoFromEdit) {
        QWidget* focus = focusWidget();
        // This relies on the edit ids forming one unbroken range.
        for (int id = ctl(Ctl::MyCall); id <= ctl(Ctl::TxText1) + 5; ++id) {
            if (focus && focus == control(id) && focus->hasFocus()) return;
        }
    }
    if (active == this || (active && active->parentWidget() == this)) {
        control(Ctl::ViewLabel)->setFocus(Qt::OtherFocusReason);
    }
}

void CMainDlg::OnPlayPlus() {
    // Any nonzero value counts as on and becomes 0, and 0 becomes 1; the caption shows "+" for on.
    state_.settings.PlayPlus = state_.settings.PlayPlus ? 0 : 1;
    setCaption(Ctl::PlayPlus, state_.settings.PlayPlus ? "+" : "-");
    returnFocus();
}

void CMainDlg::OnTonePlus() {
    state_.settings.TonePlus = state_.settings.TonePlus ? 0 : 1;
    setCaption(Ctl::TonePlus, state_.settings.TonePlus ? "+" : "-");
    returnFocus();
}

void CMainDlg::OnFollow() {
    state_.settings.Follow = state_.settings.Follow ? 0 : 1;
    setCaption(Ctl::Follow, state_.settings.Follow ? "* Follo&w *" : "Follo&w");
    // The Follow button shows its state twice: starred text and a pressed look.
    setPressed(Ctl::Follow, state_.settings.Follow != 0);
    returnFocus();
}

void CMainDlg::showStartFirst() {
    auto* box = static_cast<QCheckBox*>(control(Ctl::StartFirst));
    // The index is the program's state: 0 unchecked, 1 checked, 2 half checked. Values outside
    // that range are clamped, so 5 shows as half checked and -1 as unchecked.
    static constexpr Qt::CheckState states[3] = {Qt::Unchecked, Qt::Checked, Qt::PartiallyChecked};
    box->setCheckState(states[std::clamp(state_.StartFirstState, 0, 2)]);
}
