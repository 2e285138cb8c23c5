/*
 * Builds the exit confirmation: a centred question above Yes and No buttons, where Yes accepts and
 * No rejects. No is the default and has the focus, so Enter alone answers No.
 */
#include "app/exit_dialog.h"
#include "app/dialog_units.h"

#include <QLabel>
#include <QPushButton>
#include <algorithm>

CExitDlg::CExitDlg(QWidget* parent) : QDialog(parent) {
    setWindowTitle("Pingvale Exit ?");
    setFont(dialogFont());
    auto* question = new QLabel("Do you really want to exit ?", this);
    // The question is never clipped, whatever the font: the dialog widens.
    question->adjustSize();
    // At least 228 pixels wide; a question 200 pixels wide gives 240, which leaves 20 on each
    // side.
    const int width = std::max(228, question->width() + 40);
    setFixedSize(width, 76);
    question->move((width - question->width()) / 2, 16);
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
