#pragma once

#include "app/clock_status.h"

#include <QObject>
#include <QTimer>
#include <optional>

class QWidget;

// Reads the clock's health at start and every minute, and puts the reason
// of a warning in the clock panel's tooltip. Without a status to read it
// never warns.
class ClockHealthWatch : public QObject {
    Q_OBJECT

public:
    explicit ClockHealthWatch(QWidget& clockPanel);

    void setStatus(ClockStatus& status) { status_ = &status; }
    // Reads now, then every minute.
    void start();
    void readNow();
    bool warning() const { return health_ && clockNeedsWarning(*health_); }

private:
    QWidget& panel_;
    ClockStatus* status_ = nullptr;
    std::optional<ClockHealth> health_;
    QTimer everyMinute_;
};
