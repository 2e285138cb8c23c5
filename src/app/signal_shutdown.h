#pragma once

#include <signal.h>
#include <QObject>

class CMainDlg;
class QSocketNotifier;

// SIGTERM, SIGHUP and SIGINT (a desktop logout, a closed terminal, Ctrl+C)
// end the program as File > Exit does: saving, unkeying, restoring the mixer.
// The handler only writes the signal's number into a pipe; the window thread
// reads it. Open dialogs and message boxes are cancelled first, their changes
// undone as by their Cancel, no further one opens, and `shutdown` runs once
// the window's own event loop has them behind it. Until `windowRuns` the
// start-up is still going: it sees the refused boxes and ends by itself,
// saving nothing. One instance at a time; while it lives these signals no
// longer end the process by themselves.
class SignalShutdown : public QObject {
public:
    // `windowLoopLevel`: the event-loop level of the window's own loop (1
    // under QApplication::exec); a deeper level is a dialog's.
    explicit SignalShutdown(CMainDlg& window, int windowLoopLevel = 1);
    ~SignalShutdown() override;  // the earlier handlers come back
    SignalShutdown(const SignalShutdown&) = delete;
    SignalShutdown& operator=(const SignalShutdown&) = delete;

    // The start-up is over and the window's own event loop runs (or is about to).
    void windowRuns() { windowRuns_ = true; }

    // The signal that ended the program, 0 while none did.
    int signalReceived() const { return received_; }

private:
    void readPipe();
    void endOutsideDialogs();

    CMainDlg& window_;
    int windowLoopLevel_;
    int pipe_[2] = {-1, -1};
    QSocketNotifier* notifier_ = nullptr;
    struct sigaction previous_[3] = {};
    int received_ = 0;
    bool windowRuns_ = false;
};

// The exit status of a program ended by `signal`, as a shell reports it.
inline int exitStatusForSignal(int signal) { return 128 + signal; }
