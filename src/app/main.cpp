// Program entry: the real sound card and dialogs, in the current directory.
#include "app/clock_health_watch.h"
#include "app/clock_status.h"
#include "app/main_window.h"
#include "app/program_entry.h"
#include "app/qt_prompts.h"
#include "dialogs/mixer.h"
#include "dialogs/tool_launcher.h"
#include "sound/rtaudio_backend.h"
#include "transmit/rig_controller.h"
#include "transmit/serial_lines.h"

#include <QApplication>
#include <filesystem>

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    QApplication::setApplicationName("Pingvale");
    QtPrompts prompts;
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
