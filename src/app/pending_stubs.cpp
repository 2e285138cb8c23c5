// Stand-ins for commands another branch brings; removed when it is merged.
#include "app/main_window.h"

void CMainDlg::OnMuteToggle() {}
