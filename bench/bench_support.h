#pragma once

#include "sound/sound_events.h"

#include <sys/resource.h>

#include <atomic>
#include <cstdio>
#include <string>

// Counts worker failures and prints them, so a benchmark that lost its sound
// device says so instead of measuring silence.
struct CountedEvents : SoundEvents {
    std::atomic<int> failures{0};
    void recordingEnded() override {}
    void playbackEnded() override {}
    void workerFailed(const std::string& text, const std::string& reason) override {
        std::fprintf(stderr, "worker: %s (%s)\n", text.c_str(), reason.c_str());
        ++failures;
    }
};

// CPU time of the whole process so far, all threads.
inline double cpuSeconds() {
    rusage u{};
    getrusage(RUSAGE_SELF, &u);
    return double(u.ru_utime.tv_sec + u.ru_stime.tv_sec) +
           double(u.ru_utime.tv_usec + u.ru_stime.tv_usec) / 1e6;
}
