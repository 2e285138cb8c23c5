/*
 * Drives the real main window in tests. The fixture builds the window in a fresh working directory
 * over the test's state, scripted prompts and test sound card, and its helpers reach controls and
 * menu commands by identifier through the window. Modal dialogs are handed to
 * answerFirstStartOptions instead of being run. waitFor and runEventsUntil pump the Qt event queue
 * on the test thread, so what timers and workers posted is handled while a test waits.
 */
#include "support/main_window_fixture.h"

#include <QAbstractButton>
#include <QAction>
#include <QApplication>
#include <QDialog>
#include <QElapsedTimer>
#include <QLabel>
#include <QThread>

MainWindowTest::MainWindowTest() {
    // Set before the window is made with this state.
    state.workingDir = dir.path();
    window = std::make_unique<CMainDlg>(state, prompts, audio);
    window->setModalRunner(answerFirstStartOptions);
}

int answerFirstStartOptions(QDialog& dialog) {
    auto* setForEu = dialog.findChild<QAbstractButton*>("ctl1093");
    // A dialog without this button is not the first-start Options dialog, so it is cancelled.
    if (!setForEu) return QDialog::Rejected;
    setForEu->click();
    dialog.findChild<QAbstractButton*>("ctl1")->click();
    return dialog.result();
}

MainWindowTest::~MainWindowTest() {
    // Skips a second shutdown when the test already shut the window down.
    if (window && !window->hasShutDown()) window->shutdown(0);
}

bool MainWindowTest::start() {
    if (!window->OnInitDialog()) return false;
    window->show();
    window->activateWindow();
    return true;
}

void MainWindowTest::click(Ctl id) { window->button(id)->click(); }

void MainWindowTest::trigger(Cmd id) { window->menuCommand(id)->trigger(); }

QString MainWindowTest::caption(Ctl id) const { return window->button(id)->text(); }

QString MainWindowTest::labelText(Ctl id) const { return qobject_cast<QLabel*>(window->control(id))->text(); }

bool MainWindowTest::enabled(Ctl id) const { return window->control(id)->isEnabled(); }

bool MainWindowTest::enabled(Cmd id) const { return window->menuCommand(id)->isEnabled(); }

bool MainWindowTest::pressed(Ctl id) const { return window->button(id)->isChecked(); }

bool runEventsUntil(const std::function<bool()>& done, std::chrono::milliseconds limit) {
    const auto end = std::chrono::steady_clock::now() + limit;
    while (!done()) {
        // The limit is checked before each pass, so done is always tested at least once even with
        // a zero limit.
        if (std::chrono::steady_clock::now() > end) return false;
        QApplication::processEvents();
        QThread::msleep(5);
    }
    return true;
}

bool waitFor(const std::function<bool()>& done) {
    QElapsedTimer clock;
    clock.start();
    while (!done()) {
        if (clock.elapsed() > 10000) return false;
        QApplication::processEvents(QEventLoop::AllEvents, 5);
        QThread::msleep(2);
    }
    // One more pass handles whatever was posted in the same moment that done became true.
    QApplication::processEvents();
    return true;
}
