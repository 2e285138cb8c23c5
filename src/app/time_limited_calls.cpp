/*
 * Runs calls on one detached worker thread, one at a time in the order they were queued, while
 * each submitter waits on a shared condition variable until its call is done or the limit has
 * passed. All state sits in `Shared` under one mutex, and the thread holds its own `shared_ptr` to
 * it, so an abandoned call can still finish after the owner is gone. While a call is running and
 * has either run past the limit or been given up on, the service counts as hung. During that time
 * `submit` refuses ordinary calls at once and queues must-run calls without waiting.
 */
#include "app/time_limited_calls.h"

#include <condition_variable>
#include <deque>
#include <mutex>
#include <thread>

namespace {

using Clock = std::chrono::steady_clock;

struct Job {
    std::function<void()> call;
    bool mustRun = false;
    bool dropped = false;  // the caller gave up before it began
    bool done = false;
};

}  // namespace

// Everything the thread uses, so that it can outlive its owner.
struct TimeLimitedCalls::Shared {
    const std::chrono::milliseconds limit;
    std::mutex lock;
    std::condition_variable changed;
    std::deque<std::shared_ptr<Job>> queue;
    bool running = false;
    bool overran = false;  // a caller gave up while the running call ran
    Clock::time_point runningSince;
    bool quit = false;
    bool exited = false;

    explicit Shared(std::chrono::milliseconds l) : limit(l) {}

    // Hung once the limit has passed even if no caller has timed out yet: with a 500 ms limit, a
    // call running for 600 ms counts as hung.
    bool hungLocked() const { return running && (overran || Clock::now() - runningSince > limit); }

    void serve() {
        std::unique_lock held(lock);
        for (;;) {
            changed.wait(held, [&] { return quit || !queue.empty(); });
            // Reached with an empty queue only after `quit`, so jobs already queued are still
            // served after the destructor asks the thread to stop.
            if (queue.empty()) break;
            const std::shared_ptr<Job> job = queue.front();
            queue.pop_front();
            // `dropped` is set under the lock, so a job given up on before the thread took it is
            // never started.
            if (job->dropped) continue;
            running = true;
            runningSince = Clock::now();
            // Unlocked during the call, so submitters can see `hung` and time out while it runs.
            held.unlock();
            job->call();
            // The callable and its captures are destroyed on this thread, before `done` is set.
            job->call = nullptr;  // what it holds goes here, not in the caller
            held.lock();
            running = false;
            // Resets the state before the next job, so one overrun does not mark later calls as
            // hung.
            overran = false;
            job->done = true;
            changed.notify_all();
        }
        exited = true;
        changed.notify_all();
    }
};

TimeLimitedCalls::TimeLimitedCalls(std::chrono::milliseconds limit)
    : shared_(std::make_shared<Shared>(limit)) {
    std::thread([shared = shared_] { shared->serve(); }).detach();
}

TimeLimitedCalls::~TimeLimitedCalls() {
    std::unique_lock held(shared_->lock);
    shared_->quit = true;
    shared_->changed.notify_all();
    shared_->changed.wait_for(held, shared_->limit, [&] { return shared_->exited; });
}

bool TimeLimitedCalls::run(std::function<void()> call) { return submit(std::move(call), false); }

void TimeLimitedCalls::runEventually(std::function<void()> call) { submit(std::move(call), true); }

bool TimeLimitedCalls::hung() const {
    const std::lock_guard held(shared_->lock);
    return shared_->hungLocked();
}

bool TimeLimitedCalls::submit(std::function<void()> call, bool mustRun) {
    // The deadline is taken before the lock is acquired, so time spent waiting for the lock counts
    // against the limit.
    const auto deadline = Clock::now() + shared_->limit;
    auto job = std::make_shared<Job>();
    job->call = std::move(call);
    job->mustRun = mustRun;
    std::unique_lock held(shared_->lock);
    const bool hung = shared_->hungLocked();
    if (hung && !mustRun) return false;
    shared_->queue.push_back(job);
    shared_->changed.notify_all();
    // A must-run call queued behind a hung call returns at once, without waiting.
    if (hung) return false;
    if (shared_->changed.wait_until(held, deadline, [&] { return job->done; })) return true;
    // Has no effect on a job that has already started; it then runs to its end.
    if (!mustRun) job->dropped = true;
    // Whatever call is running, whether this one or one ahead of it, now keeps the service hung
    // until it returns.
    if (shared_->running) shared_->overran = true;
    return false;
}
