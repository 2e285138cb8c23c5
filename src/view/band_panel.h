#pragma once

#include <QWidget>

class LevelMeterWidget;
class WaterfallWidget;
struct WaterfallPicture;
class QLabel;
class QSlider;
class QToolButton;

// What stands beside the main window's designed area: the input level
// meter beside the wave view and, when shown, the waterfall with its zoom
// and contrast, the frequency under the mouse and the level's hint.
class BandPanel : public QWidget {
    Q_OBJECT

public:
    static constexpr int meterWidth = 52;
    static constexpr int waterfallDesignWidth = 322;

    BandPanel(const WaterfallPicture& picture, QWidget* parent);

    // Its width at the designed size of the window.
    int designWidth() const;
    void showWaterfall(bool shown);
    bool waterfallShown() const { return waterfallShown_; }
    // The rows of the main window the wave view takes, in panel pixels.
    void alignMeter(int viewTop, int viewBottom);

    LevelMeterWidget* meter() const { return meter_; }
    WaterfallWidget* waterfall() const { return waterfall_; }
    QToolButton* zoomButton() const { return zoom_; }
    QSlider* contrastSlider() const { return contrast_; }
    void setHint(const QString& hint);
    void setHovered(double hz);

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    void place();
    LevelMeterWidget* meter_;
    WaterfallWidget* waterfall_;
    QToolButton* zoom_;
    QLabel* contrastLabel_;
    QSlider* contrast_;
    QLabel* hovered_;
    QLabel* hint_;
    bool waterfallShown_ = true;
    int viewTop_ = 40;
    int viewBottom_ = 213;
};
