#include "view/client_area.h"
#include "app/main_window.h"
#include "view/view_geometry_constants.h"

#include <QMouseEvent>
#include <QPainter>
#include <QWheelEvent>

ClientArea::ClientArea(CMainDlg& window, const QImage& strip)
    : QWidget(&window), window_(window), strip_(strip) {
    setMouseTracking(true);
    window.installEventFilter(this);
}

void ClientArea::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.drawImage(0, stripTop, strip_);
}

void ClientArea::mousePressEvent(QMouseEvent* event) {
    const QPoint at = event->position().toPoint();
    switch (event->button()) {
        case Qt::LeftButton:
            window_.OnLButtonDown(at);
            break;
        case Qt::RightButton:
            window_.OnRButtonDown(at);
            break;
        case Qt::MiddleButton:
            window_.OnMButtonDown(at);
            break;
        default:
            break;
    }
}

void ClientArea::mouseReleaseEvent(QMouseEvent* event) {
    const QPoint at = event->position().toPoint();
    if (event->button() == Qt::LeftButton) window_.OnLButtonUp(at);
    if (event->button() == Qt::RightButton) window_.OnRButtonUp(at);
}

// A left double click is no press of its own.
void ClientArea::mouseDoubleClickEvent(QMouseEvent* event) {
    const QPoint at = event->position().toPoint();
    if (event->button() == Qt::RightButton) window_.OnRButtonDblClk(at);
    if (event->button() == Qt::MiddleButton) window_.OnMButtonDown(at);
}

void ClientArea::mouseMoveEvent(QMouseEvent* event) {
    window_.OnMouseMove(event->position().toPoint(), event->buttons() & Qt::LeftButton,
                        event->buttons() & Qt::RightButton);
}

void ClientArea::wheelEvent(QWheelEvent* event) {
    // Some platforms turn a wheel with Shift into a sideways one.
    const QPoint delta = event->angleDelta();
    window_.OnMouseWheel(delta.y() != 0 ? delta.y() : delta.x(), event->modifiers() & Qt::ShiftModifier);
}

// Showing or restoring the window brings up a fresh picture.
bool ClientArea::eventFilter(QObject* watched, QEvent* event) {
    if (watched == &window_) {
        const bool shown = event->type() == QEvent::Show;
        const bool restored = event->type() == QEvent::WindowStateChange && !window_.isMinimized();
        if (shown || restored) window_.showWindowPicture();
    }
    return QWidget::eventFilter(watched, event);
}

LayerView::LayerView(QWidget* parent, const QImage& image, const QImage* overlay)
    : QWidget(parent), image_(image), overlay_(overlay) {
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setAttribute(Qt::WA_OpaquePaintEvent);
}

void LayerView::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.drawImage(0, 0, image_);
    if (overlay_ && !overlay_->isNull()) p.drawImage(0, 0, *overlay_);
}
