// Crop, Cut and the "Copy to buffer:" buttons.
#include "app/main_window.h"
#include "buffers/buffer_editing.h"

#include <QAbstractButton>

void CMainDlg::connectEditingCommands() {
    connect(button(Ctl::Crop), &QAbstractButton::clicked, this, &CMainDlg::OnCrop);
    connect(button(Ctl::Cut), &QAbstractButton::clicked, this, &CMainDlg::OnCut);
    for (int n = 1; n <= 10; ++n) {
        connect(button(static_cast<Ctl>(ctl(Ctl::CopyTo1) + n - 1)), &QAbstractButton::clicked, this,
                [this, n] { OnCopyButton(n); });
    }
}

// The capture and playback workers touch the active buffer's samples without
// a lock, so both stop before its samples move.
void CMainDlg::stopForEdit() {
    if (state_.RecordState == 1 && state_.store.activeIndex == mainBufferIndex) OnRecord();
    if (state_.PlayState == 1 || state_.PlayState == 2) OnStop();
}

void CMainDlg::applyEdit(bool succeeded) {
    if (!succeeded) showMessage("Not enough memory");
    drawWave();
    updateControls();
    returnFocus();
}

void CMainDlg::OnCrop() {
    stopForEdit();
    applyEdit(cropBlock(state_.store.active(), state_.store.activeIndex == mainBufferIndex));
}

void CMainDlg::OnCut() {
    stopForEdit();
    applyEdit(cutBlock(state_.store.active(), state_.store.activeIndex == mainBufferIndex));
}

void CMainDlg::OnCopyButton(int n) {
    if (n == state_.store.activeIndex && (state_.PlayState == 1 || state_.PlayState == 2)) OnStop();
    copyToBuffer(n);
    returnFocus();
}

void CMainDlg::copyToBuffer(int n) {
    BufferStore& store = state_.store;
    if (n == store.activeIndex) {
        OnCrop();
        updateControls();
        return;
    }
    // Only the active buffer is ever played, so the target can be replaced at once.
    if (!copyBlock(store.active(), store.buffers[static_cast<size_t>(n)])) showMessage("Not enough memory");
    drawWave();
    updateControls();
}
