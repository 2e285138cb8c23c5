#include "sound/device_periods.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace {

// The capture worker takes each block while the cursor is in a window one
// block long; a period near a block could carry the cursor over a window.
// The output queues its periods ahead of the play cursor, which must stay
// well inside the half the worker refills behind it.
TEST(DevicePeriodsTest, LongerPeriodsKeepTheRingsSafeAtEveryRate) {
    for (const unsigned rate : {8000u, 11025u, 22050u, 44100u}) {
        for (const unsigned ratio : {1u, 2u, 4u, 6u}) {
            const unsigned deviceRate = rate * ratio;
            const unsigned before = std::min(deviceRate / 50, maxDeviceChunk);  // 20 ms

            const unsigned capture = capturePeriodFrames(rate, ratio);
            EXPECT_LE(capture, ratio * CaptureRing::blockSize / 4) << rate << " x" << ratio;
            EXPECT_LE(capture, deviceRate / 20) << rate << " x" << ratio;
            EXPECT_GE(capture, before) << rate << " x" << ratio;

            const unsigned output = outputPeriodFrames(deviceRate);
            EXPECT_LE(output * outputPeriods / ratio, static_cast<unsigned>(OutputRing::half) / 2)
                << rate << " x" << ratio;
            EXPECT_LE(output, deviceRate / 20) << rate << " x" << ratio;
            EXPECT_GE(output, before) << rate << " x" << ratio;
        }
    }
}

}  // namespace
