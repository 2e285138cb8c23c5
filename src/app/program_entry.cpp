/*
 * Runs the program for one working directory. runPingvale takes the per-directory lock, builds the
 * AppState and main window, and lets the caller set things on the window. It then runs the
 * start-up with signal handling in place, and after that the Qt event loop. runWithRealDevices
 * supplies the real backends and hands them over through that caller hook.
 */
#include "app/program_entry.h"
#include "app/app_state.h"
#include "app/clock_health_watch.h"
#include "app/clock_status.h"
#include "app/instance_lock.h"
#include "app/main_window.h"
#include "app/qt_prompts.h"
#include "app/signal_shutdown.h"
#include "dialogs/mixer.h"
#include "dialogs/tool_launcher.h"
#include "sound/rtaudio_backend.h"
#include "transmit/line_in_hold.h"
#include "transmit/rig_controller.h"
#include "transmit/serial_lines.h"

#include <QApplication>
#include <system_error>

int runPingvale(const std::filesystem::path& workingDir, Prompts& prompts, AudioBackend& audio,
                const std::function<void(CMainDlg&)>& windowMade) {
    AppState state;
    state.workingDir = workingDir;

    // The lock is held until this function returns. A second run in the same directory gets the
    // message and startFailedStatus.
    InstanceLock lock(state.workingDir);
    if (!lock.acquired()) {
        prompts.message(oneInstanceMessage, "Pingvale", {});
        return startFailedStatus;
    }
    // Removal uses the error_code overload, so a missing file or a failed delete neither throws
    // nor stops the start.
    std::error_code ignored;
    std::filesystem::remove(state.workingDir / "trace020.txt", ignored);

    // The window and the signal handler are destroyed before the lock, so the pointer stays valid
    // while they use it.
    state.instanceLock = &lock;
    state.lineInHeldByLastRun = heldLineInLevelOf(lock.noteLeftBehind());

    CMainDlg window(state, prompts, audio);
    // The hook runs before OnInitDialog, so whatever it sets on the window is in place for the
    // start-up.
    if (windowMade) windowMade(window);
    // A logout or Ctrl+C ends the program in order, also in the boxes and the
    // Options dialog of the start-up.
    SignalShutdown endOnSignal(window);
    // A start-up that ended because of a signal exits with that signal's status. Any other failed
    // start gives startFailedStatus.
    if (!window.OnInitDialog()) {
        const int signal = endOnSignal.signalReceived();
        return signal != 0 ? exitStatusForSignal(signal) : startFailedStatus;
    }
    endOnSignal.windowRuns();
    window.show();
    // A QApplication must already exist in the caller. The exit status is the loop's, unless a
    // signal ended it.
    const int status = QApplication::exec();
    const int signal = endOnSignal.signalReceived();
    return signal != 0 ? exitStatusForSignal(signal) : status;
}

int runWithRealDevices(const std::filesystem::path& workingDir,
                       const std::function<void(CMainDlg&)>& alsoOnWindow) {
    QtPrompts prompts;
    // Held in this frame, the devices outlive the window, which is built and destroyed inside
    // runPingvale.
    const std::unique_ptr<AudioBackend> audio = makeRtAudioBackend();
    const std::unique_ptr<SerialLines> ptt = makeTermiosSerialLines();
    const std::unique_ptr<Mixer> mixer = makeAlsaMixer();
    const std::unique_ptr<ClockStatus> clockStatus = makeKernelClockStatus();
    DesktopToolLauncher launcher;
    return runPingvale(workingDir, prompts, *audio, [&](CMainDlg& window) {
        // The prompts take the window as the parent of their dialogs.
        prompts.setParent(&window);
        window.setSerialLines(*ptt);
        window.rig().setRigControl(makeHamlibRigControl());
        window.clockHealth().setStatus(*clockStatus);
        // Only the mixer is checked; without one the window is given none.
        if (mixer) window.setMixer(*mixer);
        window.setToolLauncher(launcher);
        if (alsoOnWindow) alsoOnWindow(window);
    });
}
