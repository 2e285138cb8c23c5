#pragma once

#include "app/app_state.h"

#include <QDialog>
#include <map>

class Mixer;
class Prompts;
class QComboBox;

// "Mixer setting": the mixer device and the lines of the recording level,
// the playback level and the mute switch. Edits the settings in place; the
// caller undoes a Cancel through the settings file.
class CMixerDlg : public QDialog {
    Q_OBJECT

public:
    CMixerDlg(AppState& state, Mixer& mixer, Prompts& prompts, QWidget* parent = nullptr);

    QWidget* control(int id) const;
    QComboBox* list(int id) const;

    void OnDeviceChanged(int index);
    void OnMuteLineChanged(int index);
    void OnDefault();

private:
    void buildControls();
    void fillLineLists();
    void selectLineNumbers();

    AppState& state_;
    Mixer& mixer_;
    Prompts& prompts_;
    std::map<int, QWidget*> controls_;
};
