#pragma once

#include <QApplication>
#include <QClipboard>
#include <QKeyEvent>
#include <QLineEdit>

// Text reaching an edit as the operator gives it: key by key as the keyboard
// delivers it, or pasted from the clipboard over what the edit held.
inline void typeKeys(QLineEdit* edit, const QString& typed) {
    for (const QChar c : typed) {
        QKeyEvent press(QEvent::KeyPress, Qt::Key_unknown, Qt::NoModifier, QString(c));
        QApplication::sendEvent(edit, &press);
    }
}

inline void pasteInto(QLineEdit* edit, const QString& pasted) {
    QApplication::clipboard()->setText(pasted);
    edit->selectAll();
    edit->paste();
}
