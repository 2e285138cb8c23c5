#pragma once

#include "app/app_state.h"
#include "dialogs/options_form.h"

#include <QDialog>
#include <filesystem>
#include <functional>
#include <map>
#include <string>

class Prompts;
class QCheckBox;
class QComboBox;
class QLineEdit;

// "Pingvale Options". Edits the settings in place: Full duplex at once, the
// rest when OK passes its checks (a failed check keeps what it read before).
// The caller undoes a Cancel through the settings file.
class COptionsDlg : public QDialog {
    Q_OBJECT

public:
    COptionsDlg(AppState& state, Prompts& prompts, const std::filesystem::path& ttyClassRoot,
                QWidget* parent = nullptr);

    QWidget* control(int id) const;

    // What the controls hold now.
    OptionsForm form() const;

    void OnOK();
    void OnFullDuplex();
    // "Radio...": runs the Radio dialog, given the TX port chosen here now.
    void setRadioCommand(std::function<void(const std::string& txPort)> run) { runRadio_ = std::move(run); }
    void OnSetTemplates(const std::array<const char*, 6>& templates);

private:
    void buildControls();
    void fillSampleRates();
    QLineEdit* edit(int id) const;
    QCheckBox* check(int id) const;
    QComboBox* list(int id) const;

    AppState& state_;
    Prompts& prompts_;
    std::map<int, QWidget*> controls_;
    std::function<void(const std::string&)> runRadio_;
};
