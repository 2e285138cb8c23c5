#pragma once

#include "view/window_stretch.h"

#include <QImage>
#include <QWidget>
#include <map>

class CMainDlg;
class QScrollArea;
class DesignedArea;
class BandPanel;

// The main window's client area. The designed controls stand on an area
// inside a scroll area: a window smaller than designed scrolls, a larger
// one gives its room to the wave view and to what stands beside the
// designed controls (the band panel). Mouse input where no control lies
// goes to the window's handlers in designed pixels, whether it arrives on
// the area or here.
class ClientArea : public QWidget {
    Q_OBJECT

public:
    ClientArea(CMainDlg& window, const QImage& strip);

    // Where the designed controls go.
    QWidget* area() const;
    // The panel right of the designed controls; `stretchy` grows in both
    // directions with the window (the wave view).
    void setBeside(BandPanel* panel);
    void setStretchy(QWidget* view);
    // Takes the controls' places as designed; call once they all stand.
    void rememberDesign();
    // The designed size with the panel as it is now; the window at it shows
    // every control at its designed place.
    QSize designedSize() const;
    // Puts the window at its designed size, or the screen's room if less.
    void fitWindow();
    void updateStrip();
    QSize sizeHint() const override { return designedSize(); }

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    CMainDlg& window_;
    QScrollArea* scroll_;
    DesignedArea* area_;
};

// A picture drawn by the program (the view, the clock) on the client area. It
// takes no mouse input: presses over it reach the client area. Larger than
// its picture, it shows it scaled.
class LayerView : public QWidget {
    Q_OBJECT

public:
    LayerView(QWidget* parent, const QImage& image, const QImage* overlay = nullptr);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    const QImage& image_;
    const QImage* overlay_;
};

// Mouse and wheel input in designed pixels, handed to the window.
void forwardMouse(CMainDlg& window, const QMouseEvent& event, QPoint designed);
void forwardWheel(CMainDlg& window, const QWheelEvent& event);
