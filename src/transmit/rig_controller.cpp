/*
 * Keys and unkeys the transmitter through the serial lines, a CAT command on the rig thread or a
 * CM108 GPIO, and polls the rig's dial once a second. The RigWorker is made from control_ only
 * when a rig is first needed. Its readings come back on the Qt event loop through a queued call to
 * onReading, which updates the dial and answer texts and emits their signals. apply stores what
 * differsFrom compares against, and keyOn stores in keyed_ what it keyed, so that keyOff undoes
 * exactly that. Every keying entry point first ends a running PTT test.
 */
#include "transmit/rig_controller.h"
#include "transmit/rig_worker.h"
#include "transmit/serial_lines.h"

#include <QMetaObject>

namespace {

constexpr int readingEveryMs = 1000;
constexpr int testStepMs = 50;

RigConfig rigConfigOf(const Settings& s) { return {s.RigModel, s.RigPort, s.RigSpeed}; }

}  // namespace

RigController::RigController(QObject* parent) : QObject(parent) {
    readings_.setInterval(readingEveryMs);
    // worker() may make the worker here. Without a rig control there is none, and the tick does
    // nothing.
    connect(&readings_, &QTimer::timeout, this, [this] {
        if (RigWorker* w = worker()) w->requestReading();
    });
    testSteps_.setInterval(testStepMs);
    connect(&testSteps_, &QTimer::timeout, this, &RigController::stepTest);
}

// The worker first: its listener must be gone before this object is.
RigController::~RigController() {
    endTest();
    worker_.reset();
}

void RigController::setRigControl(std::unique_ptr<RigControl> control) {
    // The old worker is destroyed first, which stops its thread and the control it took.
    worker_.reset();
    control_ = std::move(control);
}

// Made when a rig is first wanted, so nothing runs while none is chosen.
RigWorker* RigController::worker() {
    if (!worker_ && control_) {
        // The listener runs on the rig thread, so the reading is copied into a call queued to this
        // object's thread.
        worker_ = std::make_unique<RigWorker>(std::move(control_), [this](const RigReading& r) {
            QMetaObject::invokeMethod(this, [this, r] { onReading(r); }, Qt::QueuedConnection);
        });
    }
    return worker_.get();
}

const std::vector<RigModelEntry>& RigController::models() const {
    static const std::vector<RigModelEntry> none;
    // Once the worker exists, control_ has been moved into it, so the models come from the worker.
    if (worker_) return worker_->models();
    return control_ ? control_->models() : none;
}

PttOutcome RigController::apply(const Settings& s, bool atStart) {
    endTest();
    PttOutcome out;
    const RigConfig config = rigConfigOf(s);
    const PttKeying keying = pttKeyingOf(s.PttMethod);
    const bool rigWanted = config.model != 0 || keying == PttKeying::Cat;
    // A worker that exists is told even when no rig is wanted any more; with model 0 it closes the
    // rig.
    if (rigWanted || worker_) {
        if (RigWorker* w = worker()) {
            w->configure(config);
            // Posted without waiting, so a start does not stall on a rig that is slow to answer.
            if (atStart && keying == PttKeying::Cat) w->postPtt(false);
        }
    }
    if (atStart && keying == PttKeying::Cm108) {
        const RaiseResult r = cm108_.unkeyAtStart(s.PttDevice);
        if (!r) out = {PttOutcome::Failed, keying, cm108FailedMessage(s.PttDevice), r.reason};
    }
    // The answer text is reset only when the rig or its port or speed changed.
    if (!(config == config_)) answerText_ = "Asking the rig...";
    config_ = config;
    keyingApplied_ = keying;
    deviceApplied_ = s.PttDevice;
    // Polling runs only with a model chosen and a worker made; otherwise the dial is cleared and
    // dialChanged fires only if it was showing something.
    if (config.model != 0 && worker_) {
        if (!readings_.isActive()) readings_.start();
    } else {
        readings_.stop();
        answerText_ = config.model == 0 ? "No rig is chosen" : "Hamlib is not available";
        dialHz_.reset();
        if (!dialText_.empty()) {
            dialText_.clear();
            emit dialChanged();
        }
    }
    return out;
}

bool RigController::differsFrom(const Settings& s) const {
    return !(rigConfigOf(s) == config_) || pttKeyingOf(s.PttMethod) != keyingApplied_ ||
           s.PttDevice != deviceApplied_;
}

PttOutcome RigController::keyOn(const Settings& s, const std::function<void(int)>& sleepMs) {
    endTest();
    const PttKeying keying = pttKeyingOf(s.PttMethod);
    PttOutcome out;
    out.keying = keying;
    switch (keying) {
        case PttKeying::SerialLines: {
            // No TX port or no serial lines: the outcome stays NothingToKey and nothing is
            // remembered as keyed.
            if (s.TXPort == "None" || !serial_) return out;
            const RaiseResult r = raiseWithRetries(*serial_, s.TXPort, sleepMs);
            if (!r) return {PttOutcome::Failed, keying, portFailedMessage(s.TXPort), r.reason};
            break;
        }
        case PttKeying::Cat: {
            RigWorker* w = worker();
            const RigAnswer a = w ? w->setPtt(true, rigPttWait) : RigAnswer{false, "Hamlib is not available"};
            if (!a) return {PttOutcome::Failed, keying, catKeyFailedMessage, a.reason};
            break;
        }
        case PttKeying::Cm108: {
            const RaiseResult r = cm108_.key(s.PttDevice);
            if (!r) return {PttOutcome::Failed, keying, cm108FailedMessage(s.PttDevice), r.reason};
            break;
        }
        case PttKeying::None:
            return out;
    }
    // Set only on success, so a failed keying leaves keyOff nothing to undo.
    keyed_ = keying;
    out.kind = PttOutcome::Done;
    return out;
}

PttOutcome RigController::keyOff() {
    endTest();
    PttOutcome out;
    out.keying = keyed_;
    // Never opens a port: with none held there is nothing to lower.
    if (serial_ && serial_->held()) serial_->lower();
    std::string reason;
    // When both the CAT and the CM108 unkey fail, the CM108 reason is the one kept.
    if (keyed_ == PttKeying::Cat && worker_) {
        const RigAnswer a = worker_->setPtt(false, rigPttWait);
        if (!a) reason = a.reason;
    }
    if (cm108_.held()) {
        const RaiseResult r = cm108_.release();
        if (!r) reason = r.reason;
    }
    // NothingToKey when nothing was keyed; a failure overrides Done.
    if (keyed_ != PttKeying::None) out.kind = PttOutcome::Done;
    if (!reason.empty()) {
        out.kind = PttOutcome::Failed;
        out.message = unkeyFailedMessage;
        out.reason = reason + "\n" + mayStillBeKeyed;
    }
    // Cleared even after a failure: the program no longer counts the transmitter as its own.
    keyed_ = PttKeying::None;
    return out;
}

void RigController::fallBack(Settings& s, PttKeying failed) {
    if (failed == PttKeying::SerialLines) {
        s.TXPort = "None";
    } else {
        s.PttMethod = static_cast<int32_t>(PttKeying::None);
    }
}

std::string RigController::keyingName(const Settings& s) {
    switch (pttKeyingOf(s.PttMethod)) {
        case PttKeying::SerialLines:
            return s.TXPort;
        case PttKeying::Cat:
            return "CAT";
        case PttKeying::Cm108:
            return "CM108";
        case PttKeying::None:
            break;
    }
    return "None";
}

void RigController::onReading(const RigReading& r) {
    const std::string text = ::dialText(r);
    // A frequency is kept only when the rig answered with a positive value.
    dialHz_ = r.answered && r.frequencyHz > 0 ? std::optional<double>(r.frequencyHz) : std::nullopt;
    answerText_ = r.answered ? QString::fromStdString(text) : QString::fromStdString("No answer: " + r.reason);
    emit answered(answerText_);
    if (text != dialText_) {
        dialText_ = text;
        emit dialChanged();
    }
    if (r.lost && keyed_ == PttKeying::Cat) {
        // Nothing the program can unkey any more; an unkey waits in case it comes back.
        keyed_ = PttKeying::None;
        if (worker_) worker_->postPtt(false);
        emit lostWhileKeyed(QString::fromStdString(r.reason));
    }
}

void RigController::tryRig(const RigConfig& config) {
    // While a transmission is keyed the rig is not reconfigured; only the last answer is repeated.
    if (keyed_ != PttKeying::None) {
        emit answered(answerText_);  // the rig keying the transmission stays as it is
        return;
    }
    // With model 0 no worker is made, so choosing no rig never starts the thread.
    RigWorker* w = config.model != 0 ? worker() : nullptr;
    if (!w) {
        answerText_ = config.model == 0 ? "No rig is chosen" : "Hamlib is not available";
        emit answered(answerText_);
        return;
    }
    answerText_ = "Asking the rig...";
    emit answered(answerText_);
    w->configure(config);
    w->requestReading();
}
