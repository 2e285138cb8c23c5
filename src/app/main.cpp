// Program entry: the real sound card and dialogs, in the current directory
// or the one --workdir names.
#include "app/command_line.h"
#include "app/main_window.h"
#include "app/program_entry.h"
#include "app/program_version.h"
#include "app/qt_prompts.h"

#include <QApplication>
#include <cstdio>
#include <cstdlib>
#include <filesystem>

namespace {

constexpr int badOptionStatus = 2;

int commandLineFault(const std::string& fault) {
    std::fprintf(stderr, "pingvale: %s\nTry 'pingvale --help'.\n", fault.c_str());
    return badOptionStatus;
}

}  // namespace

int main(int argc, char** argv) {
    // Help and version need no display, so they are answered before Qt starts.
    const ProgramCommand asked = readCommandLine(argc, argv);
    if (asked.kind == ProgramCommand::Kind::Help) {
        std::fputs(pingvaleHelp, stdout);
        return 0;
    }
    if (asked.kind == ProgramCommand::Kind::Version) {
        printProgramVersion("pingvale");
        return 0;
    }
    if (!asked.fault.empty()) return commandLineFault(asked.fault);

    QApplication app(argc, argv);  // takes Qt's own options out of argv
    const ProgramCommand command = readCommandLine(argc, argv);
    if (!command.unknown.empty()) return commandLineFault(leftOverArgumentFault(command.unknown.front()));
    QApplication::setApplicationName("Pingvale");
    if (!command.workDir.empty()) {
        const char* home = std::getenv("HOME");
        if (const std::string why = enterWorkingDirectory(command.workDir, home ? home : ""); !why.empty()) {
            const std::string message = "Pingvale cannot work in " + command.workDir + ": " + why;
            std::fprintf(stderr, "pingvale: %s\n", message.c_str());
            QtPrompts prompts;
            prompts.message(message, "Pingvale", {});
            return startFailedStatus;
        }
    }
    return runWithRealDevices(std::filesystem::current_path(), [](CMainDlg& window) {
        window.setProgramDir(QCoreApplication::applicationDirPath().toStdString());
    });
}
