// The settings dialogs of the main window: Options, Colors and Change Volume.
#include "app/main_window.h"
#include "buffers/buffer_store.h"
#include "dialogs/colors_dialog.h"
#include "dialogs/options_dialog.h"
#include "dialogs/options_form.h"
#include "dialogs/radio_dialog.h"
#include "dialogs/volume_dialog.h"
#include "dialogs/volume_scaling.h"
#include "transmit/rig_controller.h"
#include "transmit/tx_texts.h"

#include <QAction>

void CMainDlg::connectSettingsDialogs() {
    connect(menuCommand(Cmd::Options), &QAction::triggered, this, [this] {
        runOptions();
        saveSettings();
    });
    connect(menuCommand(Cmd::Colors), &QAction::triggered, this, &CMainDlg::OnColors);
    connect(menuCommand(Cmd::ChangeVolume), &QAction::triggered, this, &CMainDlg::OnChangeVolume);
}

int CMainDlg::runModal(QDialog& dialog) {
    return modal_.runModal([&] { return runModal_ ? runModal_(dialog) : dialog.exec(); });
}

namespace {

void upperCaseTemplates(Settings& s) {
    for (std::string& t : s.TX) upperCase(t);
}

}  // namespace

int CMainDlg::runOptions(bool atStart) {
    Settings& s = state_.settings;
    releaseHotkeys();
    const int32_t oldRate = s.SampleRate, oldDuplex = s.FullDuplex, oldPeriod = s.Period;
    upperCaseTemplates(s);
    // At start-up the file stays as it was until OK: a start ended while the
    // dialog is open (a logout, a kill) must lead into it again, not leave a
    // file of unconfirmed defaults behind that every later start refuses.
    const Settings before = s;
    if (!atStart) saveSettings();
    int result = 0;
    {
        COptionsDlg dialog(state_, prompts_, serialPortRoot_, this);
        dialog.setRadioCommand([this, &dialog](const std::string& txPort) {
            CRadioDlg radio(state_.settings, *rig_, prompts_, serialPortRoot_, rig_->hidrawClassRoot(), txPort,
                            &dialog);
            runModal(radio);
        });
        result = runModal(dialog);
    }
    upperCaseTemplates(s);

    if (result != QDialog::Accepted) {
        if (atStart) {
            s = before;
            updateControls();
        } else {
            loadSettings();
        }
        rig_->apply(s);
        updateTitle();
        registerHotkeys();
        returnFocus();
        return 1;
    }

    // The stops must not be undone by the scheduler meanwhile.
    const int32_t autoPeriod = s.AutoPeriod;
    s.AutoPeriod = 0;
    const bool rateOrDuplexChanged = s.SampleRate != oldRate || s.FullDuplex != oldDuplex;
    const bool changed = rateOrDuplexChanged || s.Period != oldPeriod;
    // A transmission keyed otherwise than the new settings say ends first.
    const bool keyingChanged = rig_->differsFrom(s);
    // The Main Buffer is made afresh below even when nothing changed, so
    // nothing may go on writing or reading its old samples.
    const bool playingMain = state_.store.activeIndex == mainBufferIndex;
    if (state_.RecordState == 1) OnRecord();
    if ((changed || playingMain) && (state_.PlayState == 1 || state_.PlayState == 2)) OnStop();
    if ((changed || keyingChanged) && state_.TxState >= 1 && state_.TxState <= 10) OnSendStop();
    s.AutoPeriod = autoPeriod;
    if (shutDown_) return 0;

    saveSettings();
    rig_->apply(s);
    enableMainControls();
    resizeLoopBuffer(oldRate, s.SampleRate);
    if (shutDown_) return 0;
    if (rateOrDuplexChanged && !startSoundObjects()) return 0;

    showCallFields();
    showPttActive();
    OnGenerateTxTexts();
    refreshPanel();
    drawWave();  // the emptied Main Buffer, in the view style chosen
    updateTitle();
    registerHotkeys();
    returnFocus();
    return 0;
}

void CMainDlg::OnColors() {
    releaseHotkeys();
    saveSettings();
    bool cancelled = false;
    {
        CColorsDlg dialog(
            state_.settings, prompts_,
            [this] {
                createViewBrushes();
                drawWave();
            },
            this);
        cancelled = runModal(dialog) != QDialog::Accepted;
    }
    if (cancelled) loadSettings();
    createViewBrushes();
    drawWave();
    registerHotkeys();
    returnFocus();
}

void CMainDlg::OnChangeVolume() {
    releaseHotkeys();
    int32_t factor = 0;
    bool accepted = false;
    {
        CVolumeDlg dialog(this);
        accepted = runModal(dialog) == QDialog::Accepted;
        factor = dialog.volumeFactor();
    }
    if (accepted && state_.store.hasActive() && state_.store.active().holdsSamples()) {
        SampleBuffer& b = state_.store.active();
        scaleVolume(std::span<int8_t>(b.data.get(), static_cast<size_t>(b.length)), factor);
        drawWave();
    }
    registerHotkeys();
    returnFocus();
}
