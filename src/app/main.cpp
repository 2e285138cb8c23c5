// Program entry: the real sound card and dialogs, in the current directory.
#include "app/main_window.h"
#include "app/program_entry.h"

#include <QApplication>
#include <filesystem>

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    QApplication::setApplicationName("Pingvale");
    return runWithRealDevices(std::filesystem::current_path(), [](CMainDlg& window) {
        window.setProgramDir(QCoreApplication::applicationDirPath().toStdString());
    });
}
