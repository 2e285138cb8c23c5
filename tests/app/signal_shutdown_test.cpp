// A termination signal ends the program as File > Exit does, from the
// window's own event loop, after any open dialog was cancelled.
#include "app/signal_shutdown.h"
#include "app/settings_file.h"
#include "dialogs/settings_on_disk.h"
#include "support/main_window_fixture.h"

#include <QApplication>
#include <QDialog>
#include <QEventLoop>
#include <QLineEdit>
#include <QTimer>
#include <csignal>

namespace {

class SignalShutdownTest : public MainWindowTest {
protected:
    bool startFromFile() {
        writeSettingsFile(dir, [](Settings& s) { s.ToRadio = "QZ3RTW"; });
        return start();
    }

    // Runs `act` inside an event loop that stands for the program's own
    // (QApplication::exec), until the window has shut down.
    void runWindowLoop(const std::function<void()>& act) {
        QEventLoop loop;
        QTimer poll;
        QObject::connect(&poll, &QTimer::timeout, [&] {
            if (window->hasShutDown()) loop.quit();
        });
        poll.start(5);
        QTimer::singleShot(0, act);
        QTimer::singleShot(10000, &loop, &QEventLoop::quit);  // a safety net only
        loop.exec();
    }

    Settings saved() {
        Settings s;
        loadSettingsFile(dir.path(), s, state.settingsLock);
        return s;
    }
};

}  // namespace

TEST_F(SignalShutdownTest, EachSignalSavesWhatWasTypedAndShutsTheWindow) {
    for (const int signal : {SIGTERM, SIGHUP, SIGINT}) {
        SCOPED_TRACE(signal);
        ASSERT_TRUE(startFromFile());
        SignalShutdown endOnSignal(*window);
        endOnSignal.windowRuns();
        QApplication::setActiveWindow(window.get());
        auto* toRadio = qobject_cast<QLineEdit*>(window->control(Ctl::ToRadio));
        toRadio->setFocus(Qt::MouseFocusReason);
        toRadio->selectAll();
        toRadio->insert("dl1abc");
        runWindowLoop([signal] { std::raise(signal); });
        EXPECT_TRUE(window->hasShutDown());
        EXPECT_EQ(endOnSignal.signalReceived(), signal);
        EXPECT_EQ(exitStatusForSignal(endOnSignal.signalReceived()), 128 + signal);
        EXPECT_EQ(saved().ToRadio, "DL1ABC");
        window = std::make_unique<CMainDlg>(state, prompts, audio);
    }
}

// The dialog's own Cancel path runs to its end before the shutdown, so its
// changes are undone and nothing runs on a window that is gone.
TEST_F(SignalShutdownTest, ADialogOpenWhenTheSignalComesIsCancelledFirst) {
    ASSERT_TRUE(startFromFile());
    SignalShutdown endOnSignal(*window);
    endOnSignal.windowRuns();
    const int32_t colourBefore = state.settings.WaveBk;
    bool shutDownInsideTheDialog = true;
    window->setModalRunner([&](QDialog& dialog) {
        state.settings.WaveBk = 12345;  // a change the dialog makes while open
        QTimer::singleShot(20, [] { std::raise(SIGTERM); });
        const int result = dialog.exec();
        shutDownInsideTheDialog = window->hasShutDown();
        return result;
    });
    runWindowLoop([this] { trigger(Cmd::Colors); });
    EXPECT_TRUE(window->hasShutDown());
    EXPECT_FALSE(shutDownInsideTheDialog);
    EXPECT_EQ(saved().WaveBk, colourBefore);
}

TEST_F(SignalShutdownTest, AfterItIsGoneTheEarlierHandlerIsBack) {
    ASSERT_TRUE(startFromFile());
    struct sigaction before = {};
    sigaction(SIGHUP, nullptr, &before);
    { SignalShutdown endOnSignal(*window); }
    struct sigaction after = {};
    sigaction(SIGHUP, nullptr, &after);
    EXPECT_EQ(after.sa_handler, before.sa_handler);
    EXPECT_FALSE(window->hasShutDown());
}

// A logout during the first start's Options dialog: the start ends there,
// writing no file, so the next start leads into the dialog again.
TEST_F(SignalShutdownTest, ASignalInTheFirstStartsOptionsDialogEndsTheStartWritingNothing) {
    SignalShutdown endOnSignal(*window);
    int opened = 0;
    window->setModalRunner([&](QDialog& dialog) {
        ++opened;
        QTimer::singleShot(20, [] { std::raise(SIGTERM); });
        return dialog.exec();
    });
    EXPECT_FALSE(start());
    EXPECT_TRUE(window->hasShutDown());
    EXPECT_EQ(opened, 1);
    EXPECT_EQ(endOnSignal.signalReceived(), SIGTERM);
    EXPECT_FALSE(std::filesystem::exists(dir / "pingvale.ini"));
    EXPECT_EQ(prompts.texts(), std::vector<std::string>{"Pingvale.INI file not found, using default"});
}

// A signal under a message of the start-up: nothing more opens.
TEST_F(SignalShutdownTest, ASignalUnderAStartUpMessageEndsTheStart) {
    SignalShutdown endOnSignal(*window);
    prompts.whileShown = [&](const ScriptedPrompts::Shown&) {
        std::raise(SIGHUP);
        for (int i = 0; i < 100 && endOnSignal.signalReceived() == 0; ++i) {
            QApplication::processEvents(QEventLoop::AllEvents, 10);
        }
    };
    int opened = 0;
    window->setModalRunner([&](QDialog&) { return ++opened, int(QDialog::Rejected); });
    EXPECT_FALSE(start());
    EXPECT_TRUE(window->hasShutDown());
    EXPECT_EQ(opened, 0);
    EXPECT_EQ(endOnSignal.signalReceived(), SIGHUP);
    EXPECT_FALSE(std::filesystem::exists(dir / "pingvale.ini"));
}
