#include "app/about_dialog.h"
#include "resources/program_icon.h"
#include "view/window_title.h"

#include <QLabel>
#include <QPushButton>

CAboutDlg::CAboutDlg(QWidget* parent) : QDialog(parent) {
    setWindowTitle("About Pingvale 2000");
    setFixedSize(352, 89);
    auto* icon = new QLabel(this);
    icon->setPixmap(programIcon().pixmap(32, 32));
    icon->setGeometry(24, 26, 32, 32);
    auto* version = new QLabel(QString("Pingvale %1 (25.06.1999)").arg(versionText), this);
    version->setObjectName("ctl1077");
    version->setGeometry(72, 24, 200, 16);
    auto* contact = new QLabel("Pingvale developers", this);
    contact->setGeometry(72, 45, 200, 16);
    auto* ok = new QPushButton("OK", this);
    ok->setObjectName("ctl1");
    ok->setGeometry(267, 11, 75, 23);
    ok->setDefault(true);
    connect(ok, &QPushButton::clicked, this, &QDialog::accept);
}
