/*
 * Reads the real-time clock once and splits the reading into calendar fields, in either the local
 * zone or UTC. The milliseconds come from the same reading, so they agree with the second.
 */
#include "app/local_time.h"

#include <ctime>

namespace {

LocalTime currentTime(bool utc) {
    timespec now{};
    clock_gettime(CLOCK_REALTIME, &now);
    std::tm local{};
    if (utc) {
        gmtime_r(&now.tv_sec, &local);
    } else {
        localtime_r(&now.tv_sec, &local);
    }
    LocalTime t;
    // std::tm counts years from 1900 and months from 0, so both are shifted here.
    t.year = local.tm_year + 1900;
    t.month = local.tm_mon + 1;
    t.day = local.tm_mday;
    t.hour = local.tm_hour;
    t.minute = local.tm_min;
    t.second = local.tm_sec;
    t.weekday = local.tm_wday;
    // The nanoseconds are truncated to whole milliseconds, 0..999.
    t.millisecond = static_cast<int>(now.tv_nsec / 1000000);
    return t;
}

}  // namespace

LocalTime currentLocalTime() { return currentTime(false); }

LocalTime currentUtcTime() { return currentTime(true); }
