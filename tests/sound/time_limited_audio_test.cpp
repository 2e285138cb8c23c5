/*
 * Checks that TimeLimitedAudio passes calls and ring lookups through to the card it wraps. It also
 * checks what happens when a card call outlasts the time limit: the call fails with a fixed reason
 * and the wrapper reports itself hung. FreezingBackend hangs on demand: once freeze is set,
 * createBuffer blocks on a shared future until the test fulfils thaw. While hung, later calls are
 * expected to fail at once without reaching the card. Releases are expected to be carried out once
 * the frozen call returns.
 */
#include "sound/time_limited_audio.h"
#include "sound/test_audio_backend.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <future>
#include <thread>

namespace {

using namespace std::chrono_literals;

// A card whose server freezes at the next device call until the test lets it go.
class FreezingBackend : public TestAudioBackend {
public:
    // Atomic because the test thread writes it while the thread carrying the card call reads it;
    // the wrapper returns while that call still blocks, so they are different threads.
    std::atomic<bool> freeze{false};
    std::promise<void> thaw;
    // A shared future lets any number of blocked calls wait on the one promise, which a test can
    // fulfil only once.
    std::shared_future<void> thawed = thaw.get_future().share();

    DeviceResult createBuffer(SoundPair pair, int32_t rate) override {
        if (freeze) thawed.wait();
        return TestAudioBackend::createBuffer(pair, rate);
    }
};

// Polls every 5 ms for up to 4000 tries, about twenty seconds, then checks once more so the answer
// reflects the state after the last sleep.
template <class Done>
bool eventually(Done done) {
    for (int i = 0; i < 4000 && !done(); ++i) std::this_thread::sleep_for(5ms);
    return done();
}

TEST(TimeLimitedAudio, PassesCallsAndRingsThrough) {
    auto card = std::make_shared<FreezingBackend>();
    // A five-second limit, so no call in this test is cut short.
    TimeLimitedAudio audio(card, 5s);
    EXPECT_TRUE(audio.createDevice(SoundPair::Transmit).ok);
    EXPECT_TRUE(audio.deviceExists(SoundPair::Transmit));
    EXPECT_TRUE(audio.createBuffer(SoundPair::Transmit, 8000).ok);
    EXPECT_EQ(&audio.transmitRing(), &card->transmitRing());
    EXPECT_EQ(&audio.outputRing(SoundPair::Playback), &card->playbackRing());
    EXPECT_EQ(&audio.captureRing(), &card->captureRing());
    card->steadyClockMs = 1234;
    EXPECT_EQ(audio.steadyMs(), 1234);
    // The card's own failure reason for a capture buffer is expected to come through unchanged,
    // unlike the fixed timeout reason.
    card->bufferFailure[static_cast<size_t>(SoundPair::Capture)] = "busy";
    ASSERT_TRUE(audio.createDevice(SoundPair::Capture).ok);
    EXPECT_EQ(audio.createBuffer(SoundPair::Capture, 8000).reason, "busy");
    EXPECT_TRUE(audio.probeCaptureRate(8000));
    audio.releaseDevice(SoundPair::Transmit);
    EXPECT_FALSE(card->deviceExists(SoundPair::Transmit));
}

TEST(TimeLimitedAudio, AFrozenServerFailsCallsAtOnceAndReleasesFollowWhenItAnswers) {
    auto card = std::make_shared<FreezingBackend>();
    // A 100 ms limit, so the frozen createBuffer gives up quickly.
    TimeLimitedAudio audio(card, 100ms);
    ASSERT_TRUE(audio.createDevice(SoundPair::Playback).ok);
    card->freeze = true;
    const DeviceResult r = audio.createBuffer(SoundPair::Playback, 8000);
    EXPECT_FALSE(r.ok);
    EXPECT_EQ(r.reason, "the sound server does not answer");
    EXPECT_TRUE(audio.hung());

    // The capture device count before the hang, to show that the calls below never reach the card.
    const int devicesBefore = card->devicesCreated[TestAudioBackend::index(SoundPair::Capture)];
    EXPECT_EQ(audio.probeDevice(SoundPair::Capture).reason, "the sound server does not answer");
    EXPECT_EQ(audio.createDevice(SoundPair::Capture).reason, "the sound server does not answer");
    EXPECT_FALSE(audio.probeCaptureRate(8000));
    EXPECT_EQ(card->devicesCreated[TestAudioBackend::index(SoundPair::Capture)], devicesBefore);
    // Releases asked for during the hang are kept rather than dropped; the device still exists
    // until the server answers.
    audio.releaseBuffer(SoundPair::Playback);
    audio.releaseDevice(SoundPair::Playback);
    EXPECT_TRUE(card->deviceExists(SoundPair::Playback)) << "not yet: the server is frozen";

    card->freeze = false;
    card->thaw.set_value();
    // The late buffer is made, then released as the window asked.
    EXPECT_TRUE(eventually([&] { return !card->deviceExists(SoundPair::Playback); }));
    EXPECT_FALSE(card->bufferExists(SoundPair::Playback));
    // The wrapper is expected to stop reporting hung only after the delayed calls have finished.
    EXPECT_TRUE(eventually([&] { return !audio.hung(); }));
    EXPECT_TRUE(audio.createDevice(SoundPair::Capture).ok);
}

TEST(TimeLimitedAudio, EndingWhileTheServerIsFrozenDoesNotWaitForIt) {
    auto card = std::make_shared<FreezingBackend>();
    // Watches the card's lifetime without keeping it alive.
    std::weak_ptr<FreezingBackend> watch = card;
    {
        TimeLimitedAudio audio(card, 100ms);
        ASSERT_TRUE(audio.createDevice(SoundPair::Transmit).ok);
        card->freeze = true;
        EXPECT_FALSE(audio.createBuffer(SoundPair::Transmit, 8000).ok);
    }
    EXPECT_FALSE(watch.expired()) << "the hung call still uses the card";
    card->thaw.set_value();
    // After this reset the hung call holds the only reference, so the card is freed only once that
    // call returns.
    card.reset();
    EXPECT_TRUE(eventually([&] { return watch.expired(); }));
}

}  // namespace
