#pragma once

#include "view/level_meter.h"

#include <QWidget>

// What the meter shows now.
struct MeterShown {
    bool live = false;  // recording: otherwise the bar is empty
    LevelReading level;
    double peakHoldDbfs = meterFloorDbfs;  // the loudest peak of the last seconds
    bool clipSign = false;                 // a sample clipped in the last seconds
    bool lowSign = false;                  // the noise spreads over too few steps
    bool operator==(const MeterShown&) const = default;
};
inline bool operator==(const LevelReading& a, const LevelReading& b) {
    return a.peakDbfs == b.peakDbfs && a.averageDbfs == b.averageDbfs && a.clipped == b.clipped;
}

// The input level meter: a bar in dBFS (average filled, peak as a line,
// the peak of the last seconds held), the figures below it, and the signs
// "CLIP" and "LOW". The bar runs over `barTop`..`barBottom` of the widget,
// beside the wave view.
class LevelMeterWidget : public QWidget {
    Q_OBJECT

public:
    explicit LevelMeterWidget(QWidget* parent);
    void display(const MeterShown& shown);
    void setBar(int top, int bottom);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    int rowOf(double dbfs) const;
    MeterShown shown_;
    int barTop_ = 16;
    int barBottom_ = 189;
};
