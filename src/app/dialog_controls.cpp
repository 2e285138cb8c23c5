/*
 * Turns the rows of a window's control table into placed Qt widgets. makeWidget picks the widget
 * class from the row's kind. makeControl converts the dialog-unit place to pixels, sizes the
 * widget and names it by its id. captionFollows keeps a label's enabled state in step with its
 * control through an event filter that the control owns.
 */
#include "app/dialog_controls.h"

#include "app/dialog_units.h"
#include "app/text_field_validator.h"
#include "view/request_scroll_bar.h"

#include <QCheckBox>
#include <QComboBox>
#include <QEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

namespace {

// Both button kinds become a QPushButton; only PressButton is made checkable, so it stays down
// after a click.
QWidget* makeWidget(const ControlSpec& c, QWidget* parent) {
    const QString caption = QString::fromStdString(c.caption);
    switch (c.kind) {
        case ControlKind::Button:
        case ControlKind::PressButton: {
            auto* b = new QPushButton(caption, parent);
            b->setCheckable(c.kind == ControlKind::PressButton);
            return b;
        }
        case ControlKind::Label:
            return new QLabel(caption, parent);
        case ControlKind::HScroll:
            return new RequestScrollBar(Qt::Horizontal, parent);
        case ControlKind::VScroll:
            return new RequestScrollBar(Qt::Vertical, parent);
        case ControlKind::Edit: {
            auto* e = new QLineEdit(parent);
            // The validator is parented to the edit, so it is deleted with it.
            e->setValidator(new TextFieldValidator(e));
            return e;
        }
        case ControlKind::Check:
        case ControlKind::Tristate: {
            auto* box = new QCheckBox(caption, parent);
            box->setTristate(c.kind == ControlKind::Tristate);
            return box;
        }
        case ControlKind::List:
            return new QComboBox(parent);
    }
    return nullptr;
}

// Parented to the control, so it dies with the control; the caption is held by reference and must
// live at least as long as the control.
class CaptionFollower : public QObject {
public:
    CaptionFollower(QWidget& caption, QWidget& control) : QObject(&control), caption_(caption) {}

    // Returning false lets every event, EnabledChange included, still reach the control.
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == QEvent::EnabledChange)
            caption_.setEnabled(static_cast<QWidget*>(watched)->isEnabled());
        return false;
    }

private:
    QWidget& caption_;
};

}  // namespace

void captionFollows(QWidget& caption, QWidget& control) {
    control.installEventFilter(new CaptionFollower(caption, control));
    // The filter only sees later changes, so the caption takes the control's present state at
    // once.
    caption.setEnabled(control.isEnabled());
}

QWidget* makeControl(const ControlSpec& c, QWidget* parent) {
    QWidget* w = makeWidget(c, parent);
    const QRect at = dialogUnitsToPixels(c.x, c.y, c.w, c.h);
    // Width 0 keeps only the converted top-left, e.g. x 10, y 8 gives (15, 13), and adjustSize
    // then takes the size hint, so the row's height is ignored.
    if (c.w == 0) {
        w->move(at.topLeft());
        w->adjustSize();
    } else {
        w->setGeometry(at);
    }
    // Rows with id -1 stay unnamed.
    if (c.id >= 0) w->setObjectName(QString("ctl%1").arg(c.id));
    return w;
}
