#pragma once

#include "analysis/ping_finder.h"

#include <atomic>
#include <functional>
#include <optional>
#include <thread>
#include <vector>

// "Find pings" on a thread of its own, so that the window stays with the
// operator while an hour of audio is searched. It searches a copy of the
// buffer's samples: nothing the operator does meanwhile (clearing the
// buffer, opening a file into it, recording over it, quitting) can free or
// move what it reads. The window thread owns the job; the worker touches
// nothing else and says it has ended through `ended`, called on the worker.
class PingFindJob {
public:
    PingFindJob(std::vector<int8_t> samples, const PingSearch& search, std::function<void()> ended);
    // Stops the search and waits for it.
    ~PingFindJob();
    PingFindJob(const PingFindJob&) = delete;
    PingFindJob& operator=(const PingFindJob&) = delete;

    const PingSearch& search() const { return search_; }
    // How much of the samples was searched, 0..1.
    double searched() const { return static_cast<double>(permille_.load(std::memory_order_relaxed)) / 1000; }
    // Waits for the end; the pings found, nothing when the search was stopped.
    std::optional<std::vector<Ping>> result();
    // Asks the search to stop and waits: a second of audio at most.
    void stop();

private:
    void run();

    const std::vector<int8_t> samples_;
    const PingSearch search_;
    const std::function<void()> ended_;
    std::atomic<bool> stopping_{false};
    std::atomic<int> permille_{0};
    // Written by the worker; read after it has been joined.
    std::vector<Ping> found_;
    bool stopped_ = false;
    std::thread worker_;  // last: it starts once everything above stands
};
