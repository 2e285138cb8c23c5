#include "app/qt_prompts.h"
#include "app/exit_dialog.h"

#include <QMessageBox>

void QtPrompts::message(const std::string& text, const std::string& caption, const std::string& detail) {
    QMessageBox box(QMessageBox::NoIcon, QString::fromStdString(caption), QString::fromStdString(text),
                    QMessageBox::Ok, parent_);
    if (!detail.empty()) box.setDetailedText(QString::fromStdString(detail));
    box.exec();
}

bool QtPrompts::confirmExit() {
    CExitDlg dialog(parent_);
    return dialog.exec() == QDialog::Accepted;
}
