// Program entry: one copy per working directory, then the main window.
#include "app/app_state.h"
#include "app/instance_lock.h"
#include "app/main_window.h"
#include "app/qt_prompts.h"
#include "dialogs/mixer.h"
#include "dialogs/tool_launcher.h"
#include "sound/rtaudio_backend.h"

#include <QApplication>
#include <filesystem>
#include <system_error>

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    QApplication::setApplicationName("Pingvale");

    AppState state;
    state.workingDir = std::filesystem::current_path();
    QtPrompts prompts;

    InstanceLock lock(state.workingDir);
    if (!lock.acquired()) {
        prompts.message(oneInstanceMessage, "Pingvale", {});
        return 0;
    }
    std::error_code ignored;
    std::filesystem::remove(state.workingDir / "trace020.txt", ignored);

    const std::unique_ptr<AudioBackend> audio = makeRtAudioBackend();
    const std::unique_ptr<Mixer> mixer = makeAlsaMixer();
    DesktopToolLauncher launcher;
    CMainDlg window(state, prompts, *audio);
    if (mixer) window.setMixer(*mixer);
    window.setToolLauncher(launcher);
    window.setProgramDir(QCoreApplication::applicationDirPath().toStdString());
    prompts.setParent(&window);
    if (!window.OnInitDialog()) return 0;
    window.show();
    return QApplication::exec();
}
