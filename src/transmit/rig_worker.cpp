#include "transmit/rig_worker.h"

#include <condition_variable>
#include <mutex>
#include <optional>
#include <thread>

namespace {

using Clock = std::chrono::steady_clock;

// A reading does not try to open a rig that failed to open more often than this.
constexpr auto reopenPause = std::chrono::seconds(3);
// How long the end of the program waits for a rig call in progress.
constexpr auto endWait = std::chrono::milliseconds(2500);

}  // namespace

struct RigWorker::Shared {
    std::unique_ptr<RigControl> control;

    mutable std::mutex lock;
    std::condition_variable changed;
    Listener listener;  // cleared at the end, under the lock
    bool quit = false;
    bool finished = false;

    std::optional<bool> pttWanted;
    uint64_t pttAsked = 0;     // number of the last PTT command
    uint64_t pttAnswered = 0;  // number of the last one carried out
    RigAnswer pttAnswer;

    std::optional<RigConfig> configWanted;
    bool readingWanted = false;

    // The rig thread's own.
    RigConfig config;
    bool unkeyWhenBack = false;  // an unkey failed: the rig may still be keyed
    std::string openFailure;
    std::optional<Clock::time_point> lastOpenTry;

    // Opens the configured rig if it is not open; the reason when it cannot.
    std::optional<std::string> ensureOpen(bool evenIfJustFailed) {
        if (control->isOpen()) return std::nullopt;
        if (config.model == 0) return std::string("No rig is chosen");
        if (!evenIfJustFailed && lastOpenTry && Clock::now() - *lastOpenTry < reopenPause) return openFailure;
        lastOpenTry = Clock::now();
        const RigAnswer a = control->open(config);
        openFailure = a.reason;
        if (!a) return openFailure;
        if (unkeyWhenBack && control->setPtt(false)) unkeyWhenBack = false;
        return std::nullopt;
    }
};

RigWorker::RigWorker(std::unique_ptr<RigControl> control, Listener listener) : shared_(std::make_shared<Shared>()) {
    shared_->control = std::move(control);
    shared_->listener = std::move(listener);
    std::thread(run, shared_).detach();
}

RigWorker::~RigWorker() {
    std::unique_lock<std::mutex> hold(shared_->lock);
    shared_->listener = nullptr;
    shared_->quit = true;
    shared_->changed.notify_all();
    shared_->changed.wait_for(hold, endWait, [this] { return shared_->finished; });
}

void RigWorker::run(const std::shared_ptr<Shared>& shared) {
    Shared& s = *shared;
    std::unique_lock<std::mutex> hold(s.lock);
    bool keyed = false;
    for (;;) {
        s.changed.wait(hold, [&] { return s.quit || s.configWanted || s.pttWanted || s.readingWanted; });
        if (s.quit) break;
        if (s.configWanted) {
            const RigConfig config = *s.configWanted;
            s.configWanted.reset();
            hold.unlock();
            if (!(config == s.config) || !s.control->isOpen()) {
                if (keyed && s.control->isOpen()) s.control->setPtt(false);
                keyed = false;
                if (!(config == s.config)) s.unkeyWhenBack = false;  // another rig now
                s.control->close();
                s.config = config;
                s.lastOpenTry.reset();
                s.ensureOpen(true);
            }
            hold.lock();
        } else if (s.pttWanted) {
            const bool on = *s.pttWanted;
            const uint64_t number = s.pttAsked;
            s.pttWanted.reset();
            hold.unlock();
            RigAnswer answer;
            if (const auto failure = s.ensureOpen(true)) {
                answer.reason = *failure;
            } else {
                answer = s.control->setPtt(on);
                // A rig restarted since the last call (rigctld, a replugged
                // cable) answers a fresh connection: one more try.
                if (!answer && !s.control->isOpen() && !s.ensureOpen(true)) answer = s.control->setPtt(on);
                if (answer) keyed = on;
            }
            s.unkeyWhenBack = !on && !answer;
            hold.lock();
            s.pttAnswer = answer;
            s.pttAnswered = number;
            s.changed.notify_all();
        } else {
            s.readingWanted = false;
            hold.unlock();
            RigReading reading;
            if (const auto failure = s.ensureOpen(false)) {
                reading.reason = *failure;
            } else {
                reading = s.control->read();
                // Gone: opened afresh by a later reading, when it is back.
                if (reading.lost) s.control->close();
            }
            hold.lock();
            if (s.listener) s.listener(reading);
        }
    }
    hold.unlock();
    if (keyed && s.control->isOpen()) s.control->setPtt(false);
    s.control->close();
    hold.lock();
    s.finished = true;
    s.changed.notify_all();
}

void RigWorker::configure(const RigConfig& config) {
    std::lock_guard<std::mutex> hold(shared_->lock);
    shared_->configWanted = config;
    shared_->changed.notify_all();
}

uint64_t RigWorker::postPtt(bool on) {
    std::lock_guard<std::mutex> hold(shared_->lock);
    shared_->pttWanted = on;
    shared_->changed.notify_all();
    return ++shared_->pttAsked;
}

std::optional<RigAnswer> RigWorker::pttAnswer(uint64_t number) const {
    std::lock_guard<std::mutex> hold(shared_->lock);
    if (shared_->pttAnswered < number) return std::nullopt;
    return shared_->pttAnswer;
}

RigAnswer RigWorker::setPtt(bool on, std::chrono::milliseconds wait) {
    const uint64_t number = postPtt(on);
    Shared& s = *shared_;
    std::unique_lock<std::mutex> hold(s.lock);
    if (s.changed.wait_for(hold, wait, [&] { return s.pttAnswered >= number; })) return s.pttAnswer;
    if (on) {
        s.pttWanted = false;
        ++s.pttAsked;
        s.changed.notify_all();
    }
    return {false, rigSilentReason};
}

void RigWorker::requestReading() {
    std::lock_guard<std::mutex> hold(shared_->lock);
    shared_->readingWanted = true;
    shared_->changed.notify_all();
}

const std::vector<RigModelEntry>& RigWorker::models() const { return shared_->control->models(); }
