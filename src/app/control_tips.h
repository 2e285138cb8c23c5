#pragma once

class CMainDlg;

// Tooltips on the main window's buttons and sliders: what each does and
// its key, for the operator who asks by pointing.
void setControlTips(CMainDlg& window);
