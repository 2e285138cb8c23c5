#pragma once

#include "sound/sound_rings.h"

#include <cstdint>

// The two-half refill of an output ring: the half after the play cursor is
// refilled once the cursor has moved into the other one, so the worker
// stays 20000 to 40000 samples ahead. Returns the offset of the half due now
// and flips `firstHalfNext`, or -1 when neither is due.
inline int32_t dueHalfOffset(int32_t cursor, bool& firstHalfNext) {
    if (firstHalfNext && cursor > OutputRing::half) {
        firstHalfNext = false;
        return 0;
    }
    if (!firstHalfNext && cursor < OutputRing::half) {
        firstHalfNext = true;
        return OutputRing::half;
    }
    return -1;
}
