// The transmit texts of the main window: the call fields, the six TX boxes
// with their check boxes, and the choice of the standard or custom set.
#include "app/main_window.h"
#include "app/text_field_validator.h"
#include "transmit/tx_texts.h"

#include <QAbstractButton>
#include <QCheckBox>
#include <QFocusEvent>
#include <QLineEdit>
#include <QMetaObject>

namespace {

constexpr int editCount = 9;  // My call, To radio, Report, TX 1..TX 6

Ctl txBox(int n) { return static_cast<Ctl>(ctl(Ctl::TxText1) + n - 1); }
Ctl autoSendBox(int n) { return static_cast<Ctl>(ctl(Ctl::AutoSend1) + n - 1); }

QLineEdit* lineEdit(const CMainDlg& w, Ctl id) { return static_cast<QLineEdit*>(w.control(id)); }
std::string textOf(const CMainDlg& w, Ctl id) { return lineEdit(w, id)->text().toStdString(); }
void setText(const CMainDlg& w, Ctl id, const std::string& text) {
    lineEdit(w, id)->setText(QString::fromStdString(text));
}

// Hands the nine edits' focus changes to the window. A context menu takes the
// focus only for a moment; the operator is still editing.
class EditFocusFilter : public QObject {
public:
    EditFocusFilter(CMainDlg& window, std::function<void(int id)> lost)
        : window_(window), lost_(std::move(lost)) {}

    bool eventFilter(QObject* watched, QEvent* event) override {
        const bool in = event->type() == QEvent::FocusIn;
        if (!in && event->type() != QEvent::FocusOut) return false;
        if (static_cast<QFocusEvent*>(event)->reason() == Qt::PopupFocusReason) return false;
        if (window_.hasShutDown()) return false;
        auto* edit = static_cast<QLineEdit*>(watched);
        if (in) {
            window_.editFocusGained();
            // After the edit's own handling, which places the cursor on a click.
            QMetaObject::invokeMethod(edit, &QLineEdit::selectAll, Qt::QueuedConnection);
        } else {
            lost_(edit->property("controlId").toInt());
        }
        return false;
    }

private:
    CMainDlg& window_;
    std::function<void(int id)> lost_;
};

}  // namespace

void CMainDlg::connectTextEdits() {
    editFocusFilter_ = std::make_unique<EditFocusFilter>(*this, [this](int id) {
        storeEditedText(id);
        editFocusLost();
    });
    for (int id = ctl(Ctl::MyCall); id < ctl(Ctl::MyCall) + editCount; ++id) {
        control(id)->setProperty("controlId", id);
        control(id)->installEventFilter(editFocusFilter_.get());
        // What is typed here is sent: only what the keyer can send gets in.
        auto* edit = static_cast<QLineEdit*>(control(id));
        edit->setValidator(new TextFieldValidator(edit, txTextCharacter));
    }
    connect(button(Ctl::GenerateTxTexts), &QAbstractButton::clicked, this, &CMainDlg::OnGenerateTxTexts);
    connect(button(Ctl::TextsToggle), &QAbstractButton::clicked, this, &CMainDlg::OnTextsToggle);
    for (int n = 1; n <= 6; ++n) {
        connect(button(autoSendBox(n)), &QAbstractButton::clicked, this, [this, n](bool ticked) {
            if (ticked) {
                selectTxText(n);
            } else {
                clearTxSelection();
            }
            returnFocus();
        });
    }
}

// The store rules of an edit that lost the focus.
void CMainDlg::storeEditedText(int id) {
    Settings& s = state_.settings;
    const Ctl c = static_cast<Ctl>(id);
    if (c == Ctl::MyCall || c == Ctl::ToRadio || c == Ctl::Report) {
        if (c == Ctl::MyCall) {
            s.NewCall = capitalsUpTo(textOf(*this, c), callFieldLimit);
            setText(*this, c, s.NewCall);
        }
        control(Ctl::GenerateTxTexts)->setEnabled(true);
        OnGenerateTxTexts();
        return;
    }
    const int n = id - ctl(Ctl::TxText1) + 1;
    const TxBoxText t = txBoxText(textOf(*this, c));
    setText(*this, c, t.shown);
    // A changed standard text lasts until the next OnGenerateTxTexts.
    (s.CustomTexts == 1 ? s.TC[n - 1] : state_.expandedTexts[n - 1]) = t.stored;
    if (state_.TxState == n) OnSendText(n);
}

// What is typed in the edit that has the focus is stored as on leaving it,
// so that an end while typing keeps it.
void CMainDlg::keepTextBeingEdited() {
    const QWidget* focus = focusWidget();
    for (int id = ctl(Ctl::MyCall); id < ctl(Ctl::MyCall) + editCount; ++id) {
        if (focus == control(id)) storeEditedText(id);
    }
}

void CMainDlg::OnGenerateTxTexts() {
    Settings& s = state_.settings;
    s.ToRadio = capitalsUpTo(textOf(*this, Ctl::ToRadio), callFieldLimit);
    setText(*this, Ctl::ToRadio, s.ToRadio);
    s.Report = capitalsUpTo(textOf(*this, Ctl::Report), reportFieldLimit);
    setText(*this, Ctl::Report, s.Report);
    for (int n = 0; n < 6; ++n) state_.expandedTexts[n] = expandMacros(s.TX[n], s);
    showTxTexts();
    // The new contents go out from their first character.
    const int32_t tx = state_.TxState;
    if (tx >= 1 && tx <= 6 && state_.AutoSendIndex >= 1 && state_.AutoSendIndex <= 6) {
        OnSendText(state_.AutoSendIndex);
    }
    returnFocus();
}

void CMainDlg::showTxTexts() {
    const Settings& s = state_.settings;
    for (int n = 1; n <= 6; ++n)
        setText(*this, txBox(n), s.CustomTexts == 1 ? s.TC[n - 1] : state_.expandedTexts[n - 1]);
}

void CMainDlg::showCallFields() {
    const Settings& s = state_.settings;
    setText(*this, Ctl::MyCall, s.NewCall);
    setText(*this, Ctl::ToRadio, s.ToRadio);
    setText(*this, Ctl::Report, s.Report);
}

void CMainDlg::OnTextsToggle() {
    Settings& s = state_.settings;
    s.CustomTexts = s.CustomTexts == 1 ? 0 : 1;
    setCaption(Ctl::TextsToggle, s.CustomTexts == 1 ? "Custom te&xts  >" : "Std te&xts        >");
    showTxTexts();
    // What was being sent goes on from the other set.
    const int32_t running = state_.TxState;
    if (running != 0) {
        OnSendStop();
        if (running >= 1 && running <= 6) {
            OnSendText(running);
        } else if (running == 10) {
            OnTune();
        }
    }
    returnFocus();
}

void CMainDlg::selectTxText(int n) {
    for (int i = 1; i <= 6; ++i) button(autoSendBox(i))->setChecked(i == n);
    state_.AutoSendIndex = n;
}

void CMainDlg::clearTxSelection() {
    for (int i = 1; i <= 6; ++i) button(autoSendBox(i))->setChecked(false);
    state_.AutoSendIndex = 0;
}

void CMainDlg::enableMainControls() {
    for (int n = 2; n <= 10; ++n) control(ctl(Ctl::MainBuffer) + n)->setEnabled(true);
    for (int id = ctl(Ctl::MyCall); id < ctl(Ctl::MyCall) + editCount; ++id) control(id)->setEnabled(true);
    for (Ctl id : {Ctl::GenerateTxTexts, Ctl::AutoPeriod, Ctl::PttActive, Ctl::TextsToggle, Ctl::Analyze,
                   Ctl::Decode}) {
        control(id)->setEnabled(true);
    }
}

// The templates must hold the end sign before anything is sent from them;
// the first that lacks it is named.
bool CMainDlg::checkTxTemplates() {
    const int n = firstTemplateWithoutEnd(state_.settings);
    if (n == 0) return true;
    showMessage(templateEndMessage(n));
    return false;
}
