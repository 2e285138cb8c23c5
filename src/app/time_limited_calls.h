#pragma once

#include <chrono>
#include <functional>
#include <memory>
#include <optional>

// Calls into a service that can hang for good run on a thread of their own,
// and the caller waits for each at most a time limit. A sound server stopped
// with SIGSTOP keeps its clients waiting on a socket that never answers; its
// mixer and streams must not hold the window that long.
//
// A call that overran still runs to its end on that thread. Until it has,
// the service counts as hung: further calls are refused at once, so a frozen
// service costs one wait, not one per call. A call given up on before it
// began is dropped, except one made with `runEventually`.
class TimeLimitedCalls {
public:
    explicit TimeLimitedCalls(std::chrono::milliseconds limit);
    // Waits for the calls still queued at most the limit; a hung one is left
    // to its thread, which keeps what the call holds alive until it ends.
    ~TimeLimitedCalls();
    TimeLimitedCalls(const TimeLimitedCalls&) = delete;
    TimeLimitedCalls& operator=(const TimeLimitedCalls&) = delete;

    // True when `call` ran to its end within the limit.
    bool run(std::function<void()> call);
    // As `run`, for a call that must not be lost (a release): while the
    // service hangs it is queued behind the hung call, without waiting.
    void runEventually(std::function<void()> call);
    // What `call` returned, or nothing when it was refused or overran.
    template <class R>
    std::optional<R> value(std::function<R()> call) {
        auto result = std::make_shared<std::optional<R>>();
        if (!run([result, call = std::move(call)] { *result = call(); })) return std::nullopt;
        return *result;
    }

    // A call has run beyond the limit and has not returned yet.
    bool hung() const;

private:
    struct Shared;
    bool submit(std::function<void()> call, bool mustRun);

    std::shared_ptr<Shared> shared_;
};
