/*
 * Tests the rings between the workers and the audio stream: output rings the stream pulls from and
 * mixes to stereo, a capture ring it delivers into, their wake counters and failure state, and a
 * guard that catches a stream delivering faster than real time. A ring must be attached before
 * use. Detaching an output ring stops it and makes lock return null, and attaching again clears a
 * failure.
 */
#include "sound/sound_rings.h"
#include "sound/rate_guard.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

namespace {

// A playing ring that holds `value` everywhere.
void playConstant(OutputRing& ring, uint8_t value, OutputRing::Channel channel) {
    // lock(0) hands out the ring from offset 0, and unlock commits the bytes written.
    ring.setAttached(true);
    std::memset(ring.lock(0), value, OutputRing::size);
    ring.unlock(OutputRing::size);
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
    // Each channel gets the byte less 128, times 256: 228 gives 100·256 and 28 gives -100·256. A
    // stopped ring adds nothing, and two rings on one channel add, so 127·256 twice clips to
    // 32767.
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
        // Frame 7, the last of the eight, is read as its left and right pair.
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
    // Playing, the pull reads the last two bytes, then wraps to offsets 0 and 1, leaving the
    // cursor at 2.
    EXPECT_EQ(out, (std::vector<uint8_t>{(OutputRing::size - 2) % 200, (OutputRing::size - 1) % 200, 0, 1}));
    EXPECT_EQ(ring.position(), 2);
    ring.setAttached(false);
    EXPECT_FALSE(ring.playing());
    EXPECT_EQ(ring.lock(0), nullptr);
}

// The worker sleeps until its ring wakes it, so the wake-ups must come just
// when its work falls due (a block past its end, the cursor past the middle
// or wrapped) and not at every callback.
TEST(RingWakeUps, ComeWhenABlockIsDueOrTheCursorChangesHalf) {
    CaptureRing capture;
    capture.setAttached(true);
    ASSERT_TRUE(capture.start());
    std::vector<uint8_t> chunk(441, 128);
    std::vector<int32_t> capturedAtWake;
    for (int i = 0; i < 60; ++i) {
        const uint32_t before = capture.wake().value();
        capture.deliver(chunk.data(), static_cast<int32_t>(chunk.size()));
        if (capture.wake().value() != before) capturedAtWake.push_back(capture.readPosition());
    }
    // 26460 samples: past 4000, 8000, ... 24000, each in the chunk that crosses it.
    ASSERT_EQ(capturedAtWake.size(), 6u);
    for (size_t k = 0; k < capturedAtWake.size(); ++k) {
        // The check implies the read position wraps every three blocks of 4000: the third wake,
        // crossing 12000, sees a read position of at most 441. For k 0 the chunk ending at 4410
        // gives 410.
        const int32_t past = capturedAtWake[k] - static_cast<int32_t>((k + 1) % 3) * CaptureRing::blockSize;
        EXPECT_GT(past, 0) << k;
        EXPECT_LE(past, 441) << k;
    }

    OutputRing output;
    output.setAttached(true);
    output.lock(0);
    output.unlock(OutputRing::size);
    output.setPosition(0);
    output.play();
    std::vector<uint8_t> out(4000);
    std::vector<int32_t> cursorAtWake;
    for (int i = 0; i < 25; ++i) {  // 100000 samples: two and a half turns
        const uint32_t before = output.wake().value();
        output.pull(out.data(), static_cast<int32_t>(out.size()));
        if (output.wake().value() != before) cursorAtWake.push_back(output.position());
    }
    // The ring holds 40000 samples with its middle at 20000; pulls of 4000 first pass the middle
    // at 24000, since 20000 is not past it, and wrap to 0 at each turn.
    EXPECT_EQ(cursorAtWake, (std::vector<int32_t>{24000, 0, 24000, 0}));

    // A failure wakes the worker at once.
    const uint32_t before = output.wake().value();
    output.fail("gone");
    EXPECT_NE(output.wake().value(), before);
}

// A half the worker did not refill in time goes out again: counted, so that
// a benchmark or a test can prove no stale block reached the air.
TEST(OutputRings, CountHalvesPlayedAgainWithoutARefill) {
    // Simulates a worker over five turns of 40000: when the cursor crosses into a half, the half
    // it left is locked and committed again; without that refill, later turns replay stale halves
    // and the counter records them.
    for (const bool refill : {true, false}) {
        OutputRing ring;
        ring.setAttached(true);
        ring.lock(0);
        ring.unlock(OutputRing::size);
        ring.setPosition(0);
        ring.play();
        bool firstHalfNext = true;
        std::vector<uint8_t> out(1000);
        for (int i = 0; i < 200; ++i) {  // five turns
            ring.pull(out.data(), static_cast<int32_t>(out.size()));
            const int32_t cursor = ring.position();
            const bool due = firstHalfNext ? cursor > OutputRing::half : cursor < OutputRing::half;
            if (!due) continue;
            firstHalfNext = !firstHalfNext;
            if (!refill) continue;
            ring.lock(firstHalfNext ? OutputRing::half : 0);
            ring.unlock(OutputRing::half);
        }
        EXPECT_EQ(ring.replays(), refill ? 0 : 9) << refill;
    }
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
    // A second failure keeps the first reason, and deliveries after a failure are dropped, so both
    // positions stay at 100.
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
    // A failed ring plays silence and holds its cursor; after attaching again, the same bytes
    // play.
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
    // The cases fit a limit of the rate times twice the elapsed seconds plus one: at 10 s that is
    // 8000·21 frames, so one frame more exceeds it, while 16 million frames in 0.1 s far pass
    // 9600.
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
