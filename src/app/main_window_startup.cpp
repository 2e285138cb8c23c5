// Start-up and shutdown sequences, and the settings file with its messages.
#include "analysis/pings_controller.h"
#include "app/clock_health_watch.h"
#include "app/main_window.h"
#include "app/settings_file.h"
#include "app/settings_ranges.h"
#include "buffers/buffer_store.h"
#include "sound/sound_devices.h"
#include "transmit/line_in_hold.h"
#include "transmit/rig_controller.h"

#include <QLabel>

namespace {

// The rates the Options dialog offers in the duplex mode the sound card
// allows; all it could offer where the probe found none.
std::span<const int32_t> offeredRates(const AppState& state) {
    const SoundState& sound = state.sound;
    const bool full = state.settings.FullDuplex == 1 && sound.fullDuplexCapable;
    const std::vector<int32_t>& rates = full ? sound.fullDuplexRates : sound.halfDuplexRates;
    return rates.empty() ? std::span<const int32_t>(probedRates) : std::span<const int32_t>(rates);
}

}  // namespace

bool CMainDlg::OnInitDialog() {
    // A signal during a box or dialog of the start-up cancels it; the start
    // then ends here, saving nothing.
    const auto ended = [this] {
        if (modal_.refusing()) shutdown(0);
        return shutDown_;
    };
    // Text fields need no allocation here; the store starts empty.
    resetBufferStore(state_.store);
    updateControls();
    createViewSurfaces();

    if (!startSoundDevices() || ended()) return false;

    setDefaultSettings();
    rememberMixerAtStart();

    // Without a readable file, or with a template the Options dialog would
    // refuse, the operator confirms the settings there; its OK makes the Main
    // Buffer and writes the file.
    const bool loaded = loadSettings() == 0;
    if (ended()) return false;
    if (!loaded) state_.settings.FullDuplex = state_.sound.fullDuplexCapable ? 1 : 0;
    if (loaded && checkTxTemplates()) {
        resizeLoopBuffer(0, 0);
    } else {
        while (!ended() && runOptions(true) != 0) {
        }
    }
    if (ended()) return false;

    if (!state_.sound.fullDuplexCapable) state_.settings.FullDuplex = 0;
    saveSettings();

    // Show the loaded toggles: invert, then let the command invert back.
    Settings& s = state_.settings;
    s.Follow = s.Follow ? 0 : 1;
    OnFollow();
    s.CustomTexts = s.CustomTexts ? 0 : 1;
    OnTextsToggle();
    s.PlayPlus = s.PlayPlus ? 0 : 1;
    OnPlayPlus();
    s.TonePlus = s.TonePlus ? 0 : 1;
    OnTonePlus();

    state_.StartFirstState = 2;
    showStartFirst();
    showPttActive();
    showAutoPeriod();
    enableMainControls();
    refreshPanel();

    if (!startSoundObjects() || ended()) return false;
    clockHealth_->start();
    startMainTimer();
    startWorkers();
    registerHotkeys();

    state_.AutoSendIndex = 0;
    createViewBrushes();
    updateDecodeMenu();
    state_.store.activeIndex = -1;
    selectBuffer(mainBufferIndex);
    static_cast<QLabel*>(control(Ctl::PosLabel))
        ->setText(QString::asprintf("Pos:0000000/%07ld", static_cast<long>(state_.store.main().length)));

    if (!startMixer() || ended()) return false;
    const PttOutcome refused = rig_->apply(state_.settings, true);
    showPttActive();
    if (refused.failed()) reportPttFailure(refused);
    pttOff();
    if (ended()) return false;
    showCallFields();
    OnGenerateTxTexts();
    updateTitle();
    control(Ctl::ViewLabel)->setFocus(Qt::OtherFocusReason);
    pings_->restoreWindow();
    return !ended();
}

void CMainDlg::shutdown(int save) {
    if (shutDown_) return;
    releaseHotkeys();
    stopSoundWorkers();
    // A transmission still holding the line-in level gives it back before
    // the settings are saved, and the transmitter is unkeyed.
    endTransmitAtShutdown();
    if (save == 1) {
        keepTextBeingEdited();
        saveSettings();
    }
    restoreMixerAtExit();
    releaseSoundObjects();

    for (auto& b : state_.store.buffers) {
        b.data.reset();
        b.length = 0;
    }
    shutDown_ = true;
    close();
}

int CMainDlg::loadSettings() {
    const int32_t liveLineInLevel = state_.settings.PlayVol;
    const SettingsLoad result = loadSettingsFile(state_.workingDir, state_.settings, state_.settingsLock);
    if (result == SettingsLoad::NotFound) {
        showMessage(settingsNotFoundMessage);
        setDefaultSettings();
    } else if (result == SettingsLoad::Corrupted) {
        showMessage(settingsCorruptedMessage,
                    keepDamagedSettingsFile(state_.workingDir, state_.settingsLock));
        setDefaultSettings();
    } else {
        // A hand-edited value that would end every start gives way to its default.
        const std::string changed = defaultsForValuesOutOfRange(state_.settings, offeredRates(state_));
        if (!changed.empty()) showMessage(changed);
        updateControls();
    }
    // A transmission that still holds the line-in level keeps it muted.
    keepLineInHeldAfterLoad(state_, liveLineInLevel);
    return static_cast<int>(result);
}

int CMainDlg::saveSettings() {
    return saveSettingsFile(state_.workingDir, settingsToStore(state_), state_.settingsLock);
}

void CMainDlg::setDefaultSettings() {
    setDefaultSettingValues(state_.settings, state_.workingDir.string());
    scanAndPickMixerLines();
}
