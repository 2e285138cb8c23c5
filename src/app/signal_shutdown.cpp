#include "app/signal_shutdown.h"
#include "app/main_window.h"

#include <fcntl.h>
#include <unistd.h>
#include <QApplication>
#include <QDialog>
#include <QSocketNotifier>
#include <QThread>
#include <QTimer>
#include <atomic>
#include <cerrno>

namespace {

constexpr int handledSignals[3] = {SIGTERM, SIGHUP, SIGINT};

// The handler's only state: a handler cannot reach an object. It may run on
// any thread, hence the (lock-free) atomic.
std::atomic<int> signalPipeWriteEnd{-1};

void onSignal(int signal) {
    const int savedErrno = errno;
    const auto byte = static_cast<unsigned char>(signal);
    // A full pipe already holds a signal for the window thread.
    [[maybe_unused]] const ssize_t written = ::write(signalPipeWriteEnd.load(), &byte, 1);
    errno = savedErrno;
}

// Cancels what keeps the window thread in a nested event loop.
void cancelDialogs() {
    for (int i = 0; i < 10 && QApplication::activePopupWidget(); ++i)
        QApplication::activePopupWidget()->close();
    for (QWidget* w : QApplication::topLevelWidgets()) {
        if (!w->isVisible() || !w->isModal()) continue;
        if (auto* dialog = qobject_cast<QDialog*>(w)) {
            dialog->reject();
        } else {
            w->close();
        }
    }
}

}  // namespace

SignalShutdown::SignalShutdown(CMainDlg& window, int windowLoopLevel)
    : window_(window), windowLoopLevel_(windowLoopLevel) {
    static_assert(std::atomic<int>::is_always_lock_free);
    if (signalPipeWriteEnd.load() != -1 || ::pipe2(pipe_, O_CLOEXEC | O_NONBLOCK) != 0) return;
    signalPipeWriteEnd.store(pipe_[1]);
    notifier_ = new QSocketNotifier(pipe_[0], QSocketNotifier::Read, this);
    connect(notifier_, &QSocketNotifier::activated, this, &SignalShutdown::readPipe);
    struct sigaction action = {};
    action.sa_handler = onSignal;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    for (int i = 0; i < 3; ++i) sigaction(handledSignals[i], &action, &previous_[i]);
}

SignalShutdown::~SignalShutdown() {
    if (!notifier_) return;
    for (int i = 0; i < 3; ++i) sigaction(handledSignals[i], &previous_[i], nullptr);
    signalPipeWriteEnd.store(-1);
    delete notifier_;
    ::close(pipe_[0]);
    ::close(pipe_[1]);
}

void SignalShutdown::readPipe() {
    unsigned char byte = 0;
    int signal = 0;
    while (::read(pipe_[0], &byte, 1) == 1) signal = signal != 0 ? signal : byte;
    // A program already ending was ended by something else.
    if (signal == 0 || received_ != 0 || window_.hasShutDown()) return;
    received_ = signal;
    window_.prompts().refuseFromNow();
    if (windowRuns_) {
        endOutsideDialogs();
    } else {
        cancelDialogs();
    }
}

void SignalShutdown::endOutsideDialogs() {
    if (window_.hasShutDown()) return;
    cancelDialogs();
    // A cancelled dialog's handler goes on once its loop returns; the end
    // waits for that, and for any box that handler shows (cancelled too).
    if (QApplication::activeModalWidget() || QThread::currentThread()->loopLevel() > windowLoopLevel_) {
        QTimer::singleShot(10, this, &SignalShutdown::endOutsideDialogs);
        return;
    }
    window_.shutdown(1);
}
