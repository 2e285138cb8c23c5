// Sending from the main window: Send 1..6, Tune and Stop, the PTT lines, the
// Auto Period and PTT Active toggles, and the period scheduler's commands.
#include "app/main_window.h"
#include "sound/sound_devices.h"
#include "sound/sound_engine.h"
#include "transmit/keyer.h"
#include "transmit/line_in_hold.h"
#include "transmit/period_scheduler.h"
#include "transmit/rig_controller.h"
#include "transmit/serial_lines.h"
#include "view/scroll_request.h"

#include <QAbstractButton>
#include <QCheckBox>
#include <QLineEdit>
#include <QTimer>
#include <chrono>
#include <memory>
#include <thread>

namespace {

constexpr int modalRetryMs = 100;

Ctl sendButton(int n) { return static_cast<Ctl>(ctl(Ctl::Send1) + n - 1); }

void sleepFor(int ms) { std::this_thread::sleep_for(std::chrono::milliseconds(ms)); }

KeyerSettings keyerSettings(const Settings& s) { return {s.SampleRate, s.TXSpeed, s.TXTone}; }

int startFirstState(const QCheckBox& box) {
    switch (box.checkState()) {
        case Qt::Unchecked:
            return 0;
        case Qt::Checked:
            return 1;
        default:
            return 2;
    }
}

}  // namespace

void CMainDlg::connectTransmitCommands() {
    // A click flips a checkable button by itself; the handler decides its look.
    for (int n = 1; n <= 6; ++n) {
        connect(button(sendButton(n)), &QAbstractButton::clicked, this, [this, n] {
            OnSendText(n);
            if (!shutDown_) setPressed(sendButton(n), state_.TxState == n);
        });
    }
    connect(button(Ctl::Tune), &QAbstractButton::clicked, this, [this] {
        OnTune();
        if (!shutDown_) setPressed(Ctl::Tune, state_.TxState == 10);
    });
    connect(button(Ctl::SendStop), &QAbstractButton::clicked, this, &CMainDlg::OnSendStop);
    connect(button(Ctl::AutoPeriod), &QAbstractButton::clicked, this, &CMainDlg::OnAutoPeriod);
    connect(button(Ctl::PttActive), &QAbstractButton::clicked, this, &CMainDlg::OnPttActive);
    connectTextEdits();

    connect(rig_, &RigController::dialChanged, this, &CMainDlg::updateTitle);
    // The rig keying a transmission is gone: the sending ends, and the
    // operator learns the transmitter may still be keyed. Not inside another
    // command's box or dialog: it waits until that is closed.
    auto endSending = std::make_shared<std::function<void(const QString&)>>();
    *endSending = [this, again = std::weak_ptr(endSending)](const QString& reason) {
        if (shutDown_) return;
        if (modal_.up()) {
            QTimer::singleShot(modalRetryMs, this, [again, reason] {
                if (const auto retry = again.lock()) (*retry)(reason);
            });
            return;
        }
        if (state_.TxState >= 1 && state_.TxState <= 10) OnSendStop();
        reportPttFailure({PttOutcome::Failed, PttKeying::Cat, rigLostMessage,
                          reason.toStdString() + "\n" + mayStillBeKeyed});
    };
    connect(rig_, &RigController::lostWhileKeyed, this, [endSending](const QString& reason) { (*endSending)(reason); });
}

void CMainDlg::setSerialLines(SerialLines& lines) { rig_->setSerialLines(lines); }

int32_t CMainDlg::secondsPastTheHour() const {
    const LocalTime now = clock_();
    return now.minute * 60 + now.second;
}

// Sending always ends a recording and whatever was sent before.
bool CMainDlg::prepareTransmit() {
    if (state_.RecordState != 0) OnRecord();
    if (shutDown_) return false;
    OnSendStop();
    return beginTransmit(pairNeedsMaking(audio_, SoundPair::Transmit, state_.settings));
}

void CMainDlg::OnSendText(int n) {
    if (n < 1 || n > 6 || !prepareTransmit()) return;
    setCaption(sendButton(n), QString("*Send &%1*").arg(n));
    setPressed(sendButton(n), true);
    selectTxText(n);
    pttOn();
    const QString text = static_cast<QLineEdit*>(control(ctl(Ctl::TxText1) + n - 1))->text();
    loadTxText(state_.keyer, text.toStdString());
    state_.TxState = n;
    returnFocus();
}

void CMainDlg::OnTune() {
    if (!prepareTransmit()) return;
    setCaption(Ctl::Tune, "*&Tune*");
    setPressed(Ctl::Tune, true);
    pttOn();
    state_.TxState = 10;
    returnFocus();
}

void CMainDlg::OnSendStop() {
    state_.TxState = -1;
    soundEngine_->waitForAnswer(state_.TxState);
    for (int n = 1; n <= 6; ++n) {
        setCaption(sendButton(n), QString("Send &%1").arg(n));
        setPressed(sendButton(n), false);
    }
    setCaption(Ctl::Tune, "&Tune");
    setPressed(Ctl::Tune, false);
    Settings& s = state_.settings;
    if (s.FullDuplex == 0) releasePair(audio_, SoundPair::Transmit);
    pttOff();
    if (giveBackLineInLevel()) moveLineInSlider();
    returnFocus();
}

// `makeDevice`: half duplex, or an output that failed under the program. False
// when the device cannot be had: the message is shown and nothing is keyed, so
// the operator may start the sound server and send again.
bool CMainDlg::beginTransmit(bool makeDevice) {
    Settings& s = state_.settings;
    state_.LastActionSecond = secondsPastTheHour();
    if (s.MixerLineIn != 0) {
        holdLineInLevel(state_, s.PlayVol);
        s.PlayVol = 0;
        moveLineInSlider();
    }
    fillTransmit(state_.keyer, 0, keyerSettings(s), nullptr, 0);
    if (!makeDevice) return true;
    const ShowSoundMessage show = [this](const std::string& text, const std::string& reason) {
        showMessage(text, reason);
    };
    if (createOutputPair(audio_, SoundPair::Transmit, s.SampleRate, "Cannot open the output device (TX2)",
                         "CreateSoundBuffer failed (Tx)", show) != 0) {
        if (giveBackLineInLevel()) moveLineInSlider();
        return false;
    }
    return true;
}

// The line-in level a transmission held back returns to PlayVol; true when
// there was one. It returns even when the line was given up meanwhile, or a
// muted level would be kept as the operator's.
bool CMainDlg::giveBackLineInLevel() {
    if (state_.savedLineInLevel == -1) return false;
    state_.settings.PlayVol = state_.savedLineInLevel;
    holdLineInLevel(state_, -1);
    return true;
}

// The slider's own handler sets the mixer from PlayVol.
void CMainDlg::moveLineInSlider() {
    OnHScroll(static_cast<int>(ScrollRequest::ThumbTrack), state_.settings.PlayVol, Ctl::RecVolSlider);
}

// Keyed before the TX delay begins; the serial port stays open, lines up,
// until pttOff, since closing it would drop them.
void CMainDlg::pttOn() {
    const std::function<void(int)> sleep = sleepMs_ ? sleepMs_ : sleepFor;
    const PttOutcome keyed = rig_->keyOn(state_.settings, sleep);
    if (keyed.kind == PttOutcome::NothingToKey) return;
    if (keyed.failed()) reportPttFailure(keyed);
    sleep(txDelayWait(state_.settings.TXDelay));
}

void CMainDlg::pttOff() {
    const PttOutcome unkeyed = rig_->keyOff();
    if (unkeyed.failed()) reportPttFailure(unkeyed);
}

// The keying that failed becomes None before the box opens: nothing may try
// it again meanwhile, nor at every period afterwards.
void CMainDlg::reportPttFailure(const PttOutcome& failure) {
    RigController::fallBack(state_.settings, failure.keying);
    showPttActive();
    showMessage(failure.message, failure.reason);
    saveSettings();
}

// A transmitter must not stay keyed, nor the line-in muted, once the program ends.
void CMainDlg::endTransmitAtShutdown() {
    giveBackLineInLevel();
    rig_->keyOff();
}

void CMainDlg::showPttActive() {
    const Settings& s = state_.settings;
    const std::string keying = RigController::keyingName(s);
    const QString port = QString::fromStdString(keying);
    const bool none = keying == "None";
    const char* format = (!none && s.PTTActive == 1) ? "PTT Acti&ve is ON (%1)" : "PTT Acti&ve is OFF (%1)";
    setCaption(Ctl::PttActive, QString(format).arg(port));
    control(Ctl::PttActive)->setEnabled(!none);
}

void CMainDlg::OnPttActive() {
    state_.settings.PTTActive = state_.settings.PTTActive == 1 ? 0 : 1;
    showPttActive();
    returnFocus();
}

void CMainDlg::showAutoPeriod() {
    setCaption(Ctl::AutoPeriod, state_.settings.AutoPeriod ? "&Auto Period is ON" : "&Auto Period is OFF");
}

void CMainDlg::OnAutoPeriod() {
    state_.settings.AutoPeriod = state_.settings.AutoPeriod == 1 ? 0 : 1;
    showAutoPeriod();
    returnFocus();
}

// One new second with AutoPeriod on: switch at a period boundary.
void CMainDlg::runScheduler(const LocalTime& now) {
    const SchedulerInput in{now.minute,
                            now.second,
                            state_.settings.Period,
                            startFirstState(*static_cast<QCheckBox*>(control(Ctl::StartFirst))),
                            state_.RecordState,
                            state_.AutoSendIndex};
    int32_t lastAction = state_.LastActionSecond;
    const PeriodAction action = runPeriodScheduler(in, lastPeriodIndex_, lastAction);
    state_.LastActionSecond = lastAction;
    if (action == PeriodAction::None) return;
    // Inside a box or dialog the switch waits: the command that opened it ends first.
    modal_.runWhenDown([this, action] {
        if (shutDown_ || state_.settings.AutoPeriod != 1) return;
        if (action == PeriodAction::Transmit) {
            if (state_.RecordState == 1) OnRecord();
            if (!shutDown_) OnSendText(state_.AutoSendIndex);
        } else {
            OnSendStop();
            if (state_.RecordState == 1) OnRecord();
            if (!shutDown_) OnRecord();
        }
    });
}
