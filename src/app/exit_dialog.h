#pragma once

#include <QDialog>

// Exit confirmation, dialog 131. Accepted means "&Yes".
class CExitDlg : public QDialog {
    Q_OBJECT
public:
    explicit CExitDlg(QWidget* parent = nullptr);
};
