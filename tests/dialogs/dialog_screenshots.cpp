// Pictures of the Options, Colors and Change Volume dialogs for the manual:
// dialog_screenshots <folder>. Run it on a display (for example under
// xvfb-run); it keeps no settings and touches no sound card.
#include "app/main_window.h"
#include "dialogs/picture_station.h"

#include <QAction>
#include <QApplication>
#include <QDialog>
#include <QThread>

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
    const std::optional<QString> folder = pictureFolder(argc, argv, "dialog_screenshots");
    if (!folder) return 2;
    PictureStation station;
    CMainDlg window(station.state, station.prompts, station.audio);
    if (!window.OnInitDialog()) return 1;
    window.show();

    bool saved = true;
    QString name;
    window.setModalRunner([&](QDialog& d) {
        saved = picture(d).save(*folder + "/" + name) && saved;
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
