/*
 * Keeps the clock panel's tooltip in step with the clock's health, read once at start and then on
 * a one-minute timer.
 */
#include "app/clock_health_watch.h"

#include <QWidget>

namespace {
constexpr int minuteMs = 60 * 1000;
}

ClockHealthWatch::ClockHealthWatch(QWidget& clockPanel) : QObject(&clockPanel), panel_(clockPanel) {
    everyMinute_.setInterval(minuteMs);
    connect(&everyMinute_, &QTimer::timeout, this, &ClockHealthWatch::readNow);
}

void ClockHealthWatch::start() {
    readNow();
    everyMinute_.start();
}

void ClockHealthWatch::readNow() {
    // With no status, the reading is cleared, which also empties the tooltip.
    health_ = status_ ? status_->read() : std::nullopt;
    panel_.setToolTip(warning() ? QString::fromUtf8(clockWarningTooltip()) : QString());
}
