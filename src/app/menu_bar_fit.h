#pragma once

#include <QPointer>
#include <QProxyStyle>

class QAction;
class QMenuBar;

// The menu bar of a fixed-width window hides what does not fit behind its
// extension button. This style keeps one item, the decode text, in the row:
// it gets the room the other items and the corner widget leave, and a text
// wider than that room is drawn narrower, never cut.
class MenuBarFitStyle : public QProxyStyle {
public:
    MenuBarFitStyle(QMenuBar& bar, QAction& fitted);

    QSize sizeFromContents(ContentsType type, const QStyleOption* option, const QSize& size,
                           const QWidget* widget) const override;
    void drawControl(ControlElement element, const QStyleOption* option, QPainter* painter,
                     const QWidget* widget) const override;

private:
    bool isFitted(const QStyleOption* option, const QWidget* widget) const;
    int naturalWidth(const QAction& action) const;
    int room() const;

    QMenuBar& bar_;
    QPointer<QAction> fitted_;
};
