/*
 * Turns Qt's slider actions and mouse releases into ScrollRequest signals that carry the thumb
 * position. The thumb stays where it was unless a handler moves it. onAction remembers the value
 * before it emits. A handler that calls setScrollPosition during the emit sets positionSet_;
 * otherwise the slider position is put back. A release after a drag adds ThumbPosition, and each
 * release of the last button ends with EndScroll.
 */
#include "view/request_scroll_bar.h"

#include <QMouseEvent>
#include <QWheelEvent>
#include <algorithm>

RequestScrollBar::RequestScrollBar(Qt::Orientation orientation, QWidget* parent)
    : QScrollBar(orientation, parent) {
    connect(this, &QAbstractSlider::actionTriggered, this, &RequestScrollBar::onAction);
}

void RequestScrollBar::setScrollRange(int min, int max, int page) {
    if (page <= 0) {
        setRange(min, max);
        return;
    }
    setPageStep(page);
    // With a page, Qt's maximum is the thumb's last position: min 0, max 99, page 10 gives the
    // range 0..90. std::max keeps the range from turning over when the page exceeds max - min.
    setRange(min, std::max(min, max - page + 1));
}

void RequestScrollBar::setScrollPosition(int position) {
    positionSet_ = true;
    setValue(position);
}

void RequestScrollBar::onAction(int action) {
    ScrollRequest r;
    switch (action) {
        case SliderSingleStepSub:
            r = ScrollRequest::LineLeft;
            break;
        case SliderSingleStepAdd:
            r = ScrollRequest::LineRight;
            break;
        case SliderPageStepSub:
            r = ScrollRequest::PageLeft;
            break;
        case SliderPageStepAdd:
            r = ScrollRequest::PageRight;
            break;
        case SliderMove:
            r = ScrollRequest::ThumbTrack;
            break;
        case SliderToMinimum:
            r = ScrollRequest::LeftEnd;
            break;
        case SliderToMaximum:
            r = ScrollRequest::RightEnd;
            break;
        default:
            return;
    }
    const int before = value();
    // Cleared before the emit, so that only a setScrollPosition call made by a handler during this
    // emit counts.
    positionSet_ = false;
    emit request(r, sliderPosition());
    // A handler that leaves the position alone keeps the thumb where it was.
    if (!positionSet_) setSliderPosition(before);
}

void RequestScrollBar::mouseReleaseEvent(QMouseEvent* event) {
    const bool dragging = isSliderDown();
    QScrollBar::mouseReleaseEvent(event);
    // Reports only once no button is held; releasing one of several pressed buttons sends nothing.
    if (event->buttons() != Qt::NoButton) return;
    if (dragging) emit request(ScrollRequest::ThumbPosition, sliderPosition());
    emit request(ScrollRequest::EndScroll, value());
}

// The wheel belongs to the wave view wherever the pointer is: it passes on to
// the window.
void RequestScrollBar::wheelEvent(QWheelEvent* event) { event->ignore(); }
