#pragma once

#include "app/settings_file.h"
#include "dialogs/options_form.h"
#include "support/main_window_fixture.h"

#include <QAbstractButton>
#include <QDialog>
#include <functional>

// The main window started from a settings file, with the settings dialogs
// driven by the test instead of the operator.
class DialogWindowTest : public MainWindowTest {
protected:
    // Defaults with usable templates, changed by `change`.
    bool startWith(const std::function<void(Settings&)>& change) {
        Settings s;
        setDefaultSettingValues(s, dir.path().string());
        for (int i = 0; i < 6; ++i) s.TX[i] = euTemplates[i];
        change(s);
        writeFile(dir / "pingvale.ini", formatSettingsFile(s));
        return start();
    }

    // Every dialog that opens next is handed to `drive`; what the dialog
    // was closed with (accepted or not) is its answer.
    template <typename Dialog>
    void whenOpened(std::function<void(Dialog&)> drive) {
        window->setModalRunner([this, drive](QDialog& d) {
            ++dialogsShown;
            auto* dialog = qobject_cast<Dialog*>(&d);
            if (!dialog) {
                ADD_FAILURE() << "another dialog opened: " << d.windowTitle().toStdString();
                return int(QDialog::Rejected);
            }
            drive(*dialog);
            return d.result();
        });
    }

    int dialogsShown = 0;
};

template <typename T = QAbstractButton>
T* child(const QWidget& dialog, int id) {
    return dialog.findChild<T*>(QString("ctl%1").arg(id));
}

inline void press(const QWidget& dialog, int id) { child(dialog, id)->click(); }
