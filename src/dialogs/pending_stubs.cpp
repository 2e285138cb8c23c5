// Commands built on other branches at the same time; deleted at merge.
#include "app/main_window.h"

void CMainDlg::releaseHotkeys() {}
void CMainDlg::registerHotkeys() {}
void CMainDlg::OnSendStop() {}
void CMainDlg::OnGenerateTxTexts() {}
void CMainDlg::enableMainControls() {}
