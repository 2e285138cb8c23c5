#include "app/exit_dialog.h"

#include <QLabel>
#include <QPushButton>

CExitDlg::CExitDlg(QWidget* parent) : QDialog(parent) {
    setWindowTitle("Pingvale Exit ?");
    setFixedSize(228, 76);
    auto* question = new QLabel("Do you really want to exit ?", this);
    question->setGeometry(50, 16, 150, 13);
    auto* yes = new QPushButton("&Yes", this);
    yes->setObjectName("ctl1");
    yes->setGeometry(30, 44, 75, 23);
    auto* no = new QPushButton("&No", this);
    no->setObjectName("ctl2");
    no->setGeometry(122, 44, 75, 23);
    no->setDefault(true);
    no->setFocus();
    connect(yes, &QPushButton::clicked, this, &QDialog::accept);
    connect(no, &QPushButton::clicked, this, &QDialog::reject);
}
