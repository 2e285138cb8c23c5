#include "view/window_stretch.h"
#include "view/view_geometry_constants.h"

namespace {

constexpr int viewRight = viewLeft + viewWidth;    // 615, the first column right of the view
constexpr int viewBottom = viewTop + viewHeight;  // 213, the first row below it

int across(int x, int dx) { return x < viewRight ? x : x + dx; }
int down(int y, int dy) { return y < viewBottom ? y : y + dy; }

// A place inside the stretched view back onto the designed one.
int scaledBack(int v, int start, int designed, int extra) {
    return start + static_cast<int>(static_cast<long long>(v - start) * designed / (designed + extra));
}

}  // namespace

QRect stretchedRect(const QRect& designed, const WindowStretch& s, StretchKind kind) {
    const int left = across(designed.left(), s.dx);
    const int top = down(designed.top(), s.dy);
    const bool wide = kind == StretchKind::Across || kind == StretchKind::Both;
    const bool tall = kind == StretchKind::Down || kind == StretchKind::Both;
    const int width = wide ? across(designed.left() + designed.width(), s.dx) - left : designed.width();
    const int height = tall ? down(designed.top() + designed.height(), s.dy) - top : designed.height();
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
    const int dy = y >= viewBottom + s.dy ? y - s.dy : viewRows && x > viewLeft ? scaledBack(y, viewTop, viewHeight, s.dy) : y;
    return {dx, dy};
}
