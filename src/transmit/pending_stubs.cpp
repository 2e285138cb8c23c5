// Commands of the keyboard side, not yet in this branch.
#include "app/main_window.h"

void CMainDlg::editFocusGained() {}
void CMainDlg::editFocusLost() {}
