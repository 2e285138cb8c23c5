// Wave view handlers of the main window.
#include "app/main_window.h"

void CMainDlg::drawWave() { waveViewArea()->update(); }

void CMainDlg::refreshPanel() {
    updateControls();
    returnFocus();
}

void CMainDlg::composeView() { drawWave(); }

void CMainDlg::resetLastDrawnPos() {}

void CMainDlg::startMainTimer() {}

void CMainDlg::stopMainTimer() {}
