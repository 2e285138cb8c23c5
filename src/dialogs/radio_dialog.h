#pragma once

#include "app/settings.h"
#include "transmit/ptt_keying.h"
#include "transmit/rig_control.h"

#include <QDialog>
#include <filesystem>
#include <map>
#include <string>

class Prompts;
class QComboBox;
class QLabel;
class QLineEdit;
class QListWidget;
class RigController;

// "Radio": the rig Hamlib talks to, its port and speed, and how the
// transmitter is keyed. The settings change only on OK; "Test PTT" and the
// answer line try the choices shown meanwhile. The answer line shows the
// rig's dial, and a test's outcome once there is one.
class CRadioDlg : public QDialog {
    Q_OBJECT

public:
    // `txPort`: the TX port the Options dialog shows now, which "RTS+DTR of
    // TX port" keys.
    CRadioDlg(Settings& settings, RigController& rig, Prompts& prompts, const std::filesystem::path& ttyClassRoot,
              const std::filesystem::path& hidrawClassRoot, std::string txPort, QWidget* parent = nullptr);

    QWidget* control(int id) const;

    // What the controls hold now.
    RigConfig rigConfig() const;
    PttKeying keying() const;
    std::string pttDevice() const;

    void OnOK();
    void OnTestPtt();

private:
    void buildControls();
    void connectControls();
    void showAnswer(const QString& text);
    void fillRigList();
    void filterRigList(const QString& filter);
    void rigChosen();
    void keyingChosen();
    void tryRig();
    int32_t chosenModel() const;
    const RigModelEntry* chosenEntry() const;
    QComboBox* list(int id) const;

    Settings& settings_;
    RigController& rig_;
    Prompts& prompts_;
    std::filesystem::path ttyClassRoot_;
    std::string txPort_;
    std::map<int, QWidget*> controls_;
    std::vector<RigModelEntry> models_;
    RigConfig lastTried_;
    bool testAnswerShown_ = false;  // until another rig or port is asked
};

// The numbers of the Radio dialog's controls, and of the Options dialog's
// button that opens it.
enum class RadioCtl : int {
    OpenRadio = 1200,
    Filter = 1201,
    RigList = 1202,
    Port = 1203,
    Speed = 1204,
    Keying = 1205,
    Device = 1206,
    TestPtt = 1207,
    Answer = 1208,
};
inline constexpr int ctl(RadioCtl id) { return static_cast<int>(id); }
