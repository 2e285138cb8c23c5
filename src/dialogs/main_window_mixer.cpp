// The mixer levels and mute box of the main window, the Mixer setting
// dialog, and the external volume controls and manual.
#include "app/main_window.h"
#include "dialogs/mixer.h"
#include "dialogs/mixer_control.h"
#include "dialogs/mixer_dialog.h"
#include "dialogs/tool_launcher.h"
#include "transmit/line_in_hold.h"
#include "view/request_scroll_bar.h"
#include "view/scroll_request.h"

#include <QAbstractButton>
#include <QAction>

void CMainDlg::connectMixerCommands() {
    connect(button(Ctl::Mute), &QAbstractButton::clicked, this, &CMainDlg::OnMuteToggle);
    connect(menuCommand(Cmd::Mixer), &QAction::triggered, this, &CMainDlg::OpenMixerSettings);
    connect(menuCommand(Cmd::PlaybackMixer), &QAction::triggered, this, [this] { openVolumeControl(false); });
    connect(menuCommand(Cmd::RecordingMixer), &QAction::triggered, this, [this] { openVolumeControl(true); });
    connect(menuCommand(Cmd::Manual), &QAction::triggered, this, &CMainDlg::OnManual);
}

void CMainDlg::scanAndPickMixerLines() {
    if (!mixer_) return;
    state_.settings.MixerDeviceName.clear();
    scanMixerLines(*mixer_, findMixerDevice(*mixer_, state_.settings), state_.mixer);
    pickMixerLines(state_.mixer, state_.settings, false);
}

void CMainDlg::rememberMixerAtStart() {
    if (mixer_) rememberMixerLevels(*mixer_, state_.mixer, state_.settings);
}

bool CMainDlg::startMixer() {
    Settings& s = state_.settings;
    // The levels were remembered from the lines the defaults picked, but the
    // settings file may name other lines or another device: remember again
    // from those, as nothing has been written to the mixer yet. A line that
    // cannot be read is left for the apply below to report. A device the
    // file names that is not there now gets nothing.
    if (mixer_) {
        scanMixerLines(*mixer_, findMixerDevice(*mixer_, s), state_.mixer);
        Settings lines = s;
        rememberMixerLevels(*mixer_, state_.mixer, lines);
        rememberHeldLevelOverMute(state_.mixer, s, state_.lineInHeldByLastRun);
    }
    button(Ctl::Mute)->setChecked(false);
    state_.mixer.muted = 0;
    if (!applyMixerOrExit()) return false;
    if (s.MixerMute == 0) control(Ctl::Mute)->setEnabled(false);
    return true;
}

void CMainDlg::restoreMixerAtExit() {
    if (mixer_) restoreMixer(*mixer_, state_.mixer, state_.settings);
}

bool CMainDlg::applyMixerOrExit() {
    if (!mixer_) return true;
    const std::string error = applyMixer(*mixer_, state_.mixer, state_.settings);
    if (error.empty()) return true;
    showMessage(error + " Program will exit and mixer will be disabled.");
    shutdown(1);
    return false;
}

// Levels another program changed are set back through the sliders' own
// handlers, as if the operator had moved them.
void CMainDlg::reapplyMixerLevels() {
    const Settings& s = state_.settings;
    if (s.MixerLineIn != 0)
        OnHScroll(static_cast<int>(ScrollRequest::ThumbTrack), s.PlayVol, Ctl::RecVolSlider);
    if (shutDown_) return;
    if (s.MixerWaveOut != 0)
        OnVScroll(static_cast<int>(ScrollRequest::ThumbTrack), 10000 - s.RecVol, Ctl::VolSlider);
}

void CMainDlg::OnMuteToggle() {
    QAbstractButton* box = button(Ctl::Mute);
    if (state_.settings.MixerMute == 0) {
        box->setEnabled(false);
        box->setChecked(state_.mixer.muted != 0);
        return;
    }
    box->setEnabled(true);
    state_.mixer.muted = state_.mixer.muted ? 0 : 1;
    box->setChecked(state_.mixer.muted != 0);
    if (!applyMixerOrExit()) return;
    returnFocus(false);
}

void CMainDlg::OpenMixerSettings() {
    releaseHotkeys();
    saveSettings();
    NoMixer none;
    Mixer& mixer = mixer_ ? *mixer_ : none;
    // The dialog browses on its own copy: nothing reaches the mixer before OK.
    CMixerDlg dialog(state_, mixer, prompts_, this);
    if (dialog.exec() == QDialog::Accepted) {
        dialog.commit();
        saveSettings();
    } else {
        loadSettings();
    }
    registerHotkeys();
    const Settings& s = state_.settings;
    control(Ctl::Mute)->setEnabled(s.MixerMute != 0);
    for (Ctl id : {Ctl::RecVolSlider, Ctl::VolSlider}) {
        const bool set = (id == Ctl::RecVolSlider ? s.MixerLineIn : s.MixerWaveOut) != 0;
        control(id)->setEnabled(set);
        showSlider(id);
    }
    returnFocus();
}

namespace {

// Starts the command, or says what is missing or why nothing started.
void startTool(CMainDlg& window, ToolLauncher& launcher, const std::optional<ToolCommand>& command,
               const std::string& missing) {
    if (!command) {
        window.showMessage(missing);
    } else if (!launcher.startDetached(*command)) {
        window.showMessage(cannotStartMessage(*command));
    }
}

}  // namespace

void CMainDlg::openVolumeControl(bool recording) {
    if (launcher_) {
        const IsInstalled installed = [this](const std::string& program) {
            return launcher_->isInstalled(program);
        };
        startTool(*this, *launcher_, volumeControlCommand(recording, installed),
                  volumeControlMissing(installed));
    }
    returnFocus();
}

void CMainDlg::OnManual() {
    if (launcher_) {
        const IsInstalled installed = [this](const std::string& program) {
            return launcher_->isInstalled(program);
        };
        if (const std::optional<std::filesystem::path> manual = manualPath(state_.workingDir, programDir_))
            startTool(*this, *launcher_, browserCommand(*manual, installed), noBrowserMessage);
    }
    returnFocus();
}
