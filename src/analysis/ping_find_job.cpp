/*
 * Runs findPings on a worker started in the constructor; its progress callback stores permille and
 * returns false once stop() sets stopping_. result() and stop() join before found_ and stopped_
 * are read.
 */
#include "analysis/ping_find_job.h"

#include <cmath>

PingFindJob::PingFindJob(std::vector<int8_t> samples, const PingSearch& search, std::function<void()> ended)
    : samples_(std::move(samples)), search_(search), ended_(std::move(ended)), worker_([this] { run(); }) {}

PingFindJob::~PingFindJob() { stop(); }

void PingFindJob::run() {
    found_ = findPings(samples_, search_, [this](double searched) {
        permille_.store(static_cast<int>(std::lround(searched * 1000)), std::memory_order_relaxed);
        return !stopping_.load(std::memory_order_relaxed);
    });
    // Read after the search: a stop asked after its last piece still gives no result.
    stopped_ = stopping_.load();
    if (ended_) ended_();
}

std::optional<std::vector<Ping>> PingFindJob::result() {
    if (worker_.joinable()) worker_.join();
    if (stopped_) return std::nullopt;
    return found_;
}

void PingFindJob::stop() {
    stopping_ = true;
    if (worker_.joinable()) worker_.join();
}
