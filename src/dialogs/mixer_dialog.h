#pragma once

#include "app/app_state.h"

#include <QDialog>
#include <map>

class Mixer;
class Prompts;
class QComboBox;

// "Mixer setting": the mixer device and the lines of the recording level,
// the playback level and the mute switch. The operator's choices stay in the
// dialog until `commit` puts them into the settings and the running mixer
// state, so that nothing is applied to a device that is only browsed.
class CMixerDlg : public QDialog {
    Q_OBJECT

public:
    CMixerDlg(AppState& state, Mixer& mixer, Prompts& prompts, QWidget* parent = nullptr);

    QWidget* control(int id) const;
    QComboBox* list(int id) const;

    // The choices so far (MixerDevice, MixerLineIn, MixerWaveOut, MixerMute).
    const Settings& choice() const { return choice_; }
    // After OK: the choices into the settings, the chosen device's lines
    // into the mixer state.
    void commit();

    void OnDeviceChanged(int index);
    void OnMuteLineChanged(int index);
    void OnDefault();

private:
    void buildControls();
    void fillLineLists();
    void selectLineNumbers();

    AppState& state_;
    Settings choice_;
    MixerState lines_;  // of the device shown
    Mixer& mixer_;
    Prompts& prompts_;
    std::map<int, QWidget*> controls_;
};
