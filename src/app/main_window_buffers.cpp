// Buffer buttons and the Buffer menu.
#include "app/main_window.h"
#include "buffers/buffer_store.h"
#include "view/panel_texts.h"

#include <QAbstractButton>
#include <QAction>
#include <QLabel>

// Button ids run on from MainBuffer, so button n selects buffer n, and menu command ClearMain + n
// clears buffer n in the same way; ClearAll has one command of its own.
void CMainDlg::connectBufferCommands() {
    for (int n = 0; n < bufferCount; ++n) {
        connect(button(static_cast<Ctl>(ctl(Ctl::MainBuffer) + n)), &QAbstractButton::clicked, this,
                [this, n] {
                    selectBuffer(n);
                    returnFocus();
                });
    }
    connect(menuCommand(Cmd::ClearAll), &QAction::triggered, this, &CMainDlg::clearAllBuffers);
    for (int n = 0; n < bufferCount; ++n) {
        connect(menuCommand(cmd(Cmd::ClearMain) + n), &QAction::triggered, this,
                [this, n] { clearBuffer(n); });
    }
}

void CMainDlg::resizeLoopBuffer(int32_t oldRate, int32_t newRate) {
    const Settings& s = state_.settings;
    // When the store cannot be resized, the program shows the message and shuts down with save 0,
    // and the return skips updateControls on the window that is ending.
    if (!resizeLoopBufferData(state_.store, oldRate, newRate, s.Period, s.SampleRate)) {
        showMessage("Not enough memory");
        shutdown(0);
        return;
    }
    updateControls();
}

void CMainDlg::selectBuffer(int n) {
    // Only PlayState is checked here: any playback stops before the active index moves, while a
    // recording is not stopped by this line.
    if (state_.PlayState != 0) OnStop();
    state_.store.activeIndex = n;
    // Every button is recaptioned and set, so exactly one of them, the one for n, shows pressed.
    for (int i = 0; i < bufferCount; ++i) {
        const Ctl id = static_cast<Ctl>(ctl(Ctl::MainBuffer) + i);
        setCaption(id, QString::fromStdString(bufferButtonCaption(i, i == n)));
        setPressed(id, i == n);
    }
    drawWave();
    updateTitle();
    updateControls();
    refreshPanel();
}

void CMainDlg::clearBuffer(int n) {
    // Clearing the main buffer never stops anything, so a recording into it goes on. A side buffer
    // stops the sound only when it is the active one; clearing buffer 3 while 3 is shown stops,
    // while 5 is shown does not.
    if (n != mainBufferIndex && n == state_.store.activeIndex) OnStop();
    clearBufferData(state_.store.buffers[n], n);
    drawWave();
    updateControls();
    if (n == state_.store.activeIndex) showClearedActiveBuffer();
}

// The title and the status texts still describe what was there.
void CMainDlg::showClearedActiveBuffer() {
    updateTitle();
    refreshPanel();
    // While playing or recording, the position label is left to the running sound; at rest it is
    // reset to 0 over the cleared length.
    if (state_.PlayState == 0 && state_.RecordState == 0) {
        static_cast<QLabel*>(control(Ctl::PosLabel))
            ->setText(QString::fromStdString(positionText(0, state_.store.active().length)));
    }
}

void CMainDlg::clearAllBuffers() {
    if (state_.PlayState == 1 || state_.PlayState == 2) OnStop();
    clearBufferData(state_.store.main(), mainBufferIndex);
    // Side buffers start at 1, after the main one; empty ones are skipped, and the sound stops
    // only for the active one.
    for (int n = 1; n < bufferCount; ++n) {
        SampleBuffer& b = state_.store.buffers[n];
        if (!b.holdsSamples()) continue;
        if (n == state_.store.activeIndex) OnStop();
        clearBufferData(b, n);
    }
    updateControls();
    selectBuffer(mainBufferIndex);
    showClearedActiveBuffer();
}
