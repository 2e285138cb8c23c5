#include "sound/sound_rings.h"
#include "sound/rate_guard.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

namespace {

// A playing ring that holds `value` everywhere.
void playConstant(OutputRing& ring, uint8_t value, OutputRing::Channel channel) {
    ring.setAttached(true);
    std::memset(ring.lock(0), value, OutputRing::size);
    ring.setChannel(channel);
    ring.setPosition(0);
    ring.play();
}

TEST(OutputRings, EachRingGoesToItsChannelAndAStoppedRingIsSilent) {
    struct Case {
        const char* name;
        uint8_t playback;
        OutputRing::Channel playbackSide;
        bool transmitPlays;
        uint8_t transmit;
        OutputRing::Channel transmitSide;
        int16_t left, right;
    };
    const std::vector<Case> cases = {
        {"playback left, transmit stopped", 228, OutputRing::Left, false, 0, OutputRing::Right, 100 * 256, 0},
        {"reversed: playback right", 228, OutputRing::Right, false, 0, OutputRing::Left, 0, 100 * 256},
        {"both playing", 28, OutputRing::Left, true, 178, OutputRing::Right, -100 * 256, 50 * 256},
        {"one channel adds up and clips", 255, OutputRing::Left, true, 255, OutputRing::Left, 32767, 0},
    };
    for (const Case& c : cases) {
        OutputRing playback;
        OutputRing transmit;
        playConstant(playback, c.playback, c.playbackSide);
        playConstant(transmit, c.transmit, c.transmitSide);
        if (!c.transmitPlays) transmit.stop();
        int16_t frames[2 * 8];
        uint8_t scratch[2 * 8];
        mixOutput(playback, transmit, frames, 8, scratch);
        EXPECT_EQ(frames[14], c.left) << c.name;
        EXPECT_EQ(frames[15], c.right) << c.name;
    }
}

TEST(OutputRings, CursorWrapsAndOnlyMovesWhilePlaying) {
    OutputRing ring;
    ring.setAttached(true);
    uint8_t* data = ring.lock(0);
    for (int32_t i = 0; i < OutputRing::size; ++i) data[i] = static_cast<uint8_t>(i % 200);
    ring.setPosition(OutputRing::size - 2);
    std::vector<uint8_t> out(4);
    ring.pull(out.data(), 4);  // stopped: silence, cursor stays
    EXPECT_EQ(out, std::vector<uint8_t>(4, 128));
    EXPECT_EQ(ring.position(), OutputRing::size - 2);
    ring.play();
    ring.pull(out.data(), 4);
    EXPECT_EQ(out, (std::vector<uint8_t>{(OutputRing::size - 2) % 200, (OutputRing::size - 1) % 200, 0, 1}));
    EXPECT_EQ(ring.position(), 2);
    ring.setAttached(false);
    EXPECT_FALSE(ring.playing());
    EXPECT_EQ(ring.lock(0), nullptr);
}

TEST(RingFailure, KeepsTheFirstReasonStopsTheRingAndClearsWhenMadeAgain) {
    CaptureRing capture;
    capture.setAttached(true);
    ASSERT_TRUE(capture.start());
    const std::vector<uint8_t> in(100, 7);
    capture.deliver(in.data(), 100);
    EXPECT_FALSE(capture.failed());
    EXPECT_EQ(capture.failureReason(), "");
    capture.fail("Connection terminated");
    capture.fail("a later, secondary error");
    capture.deliver(in.data(), 100);
    EXPECT_TRUE(capture.failed());
    EXPECT_EQ(capture.failureReason(), "Connection terminated");
    EXPECT_EQ(capture.readPosition(), 100);
    EXPECT_EQ(capture.samplesCaptured(), 100);
    capture.setAttached(true);
    EXPECT_FALSE(capture.failed());

    OutputRing output;
    playConstant(output, 200, OutputRing::Left);
    output.fail(std::string(1000, 'x').c_str());  // a long reason is cut, not overrun
    EXPECT_EQ(output.failureReason(), std::string(255, 'x'));
    std::vector<uint8_t> out(10);
    output.pull(out.data(), 10);
    EXPECT_EQ(out, std::vector<uint8_t>(10, 128));
    EXPECT_EQ(output.position(), 0);
    output.setAttached(true);
    output.pull(out.data(), 10);
    EXPECT_EQ(out, std::vector<uint8_t>(10, 200));
}

TEST(RateGuard, AllowsAHealthyStreamAndCatchesOneRunningAhead) {
    using namespace std::chrono_literals;
    struct Case {
        const char* name;
        std::chrono::milliseconds elapsed;
        unsigned frames;
        bool exceeded;
    };
    const std::vector<Case> cases = {
        {"a full second of buffers at once", 0ms, 8000, false},
        {"real time after ten minutes", 600000ms, 8000 * 600, false},
        {"twice real time plus a second", 10000ms, 8000 * 21, false},
        {"beyond that", 10000ms, 8000 * 21 + 1, true},
        {"a stale buffer returned at once, over and over", 100ms, 160 * 100000, true},
    };
    for (const Case& c : cases) {
        RateGuard guard;
        const auto t0 = RateGuard::Clock::now();
        guard.start(8000, t0);
        EXPECT_EQ(guard.exceeded(c.frames, t0 + c.elapsed), c.exceeded) << c.name;
    }
}

}  // namespace
