/*
 * Checks QtPrompts with real Qt dialogs. Its calls block in a modal dialog, so each test first
 * starts a 10 ms polling timer that waits for the active modal widget to become visible, reads it
 * and then closes it, which lets the blocking call return. One test reads the visible labels of a
 * message box, and the other reads the name filters of the open and save file dialogs.
 */
#include "app/qt_prompts.h"

#include <gtest/gtest.h>
#include <QApplication>
#include <QFileDialog>
#include <QLabel>
#include <QMessageBox>
#include <QTimer>
#include <functional>

namespace {

// Texts of the visible labels of the message box that opens next; the box
// is then closed with OK.
QStringList visibleTextsOfNextBox(const std::function<void()>& open) {
    QStringList texts;
    QTimer poll;
    QObject::connect(&poll, &QTimer::timeout, [&] {
        // Polling is needed because no modal widget may be active, or it may not be shown yet,
        // when the timer first fires.
        auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        if (!box || !box->isVisible()) return;
        poll.stop();
        // Only visible labels count, so a reason kept in a collapsed details area would not pass.
        for (QLabel* l : box->findChildren<QLabel*>()) {
            if (l->isVisible()) texts << l->text();
        }
        box->accept();
    });
    poll.start(10);
    open();
    return texts;
}

}  // namespace

TEST(QtPrompts, TheSystemsReasonIsVisibleBelowTheProgramsText) {
    QtPrompts prompts;
    const QStringList texts = visibleTextsOfNextBox([&] {
        prompts.message("Sound initialization failed. Program will exit.", "Pingvale",
                        "PulseAudio: Connection refused");
    });
    EXPECT_TRUE(texts.contains("Sound initialization failed. Program will exit."))
        << texts.join("|").toStdString();
    EXPECT_TRUE(texts.contains("PulseAudio: Connection refused")) << texts.join("|").toStdString();
}

// Open lists the recordings of other programs too; Save As offers only WAV.
TEST(QtPrompts, OpenListsOtherProgramsSoundFilesAndSaveAsOnlyWav) {
    QtPrompts prompts;
    QStringList openFilters, saveFilters;
    auto filtersOfNextDialog = [](QStringList& filters) {
        // One timer is made per dialog, on the heap, and deleted from its own slot, since the two
        // dialogs open one after the other.
        auto* poll = new QTimer;
        QObject::connect(poll, &QTimer::timeout, [poll, &filters] {
            auto* dialog = qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
            if (!dialog || !dialog->isVisible()) return;
            filters = dialog->nameFilters();
            dialog->reject();
            poll->deleteLater();
        });
        poll->start(10);
    };
    filtersOfNextDialog(openFilters);
    // A rejected dialog gives no file name.
    EXPECT_EQ(prompts.openFileName(QDir::tempPath().toStdString()), std::nullopt);
    filtersOfNextDialog(saveFilters);
    EXPECT_EQ(prompts.saveFileName(QDir::tempPath().toStdString(), "ping.wav"), std::nullopt);

    ASSERT_FALSE(openFilters.isEmpty());
    for (const char* pattern : {"*.wav", "*.flac", "*.ogg", "*.mp3"}) {
        EXPECT_TRUE(openFilters.first().contains(pattern)) << openFilters.first().toStdString();
    }
    // Save As lists WAV in both letter cases and then all files.
    EXPECT_EQ(saveFilters, (QStringList{"Wave files (*.wav *.WAV)", "All Files (*)"}));
}
