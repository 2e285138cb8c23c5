// The PulseAudio stream against a real server: what the backend relies on —
// nothing before the start, a prompt first fill, a stop that holds, a cut
// that is at once, and a server that does not answer reported, not waited
// for without end.
#include "private_sound_server.h"
#include "sound_tool.h"
#include "sound/pulse_stream.h"
#include "support/temp_dir.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <thread>


namespace {

using namespace std::chrono_literals;

struct Calls {
    std::atomic<int> count{0};
    std::atomic<int> stopAt{0};  // the call that asks to stop; 0: never
    std::atomic<bool> failed{false};
};

int callback(void* output, void*, unsigned frames, double, unsigned, void* user) {
    auto* calls = static_cast<Calls*>(user);
    if (output) std::memset(output, 0, frames * 2 * sizeof(int16_t));
    const int n = ++calls->count;
    return n == calls->stopAt ? 1 : 0;
}

PulseStream::Format format(bool capture) { return {capture, 8000, capture ? 1u : 2u, 400, 4}; }

std::string openOn(PulseStream& stream, bool capture, Calls& calls) {
    return stream.open(format(capture), &callback, &calls, [&calls](const char*) { calls.failed = true; });
}

bool waitFor(const std::function<bool()>& done) {
    const auto end = std::chrono::steady_clock::now() + 10s;
    while (!done()) {
        if (std::chrono::steady_clock::now() > end) return false;
        std::this_thread::sleep_for(5ms);
    }
    return true;
}

class PulseStreamTest : public ::testing::Test {
protected:
    void SetUp() override {
        if (!std::getenv("PULSE_SERVER")) GTEST_SKIP() << "needs the private sound server of scripts/test.sh";
    }
};

TEST_F(PulseStreamTest, CaptureTakesNothingBeforeItsStartAndStaysStoppedWhenTheCallbackSaysSo) {
    PulseStream stream;
    Calls calls;
    calls.stopAt = 2;
    ASSERT_EQ(openOn(stream, true, calls), "");
    std::this_thread::sleep_for(200ms);
    EXPECT_EQ(calls.count, 0) << "samples from before the start would be stale";

    ASSERT_EQ(stream.start(), "");
    ASSERT_TRUE(waitFor([&] { return calls.count >= 2; }));
    EXPECT_TRUE(waitFor([&] { return !stream.isRunning(); }));
    std::this_thread::sleep_for(200ms);
    EXPECT_EQ(calls.count, 2);
    EXPECT_FALSE(calls.failed);
}

TEST_F(PulseStreamTest, OutputIsFilledByItsStartAndCutByItsClose) {
    PulseStream stream;
    Calls calls;
    ASSERT_EQ(openOn(stream, false, calls), "");
    std::this_thread::sleep_for(100ms);
    EXPECT_EQ(calls.count, 0);

    ASSERT_EQ(stream.start(), "");
    EXPECT_GT(calls.count, 0) << "the server would start on silence queued ahead of the first samples";
    stream.close();
    const int atClose = calls.count;
    std::this_thread::sleep_for(300ms);
    EXPECT_EQ(calls.count, atClose);
    EXPECT_FALSE(stream.isOpen());
    EXPECT_FALSE(stream.isRunning());

    // The connection stays for the next stream.
    ASSERT_EQ(openOn(stream, false, calls), "");
    ASSERT_EQ(stream.start(), "");
    EXPECT_GT(calls.count, atClose);
    EXPECT_FALSE(calls.failed);
}

TEST_F(PulseStreamTest, ServersThatAreGoneOrFrozenAreReported) {
    TempDir dir;
    {
        const SoundServerVariable nowhere("unix:" + (dir / "no-server").string());
        PulseStream stream;
        Calls calls;
        EXPECT_NE(openOn(stream, true, calls), "");
        EXPECT_FALSE(stream.isOpen());
    }
    PrivateSoundServer server(dir / "server");
    ASSERT_TRUE(server.start()) << "pulseaudio did not start";
    const SoundServerVariable variable(server.address());
    server.freeze();
    PulseStream stream;
    Calls calls;
    EXPECT_EQ(openOn(stream, false, calls), "the sound server does not answer");
    EXPECT_FALSE(stream.isOpen());
    server.thaw();
    EXPECT_EQ(openOn(stream, false, calls), "") << "a connection that broke is made anew";
}

// A null sink that may take back what it rendered (PulseAudio's default)
// renders as far ahead as its streams' latencies allow: two seconds for a
// player that asks for none. A stream that only then joins waits behind
// all of it, so a stopped output stays, corked, and its next start is taken
// at once. (Closed and opened again, its first samples were taken 0.7 to
// 1.9 s after the start.)
TEST_F(PulseStreamTest, AStoppedOutputStaysAndIsTakenAtOnceWhenStartedAgain) {
    TempDir dir;
    PrivateSoundServer server(dir / "server");
    ASSERT_TRUE(server.start()) << "pulseaudio did not start";
    const SoundServerVariable variable(server.address());
    SoundTool player(quietPlayer("radio", 44100));
    ASSERT_TRUE(player.running());
    std::this_thread::sleep_for(1s);

    PulseStream stream;
    Calls calls;
    ASSERT_EQ(openOn(stream, false, calls), "");
    ASSERT_EQ(stream.start(), "");
    ASSERT_TRUE(waitFor([&] { return calls.count > 3; }));
    for (int again = 0; again < 3; ++again) {
        SCOPED_TRACE(again);
        stream.stop();
        const int atStop = calls.count;
        std::this_thread::sleep_for(1s);
        EXPECT_EQ(calls.count, atStop) << "a stopped stream takes nothing";
        EXPECT_TRUE(stream.isOpen());

        ASSERT_EQ(stream.start(), "");
        const int filled = calls.count;
        EXPECT_GT(filled, atStop) << "the start fills the stream";
        const auto started = std::chrono::steady_clock::now();
        ASSERT_TRUE(waitFor([&] { return calls.count > filled; }));
        EXPECT_LT(std::chrono::steady_clock::now() - started, 500ms) << "the sink took the first samples late";
    }
    EXPECT_FALSE(calls.failed);
}

}  // namespace
