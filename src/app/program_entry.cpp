#include "app/program_entry.h"
#include "app/app_state.h"
#include "app/instance_lock.h"
#include "app/main_window.h"

#include <QApplication>
#include <system_error>

int runPingvale(const std::filesystem::path& workingDir, Prompts& prompts, AudioBackend& audio,
                const std::function<void(CMainDlg&)>& windowMade) {
    AppState state;
    state.workingDir = workingDir;

    InstanceLock lock(state.workingDir);
    if (!lock.acquired()) {
        prompts.message(oneInstanceMessage, "Pingvale", {});
        return startFailedStatus;
    }
    std::error_code ignored;
    std::filesystem::remove(state.workingDir / "trace020.txt", ignored);

    CMainDlg window(state, prompts, audio);
    if (windowMade) windowMade(window);
    if (!window.OnInitDialog()) return startFailedStatus;
    window.show();
    return QApplication::exec();
}
