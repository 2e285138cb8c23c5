// Sound handlers of the main window.
#include "app/main_window.h"

void CMainDlg::OnStop() {
    // No playback worker runs yet, so a stop is answered at once.
    state().PlayState = 0;
    returnFocus();
}

void CMainDlg::OnPick() {
    // Pick playback comes with the playback worker.
    returnFocus();
}
