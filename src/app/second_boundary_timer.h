#pragma once

#include "app/local_time.h"

#include <QObject>
#include <QTimer>
#include <functional>

// A single-shot timer aimed just past the next second of the clock, so the
// per-second work (the scheduler's switch at a period boundary) runs within a
// few milliseconds of the second rather than up to a 100 ms tick late.
class SecondBoundaryTimer : public QObject {
    Q_OBJECT

public:
    // `onSecond` runs at each second, until it returns false; `now` gives the clock.
    SecondBoundaryTimer(QObject* parent, std::function<bool()> onSecond, std::function<LocalTime()> now);

    // Aims at the next second after the clock's reading now.
    void aim();
    void stop() { timer_.stop(); }
    bool isActive() const { return timer_.isActive(); }
    int remainingMs() const { return timer_.remainingTime(); }

private:
    QTimer timer_;
    std::function<bool()> onSecond_;
    std::function<LocalTime()> now_;
};

// Milliseconds from `now` until just past its next second: late by a
// millisecond rather than early, so the clock then reads the new second.
int msToNextSecond(const LocalTime& now);
