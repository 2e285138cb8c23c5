#include "view/window_stretch.h"
#include "view/view_geometry_constants.h"

namespace {

constexpr int viewRight = viewLeft + viewWidth;    // 615, the first column right of the view
constexpr int viewBottom = viewTop + viewHeight;  // 213, the first row below it

// Left of the view, the controls from "Copy to buffer:" down go with the
// rows below the view, so the label stays with its buttons.
constexpr int leftColumnBreak = 190;

int across(int x, int dx) { return x < viewRight ? x : x + dx; }
int down(int y, int dy, bool leftColumn) { return y < (leftColumn ? leftColumnBreak : viewBottom) ? y : y + dy; }

// A place inside the stretched view back onto the designed one.
int scaledBack(int v, int start, int designed, int extra) {
    return start + static_cast<int>(static_cast<long long>(v - start) * designed / (designed + extra));
}

}  // namespace

QRect stretchedRect(const QRect& designed, const WindowStretch& s, StretchKind kind) {
    const bool leftColumn = designed.left() + designed.width() <= viewLeft;
    const int left = across(designed.left(), s.dx);
    const int top = down(designed.top(), s.dy, leftColumn);
    const bool wide = kind == StretchKind::Across || kind == StretchKind::Both;
    const bool tall = kind == StretchKind::Down || kind == StretchKind::Both;
    const int width = wide ? across(designed.left() + designed.width(), s.dx) - left : designed.width();
    const int height = tall ? down(designed.top() + designed.height(), s.dy, leftColumn) - top : designed.height();
    return {left, top, width, height};
}

QPoint designedPoint(const QPoint& shown, const WindowStretch& s) {
    const int x = shown.x();
    const int y = shown.y();
    // The rows of the view (and of the zoom bar right of it), the columns of
    // the view: both scaled back inside it; beyond them, moved back.
    const bool viewRows = y > viewTop && y < viewBottom + s.dy;
    const bool viewColumns = x > viewLeft && x < viewRight + s.dx;
    const int dx = x >= viewRight + s.dx ? x - s.dx : viewColumns && viewRows ? scaledBack(x, viewLeft, viewWidth, s.dx) : x;
    int dy = y;
    if (x <= viewLeft) {
        if (y >= leftColumnBreak + s.dy) {
            dy = y - s.dy;
        } else if (y >= leftColumnBreak) {
            dy = leftColumnBreak - 1;  // the gap the room opened
        }
    } else if (y >= viewBottom + s.dy) {
        dy = y - s.dy;
    } else if (viewRows) {
        dy = scaledBack(y, viewTop, viewHeight, s.dy);
    }
    return {dx, dy};
}
