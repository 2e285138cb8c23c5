/*
 * Lays out the main window's client area. A scroll area holds a DesignedArea, which records each
 * control's designed rectangle once and re-places the controls by a WindowStretch whenever it is
 * resized. Extra width goes to the controls, or is split with the band panel while its waterfall
 * is shown. Mouse input on either widget is mapped back to designed pixels and handed to the
 * window's handlers. A filter on the window asks for a fresh picture on show or restore, and
 * LayerView paints an image with an optional overlay.
 */
#include "view/client_area.h"
#include "app/main_window.h"
#include "view/band_panel.h"
#include "view/view_geometry_constants.h"

#include <QGuiApplication>
#include <QMouseEvent>
#include <QPainter>
#include <QScreen>
#include <QScrollArea>
#include <QScrollBar>
#include <QVBoxLayout>
#include <QWheelEvent>

namespace {

// These are the controls' own designed size; designedSize() adds the panel's designWidth to the
// width.
constexpr int designedWidth = 632;
constexpr int designedHeight = 433;

}  // namespace

// The designed controls and the panel beside them, stretched as the room
// allows; it paints the thumbnail strip.
class DesignedArea : public QWidget {
public:
    // The strip is held by reference, so the image must outlive this widget. Mouse tracking lets
    // moves without a pressed button reach the window too.
    DesignedArea(CMainDlg& window, const QImage& strip) : window_(window), strip_(strip) {
        setMouseTracking(true);
    }

    // Records the current geometry of every direct child widget except the panel. Widgets created
    // later are not in the map, and relayout never moves them.
    void rememberDesign() {
        for (QObject* o : children()) {
            auto* w = qobject_cast<QWidget*>(o);
            if (w && w != panel_) designed_[w] = w->geometry();
        }
    }

    QSize designedSize() const {
        // With the waterfall shown the panel is 382 wide, so the designed size is 1014 × 433.
        return {designedWidth + (panel_ ? panel_->designWidth() : 0), designedHeight};
    }

    void relayout() {
        const QSize d = designedSize();
        // Extra room is never negative: a smaller window keeps the area at its minimum size and
        // scrolls instead.
        const int extraW = std::max(0, width() - d.width());
        const int extraH = std::max(0, height() - d.height());
        const bool waterfall = panel_ && panel_->waterfallShown();
        // With the waterfall, half the extra width moves the controls' stretch and the panel takes
        // the rest. For example, 200 extra gives dx 100 and a panel 100 wider than designed.
        // Without it, dx takes it all and the panel keeps its designed width.
        const WindowStretch s{waterfall ? extraW / 2 : extraW, extraH};
        // Designed children are re-placed only when the stretch changes or on the first call. The
        // panel is placed every time, because its designed width can change without the stretch
        // changing.
        if (!(s == stretch_) || !placed_) {
            stretch_ = s;
            placed_ = true;
            for (const auto& [w, rect] : designed_) w->setGeometry(stretchedRect(rect, s, kindOf(w)));
        }
        if (panel_) {
            panel_->setGeometry(designedWidth + s.dx, 0, panel_->designWidth() + extraW - s.dx, height());
            // The meter's bottom moves down by the same dy that stretches the controls.
            panel_->alignMeter(viewTop, viewTop + viewHeight + s.dy);
        }
    }

    // Maps a shown point back to designed pixels through the stretch last applied.
    QPoint designed(QPoint shown) const { return designedPoint(shown, stretch_); }

    BandPanel* panel_ = nullptr;
    QWidget* stretchy_ = nullptr;

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        p.drawImage(0, stripTop, strip_);
    }
    void resizeEvent(QResizeEvent*) override { relayout(); }
    void mousePressEvent(QMouseEvent* e) override { forwardMouse(window_, *e, designed(e->position().toPoint())); }
    void mouseReleaseEvent(QMouseEvent* e) override { forwardMouse(window_, *e, designed(e->position().toPoint())); }
    void mouseDoubleClickEvent(QMouseEvent* e) override {
        forwardMouse(window_, *e, designed(e->position().toPoint()));
    }
    void mouseMoveEvent(QMouseEvent* e) override { forwardMouse(window_, *e, designed(e->position().toPoint())); }
    void wheelEvent(QWheelEvent* e) override { forwardWheel(window_, *e); }

private:
    // The stretchy widget grows both ways. Horizontal scroll bars grow across and vertical ones
    // grow down; everything else keeps its designed rectangle, moved by the stretch.
    StretchKind kindOf(QWidget* w) const {
        if (w == stretchy_) return StretchKind::Both;
        if (auto* bar = qobject_cast<QScrollBar*>(w))
            return bar->orientation() == Qt::Horizontal ? StretchKind::Across : StretchKind::Down;
        return StretchKind::Fixed;
    }

    CMainDlg& window_;
    const QImage& strip_;
    std::map<QWidget*, QRect> designed_;
    WindowStretch stretch_;
    bool placed_ = false;
};

ClientArea::ClientArea(CMainDlg& window, const QImage& strip) : QWidget(&window), window_(window) {
    setMouseTracking(true);
    window.installEventFilter(this);
    scroll_ = new QScrollArea(this);
    scroll_->setFrameShape(QFrame::NoFrame);
    scroll_->setFocusPolicy(Qt::NoFocus);
    // The area follows the viewport's size but not below its minimum size, so a small window
    // scrolls.
    scroll_->setWidgetResizable(true);
    area_ = new DesignedArea(window, strip);
    area_->setMinimumSize(designedWidth, designedHeight);
    scroll_->setWidget(area_);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(scroll_);
}

QWidget* ClientArea::area() const { return area_; }

void ClientArea::setBeside(BandPanel* panel) {
    area_->panel_ = panel;
    // The minimum is raised to the new designed size, which now includes the panel's width.
    area_->setMinimumSize(designedSize());
    area_->relayout();
}

void ClientArea::setStretchy(QWidget* view) { area_->stretchy_ = view; }

void ClientArea::rememberDesign() {
    area_->rememberDesign();
    area_->relayout();
}

QSize ClientArea::designedSize() const { return area_->designedSize(); }

void ClientArea::fitWindow() {
    // The minimum is refreshed first, since the panel's width may have changed since the last
    // call.
    area_->setMinimumSize(designedSize());
    updateGeometry();
    // The menu bar's height is added so the client area itself gets the full designed height.
    const int menu = window_.menuWidget() ? window_.menuWidget()->sizeHint().height() : 0;
    QSize wanted = designedSize() + QSize(0, menu);
    if (const QScreen* screen = window_.screen() ? window_.screen() : QGuiApplication::primaryScreen()) {
        // The frame is the decoration's size, so the whole window, frame included, fits the
        // screen's available room.
        const QSize frame = window_.frameGeometry().size() - window_.size();
        wanted = wanted.boundedTo(screen->availableGeometry().size() - frame);
    }
    window_.resize(wanted);
    area_->relayout();
}

// Repaints only the strip's band across the area.
void ClientArea::updateStrip() { area_->update(0, stripTop, area_->width(), stripHeight); }

void ClientArea::mousePressEvent(QMouseEvent* e) {
    // Input arriving here, outside the area, is first mapped into the area's coordinates and then
    // through the stretch.
    forwardMouse(window_, *e, area_->designed(area_->mapFrom(this, e->position().toPoint())));
}
void ClientArea::mouseReleaseEvent(QMouseEvent* e) {
    forwardMouse(window_, *e, area_->designed(area_->mapFrom(this, e->position().toPoint())));
}
void ClientArea::mouseDoubleClickEvent(QMouseEvent* e) {
    forwardMouse(window_, *e, area_->designed(area_->mapFrom(this, e->position().toPoint())));
}
void ClientArea::mouseMoveEvent(QMouseEvent* e) {
    forwardMouse(window_, *e, area_->designed(area_->mapFrom(this, e->position().toPoint())));
}
void ClientArea::wheelEvent(QWheelEvent* e) { forwardWheel(window_, *e); }

// Only a middle press is forwarded; a middle release is not. A middle double click is sent as
// another press, so each middle click reaches OnMButtonDown. A move reports whether the left and
// right buttons are held.
void forwardMouse(CMainDlg& window, const QMouseEvent& event, QPoint at) {
    switch (event.type()) {
        case QEvent::MouseButtonPress:
            if (event.button() == Qt::LeftButton) window.OnLButtonDown(at);
            if (event.button() == Qt::RightButton) window.OnRButtonDown(at);
            if (event.button() == Qt::MiddleButton) window.OnMButtonDown(at);
            break;
        case QEvent::MouseButtonRelease:
            if (event.button() == Qt::LeftButton) window.OnLButtonUp(at);
            if (event.button() == Qt::RightButton) window.OnRButtonUp(at);
            break;
        // A left double click is no press of its own.
        case QEvent::MouseButtonDblClick:
            if (event.button() == Qt::RightButton) window.OnRButtonDblClk(at);
            if (event.button() == Qt::MiddleButton) window.OnMButtonDown(at);
            break;
        case QEvent::MouseMove:
            window.OnMouseMove(at, event.buttons() & Qt::LeftButton, event.buttons() & Qt::RightButton);
            break;
        default:
            break;
    }
}

void forwardWheel(CMainDlg& window, const QWheelEvent& event) {
    // Some platforms turn a wheel with Shift into a sideways one.
    const QPoint delta = event.angleDelta();
    // The vertical delta is used when non-zero; otherwise the horizontal one is used, with Shift
    // passed along.
    window.OnMouseWheel(delta.y() != 0 ? delta.y() : delta.x(), event.modifiers() & Qt::ShiftModifier);
}

// Showing or restoring the window brings up a fresh picture.
bool ClientArea::eventFilter(QObject* watched, QEvent* event) {
    if (watched == &window_) {
        const bool shown = event->type() == QEvent::Show;
        const bool restored = event->type() == QEvent::WindowStateChange && !window_.isMinimized();
        // The base filter's result is returned, so the window still receives these events.
        if (shown || restored) window_.showWindowPicture();
    }
    return QWidget::eventFilter(watched, event);
}

LayerView::LayerView(QWidget* parent, const QImage& image, const QImage* overlay)
    : QWidget(parent), image_(image), overlay_(overlay) {
    setAttribute(Qt::WA_TransparentForMouseEvents);
    // This widget paints its whole rectangle itself, so Qt does not clear the background first.
    setAttribute(Qt::WA_OpaquePaintEvent);
}

void LayerView::paintEvent(QPaintEvent*) {
    QPainter p(this);
    // When the widget fits within the image, both layers are drawn unscaled from the corner and
    // clipped. If either side is larger, both layers are scaled to the whole rectangle.
    if (width() <= image_.width() && height() <= image_.height()) {
        p.drawImage(0, 0, image_);
        if (overlay_ && !overlay_->isNull()) p.drawImage(0, 0, *overlay_);
        return;
    }
    p.drawImage(rect(), image_);
    if (overlay_ && !overlay_->isNull()) p.drawImage(rect(), *overlay_);
}
