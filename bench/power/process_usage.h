#pragma once

#include <cstdint>
#include <string>
#include <vector>

// What the whole process has used so far: CPU of every thread, living or
// ended, and the times its threads gave up the processor to wait.
struct ProcessUsage {
    double cpuSeconds = 0;
    int64_t voluntarySwitches = 0;
    int64_t involuntarySwitches = 0;
};
ProcessUsage processUsage();

// One living thread: its name, CPU in nanoseconds and voluntary switches.
struct ThreadUsage {
    int tid = 0;
    std::string name;
    int64_t cpuNs = 0;
    int64_t voluntarySwitches = 0;
};
std::vector<ThreadUsage> threadUsages();

// Per thread between two readings: threads that did not exist at the first
// count from zero, threads gone by the second are left out.
std::vector<ThreadUsage> threadUsageSince(const std::vector<ThreadUsage>& before,
                                          const std::vector<ThreadUsage>& after);
