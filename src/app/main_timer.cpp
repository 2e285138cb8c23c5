// Timer 1: every 100 ms the hotkeys, the per-second work (scheduler, clock),
// the wave view's share and the mixer levels.
#include "analysis/pings_controller.h"
#include "app/clock_health_watch.h"
#include "app/main_window.h"
#include "app/second_boundary_timer.h"
#include "exchange/exchange_controller.h"
#include "transmit/period_scheduler.h"
#include "view/band_controller.h"
#include "view/clock_render.h"

#include <QAction>
#include <QApplication>
#include <QTimer>

namespace {
constexpr int mainTimerMs = 100;

// The transmitter is keyed while a text or the tune tone goes out.
bool keyed(const AppState& state) {
    const int32_t tx = state.TxState;
    return (tx >= 1 && tx <= 6) || tx == 10;
}
}

void CMainDlg::startMainTimer() {
    if (!mainTimer_) {
        mainTimer_ = new QTimer(this);
        connect(mainTimer_, &QTimer::timeout, this, &CMainDlg::onMainTimer);
    }
    mainTimer_->start(mainTimerMs);
    if (!mainTimer_->isActive()) showMessage("Cannot SetTimer");
    startSecondTimer();
}

// The per-second work runs at the second itself, not up to a tick later; the
// 100 ms tick then finds the second handled.
void CMainDlg::startSecondTimer() {
    if (!secondTimer_) {
        secondTimer_ = new SecondBoundaryTimer(
            this,
            [this] {
                if (shutDown_) return false;
                secondTick(1);
                return !shutDown_;
            },
            [this] { return clock_(); });
    }
    if (!secondTimer_->isActive()) secondTimer_->aim();
}

void CMainDlg::stopMainTimer() {
    if (mainTimer_) mainTimer_->stop();
}

void CMainDlg::onMainTimer() {
    // Stopped while it works, so a slow tick never queues further ticks.
    stopMainTimer();
    if (shutDown_) return;

    if (inMenuLoop() || !hotkeysAllowed()) {
        releaseHotkeys();
    } else if (QApplication::activeWindow() == this) {
        registerHotkeys();
    }

    // A switch of the scheduler that came while a box was open.
    modal_.runKept();
    if (shutDown_) return;
    secondTick(1);
    if (shutDown_) return;  // a scheduled command may have ended the program
    if (keyed(state_) != view_.clockKeyed) secondTick(0);  // "TX" shows at once
    if (shutDown_) return;
    pings_->onTick();
    exchange_->onTick();
    updateViewOnTick();
    view_.band->onTick();

    reapplyMixerLevels();
    if (shutDown_) return;

    startMainTimer();
}

void CMainDlg::secondTick(int fromTimer) {
    const LocalTime now = clock_();
    if (now.second == lastClockSecond_) {
        if (fromTimer == 1) return;
    } else {
        if (state_.settings.AutoPeriod == 1) runScheduler(now);
        if (shutDown_) return;
        reapplyMixerLevels();
        if (shutDown_) return;
    }
    const Settings& s = state_.settings;
    view_.clockKeyed = keyed(state_);
    const PeriodProgress progress = periodProgress(now.minute, now.second, s.Period, s.AutoPeriod == 1,
                                                   state_.StartFirstState, state_.AutoSendIndex, view_.clockKeyed);
    drawClockPanel(layers_.clockLayer, now, view_.brushes, view_.fonts, clockHealth_->warning(), s.ClockUtc == 1);
    drawClockPeriod(layers_.clockOverlay,
                    {true, progress.secondsLeft, progress.length, progress.transmit, view_.clockKeyed}, view_.brushes,
                    view_.fonts);
    if (view_.clockUtc && view_.clockUtc->isChecked() != (s.ClockUtc == 1)) view_.clockUtc->setChecked(s.ClockUtc == 1);
    clockPanel_->update();
    lastClockSecond_ = now.second;
    reapplyMixerLevels();
}
