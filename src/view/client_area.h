#pragma once

#include <QImage>
#include <QWidget>

class CMainDlg;

// The main window's client area: paints the thumbnail strip and hands the
// mouse (in client pixels, where no control lies) and the wheel to the window.
class ClientArea : public QWidget {
    Q_OBJECT

public:
    ClientArea(CMainDlg& window, const QImage& strip);

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    CMainDlg& window_;
    const QImage& strip_;
};

// A picture drawn by the program (the view, the clock) on the client area. It
// takes no mouse input: presses over it reach the client area.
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
