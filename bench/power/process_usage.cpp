/*
 * Reads CPU time and context switches for the whole process from getrusage, and per thread from
 * the files under /proc/self/task, then subtracts two per-thread readings matched by thread id.
 */
#include "process_usage.h"

#include <sys/resource.h>

#include <filesystem>
#include <fstream>
#include <sstream>

ProcessUsage processUsage() {
    rusage u{};
    getrusage(RUSAGE_SELF, &u);
    ProcessUsage p;
    // User and system time are added as seconds plus microseconds: 1 s 500000 µs user and 0 s
    // 250000 µs system gives 1.75 s.
    p.cpuSeconds = double(u.ru_utime.tv_sec + u.ru_stime.tv_sec) +
                   double(u.ru_utime.tv_usec + u.ru_stime.tv_usec) / 1e6;
    p.voluntarySwitches = u.ru_nvcsw;
    p.involuntarySwitches = u.ru_nivcsw;
    return p;
}

namespace {

std::string firstLine(const std::filesystem::path& file) {
    std::ifstream in(file);
    std::string line;
    std::getline(in, line);
    return line;
}

int64_t statusField(const std::filesystem::path& file, const std::string& key) {
    std::ifstream in(file);
    for (std::string line; std::getline(in, line);) {
        // Only a line that starts with the key and a colon matches, and stoll skips the whitespace
        // after the colon. A missing key gives 0.
        if (line.rfind(key + ":", 0) == 0) return std::stoll(line.substr(key.size() + 1));
    }
    return 0;
}

}  // namespace

std::vector<ThreadUsage> threadUsages() {
    std::vector<ThreadUsage> threads;
    std::error_code ignored;
    for (const auto& entry : std::filesystem::directory_iterator("/proc/self/task", ignored)) {
        ThreadUsage t;
        t.tid = std::stoi(entry.path().filename().string());
        t.name = firstLine(entry.path() / "comm");
        // The first field is the time on a CPU in nanoseconds, exact where
        // the clock-tick counts of `stat` are 10 ms coarse.
        std::istringstream(firstLine(entry.path() / "schedstat")) >> t.cpuNs;
        t.voluntarySwitches = statusField(entry.path() / "status", "voluntary_ctxt_switches");
        threads.push_back(t);
    }
    return threads;
}

std::vector<ThreadUsage> threadUsageSince(const std::vector<ThreadUsage>& before,
                                          const std::vector<ThreadUsage>& after) {
    std::vector<ThreadUsage> since;
    // The loop runs over `after` alone, so threads gone by the second reading drop out. Each `t`
    // is a copy, so `after` is left unchanged.
    for (ThreadUsage t : after) {
        for (const ThreadUsage& b : before) {
            if (b.tid != t.tid) continue;
            t.cpuNs -= b.cpuNs;
            t.voluntarySwitches -= b.voluntarySwitches;
        }
        since.push_back(t);
    }
    return since;
}
