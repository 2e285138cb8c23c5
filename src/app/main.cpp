// Program entry: the real sound card and dialogs, in the current directory
// or the one --workdir names.
#include "app/clock_health_watch.h"
#include "app/clock_status.h"
#include "app/command_line.h"
#include "app/main_window.h"
#include "app/program_entry.h"
#include "app/program_version.h"
#include "app/qt_prompts.h"
#include "dialogs/mixer.h"
#include "dialogs/tool_launcher.h"
#include "sound/rtaudio_backend.h"
#include "transmit/rig_controller.h"
#include "transmit/serial_lines.h"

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
    QtPrompts prompts;
    if (!command.workDir.empty()) {
        const char* home = std::getenv("HOME");
        if (const std::string why = enterWorkingDirectory(command.workDir, home ? home : ""); !why.empty()) {
            const std::string message = "Pingvale cannot work in " + command.workDir + ": " + why;
            std::fprintf(stderr, "pingvale: %s\n", message.c_str());
            prompts.message(message, "Pingvale", {});
            return startFailedStatus;
        }
    }
    const std::unique_ptr<AudioBackend> audio = makeRtAudioBackend();
    const std::unique_ptr<SerialLines> ptt = makeTermiosSerialLines();
    const std::unique_ptr<Mixer> mixer = makeAlsaMixer();
    const std::unique_ptr<ClockStatus> clockStatus = makeKernelClockStatus();
    DesktopToolLauncher launcher;
    return runPingvale(std::filesystem::current_path(), prompts, *audio, [&](CMainDlg& window) {
        prompts.setParent(&window);
        window.setSerialLines(*ptt);
        window.rig().setRigControl(makeHamlibRigControl());
        window.clockHealth().setStatus(*clockStatus);
        if (mixer) window.setMixer(*mixer);
        window.setToolLauncher(launcher);
        window.setProgramDir(QCoreApplication::applicationDirPath().toStdString());
    });
}
