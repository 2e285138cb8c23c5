// Stand-ins for commands another branch defines; removed when it is merged.
#include "app/main_window.h"

void CMainDlg::registerHotkeys() {}
void CMainDlg::releaseHotkeys() {}
