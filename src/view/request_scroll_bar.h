#pragma once

#include "view/scroll_request.h"

#include <QScrollBar>

// A scroll bar that reports the operator's actions as scroll requests and
// moves only where its handler puts it, as the program's handlers expect.
class RequestScrollBar : public QScrollBar {
    Q_OBJECT

public:
    RequestScrollBar(Qt::Orientation orientation, QWidget* parent);

    // Range and page as the handlers state them: with a page, the thumb's
    // last position is max - page + 1.
    void setScrollRange(int min, int max, int page = 0);
    void setScrollPosition(int position);

signals:
    void request(ScrollRequest request, int thumb);

protected:
    void mouseReleaseEvent(QMouseEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;

private:
    void onAction(int action);

    bool positionSet_ = false;
};
