#pragma once

// A moment of the computer's local clock.
struct LocalTime {
    int year = 2000, month = 1, day = 1;
    int hour = 0, minute = 0, second = 0;
    int weekday = 6;      // 0 = Sunday
    int millisecond = 0;  // into the second, 0..999
};

LocalTime currentLocalTime();
// The same moment in UTC.
LocalTime currentUtcTime();
