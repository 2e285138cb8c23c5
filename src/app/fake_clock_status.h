#pragma once

#include "app/clock_status.h"

// For tests: answers what it is set to.
class FakeClockStatus : public ClockStatus {
public:
    std::optional<ClockHealth> health = ClockHealth{};
    int reads = 0;
    std::optional<ClockHealth> read() override {
        ++reads;
        return health;
    }
};
