/*
 * Builds the About box by hand at fixed positions: the program icon, the version line, a contact
 * line and an OK button that accepts the dialog.
 */
#include "app/about_dialog.h"
#include "app/dialog_units.h"
#include "resources/program_icon.h"
#include "view/window_title.h"

#include <QLabel>
#include <QPushButton>
#include <algorithm>

CAboutDlg::CAboutDlg(QWidget* parent) : QDialog(parent) {
    setWindowTitle("About Pingvale 2000");
    setFont(dialogFont());
    auto* icon = new QLabel(this);
    icon->setPixmap(programIcon().pixmap(32, 32));
    icon->setGeometry(24, 26, 32, 32);
    auto* version = new QLabel(QString("Pingvale %1 (25.06.1999)").arg(versionText), this);
    version->setObjectName("ctl1077");
    version->move(72, 24);
    version->adjustSize();
    auto* contact = new QLabel("Pingvale developers", this);
    contact->move(72, 45);
    contact->adjustSize();
    // The button keeps its place unless a wider font pushes the text into it.
    auto* ok = new QPushButton("OK", this);
    ok->setObjectName("ctl1");
    // The button stands 9 pixels right of the version text's right edge, or at 267 when the text
    // ends further left.
    ok->setGeometry(std::max(267, version->geometry().right() + 9), 11, 75, 23);
    ok->setDefault(true);
    connect(ok, &QPushButton::clicked, this, &QDialog::accept);
    // The width follows the button with an 11-pixel edge; the height is fixed at 89.
    setFixedSize(ok->geometry().right() + 11, 89);
}
