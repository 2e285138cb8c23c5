// Pictures of the Options, Colors and Change Volume dialogs for the manual:
// dialog_screenshots <folder>. Run it on a display (for example under
// xvfb-run); it keeps no settings and touches no sound card.
#include "app/main_window.h"
#include "app/settings_file.h"
#include "dialogs/options_form.h"
#include "sound/test_audio_backend.h"
#include "support/scripted_prompts.h"
#include "support/temp_dir.h"

#include <QAction>
#include <QApplication>
#include <QDialog>
#include <QThread>
#include <cstdio>

namespace {

QImage picture(QDialog& dialog) {
    dialog.show();
    for (int i = 0; i < 20; ++i) {
        QApplication::processEvents();
        QThread::msleep(10);
    }
    return dialog.grab().toImage();
}

}  // namespace

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    if (argc != 2) {
        std::fprintf(stderr, "usage: dialog_screenshots <folder>\n");
        return 2;
    }
    const QString folder = QString::fromLocal8Bit(argv[1]);

    TempDir dir;
    ScriptedPrompts prompts;
    TestAudioBackend audio;
    AppState state;
    state.workingDir = dir.path();
    Settings s;
    setDefaultSettingValues(s, dir.path().string());
    for (int i = 0; i < 6; ++i) s.TX[i] = euTemplates[i];
    writeFile(dir / settingsFileName, formatSettingsFile(s));

    CMainDlg window(state, prompts, audio);
    if (!window.OnInitDialog()) return 1;
    window.show();

    bool saved = true;
    QString name;
    window.setModalRunner([&](QDialog& d) {
        saved = picture(d).save(folder + "/" + name) && saved;
        return int(QDialog::Rejected);
    });
    for (const auto& [file, command] : {std::pair{"options.png", Cmd::Options},
                                        {"colors.png", Cmd::Colors},
                                        {"change-volume.png", Cmd::ChangeVolume}}) {
        name = file;
        window.menuCommand(command)->trigger();
    }
    window.shutdown(0);
    return saved ? 0 : 1;
}
