/*
 * Keeps one bar action in the menu bar row instead of letting it move behind the extension button.
 * sizeFromContents limits that item to the width room() computes. room() starts from the bar width
 * and takes off the frame, margins, spacings, the visible corner widget and the natural widths of
 * the other visible items. drawControl then paints a text wider than its rect at full width and
 * scales it sideways into the rect. The item is recognised by its text, and only on this bar.
 */
#include "app/menu_bar_fit.h"

#include <QAction>
#include <QMenuBar>
#include <QPainter>
#include <QStyleOptionMenuItem>

MenuBarFitStyle::MenuBarFitStyle(QMenuBar& bar, QAction& fitted) : bar_(bar), fitted_(&fitted) {
    // Owned by the window, so it outlives the bar that uses it.
    setParent(bar.parentWidget());
}

// fitted_ is a QPointer, so once the action is destroyed it reads null and no item is fitted any
// more.
bool MenuBarFitStyle::isFitted(const QStyleOption* option, const QWidget* widget) const {
    const auto* item = qstyleoption_cast<const QStyleOptionMenuItem*>(option);
    return widget == &bar_ && item && fitted_ && item->text == fitted_->text();
}

// Calls the base style rather than this class's sizeFromContents, so the width has no clamp and
// room() does not end up calling itself.
int MenuBarFitStyle::naturalWidth(const QAction& action) const {
    QStyleOptionMenuItem item;
    item.initFrom(&bar_);
    item.menuItemType = QStyleOptionMenuItem::Normal;
    item.checkType = QStyleOptionMenuItem::NotCheckable;
    item.text = action.text();
    const QSize text = bar_.fontMetrics().size(Qt::TextShowMnemonic, item.text);
    return QProxyStyle::sizeFromContents(CT_MenuBarItem, &item, text, &bar_).width();
}

// What the row leaves for the fitted item, laid out as the bar lays it out:
// frame, margin, then each item followed by the spacing, then the corner.
int MenuBarFitStyle::room() const {
    const int frame = pixelMetric(PM_MenuBarPanelWidth, nullptr, &bar_);
    const int margin = pixelMetric(PM_MenuBarHMargin, nullptr, &bar_);
    const int spacing = pixelMetric(PM_MenuBarItemSpacing, nullptr, &bar_);
    // Example: a bar 640 wide with frame 1, margin 2 and spacing 4 starts at 640-2-4-4=630. A
    // 60-wide corner leaves 570. Four visible items, three of them 50 wide plus the fitted one,
    // take 4*4+150, which leaves 404.
    int left = bar_.width() - 2 * frame - 2 * margin - spacing;
    if (const QWidget* corner = bar_.cornerWidget(Qt::TopRightCorner); corner && corner->isVisible()) {
        left -= corner->sizeHint().width();
    }
    for (const QAction* a : bar_.actions()) {
        // Hidden actions and separators take no room. The fitted item costs only its spacing.
        if (!a->isVisible() || a->isSeparator()) continue;
        left -= spacing;
        if (a != fitted_) left -= naturalWidth(*a);
    }
    return left;
}

QSize MenuBarFitStyle::sizeFromContents(ContentsType type, const QStyleOption* option, const QSize& size,
                                        const QWidget* widget) const {
    QSize s = QProxyStyle::sizeFromContents(type, option, size, widget);
    if (type == CT_MenuBarItem && isFitted(option, widget)) {
        const int space = room();
        // The clamp applies only when some room is left. A natural width of 300 with room 200
        // gives 200; with room 0 or less the item keeps its full size.
        if (space > 0 && s.width() > space) s.setWidth(space);
    }
    return s;
}

void MenuBarFitStyle::drawControl(ControlElement element, const QStyleOption* option, QPainter* painter,
                                  const QWidget* widget) const {
    if (element != CE_MenuBarItem || !isFitted(option, widget)) {
        QProxyStyle::drawControl(element, option, painter, widget);
        return;
    }
    const int natural = naturalWidth(*fitted_);
    const QRect place = option->rect;
    // isFitted has already checked that the option is a QStyleOptionMenuItem, which the copy below
    // relies on. An item that got its full width is drawn as usual.
    if (natural <= place.width()) {
        QProxyStyle::drawControl(element, option, painter, widget);
        return;
    }
    // Drawn at its natural width and pressed into its place sideways, so
    // the letters keep their height.
    QStyleOptionMenuItem wide = *qstyleoption_cast<const QStyleOptionMenuItem*>(option);
    // Example: natural 300 in a place 200 wide. The copy is laid out at x=0 and 300 wide, shifted
    // to the place's left edge and scaled by 200/300 horizontally only. save/restore keep this
    // transform off the items drawn after it.
    wide.rect = QRect(0, place.top(), natural, place.height());
    painter->save();
    painter->translate(place.left(), 0);
    painter->scale(static_cast<qreal>(place.width()) / natural, 1.0);
    QProxyStyle::drawControl(element, &wide, painter, widget);
    painter->restore();
}
