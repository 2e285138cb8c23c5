/*
 * Tests the playback sample generator and the playback worker against a scripted audio backend.
 * fillPlayback with a null output only positions the source at the given sample. With an output it
 * writes count unsigned samples, each signed buffer value plus 128, repeated and tone-mixed as the
 * settings ask. The worker tests set a command in PlayState, then advance the backend and poll the
 * worker, which refills the playback ring and reports through the recorded events.
 */
#include "sound/playback_generator.h"
#include "sound/playback_worker.h"
#include "sound/test_audio_backend.h"
#include "sound_test_support.h"

#include <gtest/gtest.h>

namespace {

class PlaybackTest : public ::testing::Test {
protected:
    // Five samples with every effect off, so the plain output is each value plus 128: 10 gives 138
    // and -128 gives 0.
    void SetUp() override {
        Settings& s = app.settings;
        s.SampleRate = 8000;
        s.PlaySpeed = 1;
        s.PlayPlus = 0;
        s.PlayTone = 0;
        s.TonePlus = 0;
        s.ReverseAudio = 0;
        fillBuffer(app.store.buffers[3], 5, {10, -20, 30, 127, -128});
        app.store.activeIndex = 3;
    }

    std::vector<int> generate(int32_t count) {
        std::vector<uint8_t> out(static_cast<size_t>(count));
        fillPlayback(app, out.data(), count);
        return {out.begin(), out.end()};
    }

    AppState app;
};

TEST_F(PlaybackTest, GeneratorRepeatsAndMixesAsSet) {
    struct Case {
        const char* name;
        int32_t playPlus, playSpeed, playTone, tonePlus;
        std::vector<int> out;
    };
    // With PlayPlus 0 the speed of 3 is ignored, while with PlayPlus 1 each sample repeats
    // PlaySpeed times; a tone mixes only when both PlayTone and TonePlus are nonzero.
    const std::vector<Case> cases = {
        {"normal speed", 0, 3, 0, 0, {138, 108, 158, 255, 0, 138, 108}},
        {"slowdown 3", 1, 3, 0, 0, {138, 138, 138, 108, 108, 108, 158}},
        {"slowdown 1 is normal speed", 1, 1, 0, 0, {138, 108, 158, 255, 0, 138, 108}},
        {"tone 0 does not mix", 0, 1, 0, 1, {138, 108, 158, 255, 0, 138, 108}},
        {"tone off does not mix", 0, 1, 1000, 0, {138, 108, 158, 255, 0, 138, 108}},
    };
    for (const Case& c : cases) {
        app.settings.PlayPlus = c.playPlus;
        app.settings.PlaySpeed = c.playSpeed;
        app.settings.PlayTone = c.playTone;
        app.settings.TonePlus = c.tonePlus;
        fillPlayback(app, nullptr, 0);
        EXPECT_EQ(generate(7), c.out) << c.name;
    }
}

TEST_F(PlaybackTest, ToneMixingTruncatesTowardZeroAndItsPhaseRunsOn) {
    fillBuffer(app.store.buffers[3], 4, {100});
    app.settings.PlayTone = 1000;  // w just below pi/4 at 8000 Hz
    app.settings.TonePlus = 1;
    // These match 128 plus 100 times sin(n·w) truncated toward zero: n 1 gives 70.7, so 198, and n
    // 5 gives -70.7, so 58 rather than 57; w just under pi/4 keeps the peak at 99, so 227.
    const std::vector<int> eighth = {128, 198, 227, 198, 128, 58, 29, 58};
    EXPECT_EQ(generate(8), eighth);
    // A new start positions the source but keeps the tone's phase.
    fillPlayback(app, nullptr, 2);
    // Eight steps of a phase near pi/4 make one whole turn, so the next samples repeat the eighth
    // from its start.
    EXPECT_EQ(app.sound.tonePhase, 8u);
    EXPECT_EQ(generate(4), std::vector<int>(eighth.begin(), eighth.begin() + 4));
    // With four samples in the buffer, starting at 2 reads samples 2, 3, 0 and 1, so the read
    // position wraps back to 2.
    EXPECT_EQ(app.sound.playReadPos, 2);
}

TEST_F(PlaybackTest, PositioningStartsAtTheGivenSample) {
    app.settings.PlayPlus = 1;
    app.settings.PlaySpeed = 2;
    generate(3);
    fillPlayback(app, nullptr, 3);
    EXPECT_EQ(app.sound.repeatCount, 0);
    // Three samples at speed 2 left sample 1 half repeated; the fresh start at sample 3 clears
    // that, so 127 and -128 each come out twice.
    EXPECT_EQ(generate(4), (std::vector<int>{255, 255, 0, 0}));
}

TEST(PlayShownPosition, StaysInsideTheBuffer) {
    struct Case {
        int32_t readPos, cursor, playPlus, playSpeed, length, shown;
    };
    // The expected positions fit readPos minus a distance behind, wrapped into the buffer: 40000
    // less the cursor's offset within a half of 20000, divided by PlaySpeed when PlayPlus is set,
    // with a speed of 0 leaving it undivided; in the first case 100 - 40000 wraps in 3000 to 2100.
    for (const Case c : {Case{100, 0, 0, 1, 3000, 2100},          // 40000 behind, many laps of a short buffer
                         Case{100, 25000, 1, 4, 3000, 350},       // r 5000: 35000 / 4 behind
                         Case{5000, 19999, 1, 200, 60000, 4900},  // 20001 / 200 behind
                         Case{0, 39999, 0, 1, 7, 5}, Case{10, 20000, 1, 0, 50, 10}}) {
        const int32_t shown = playShownPosition(c.readPos, c.cursor, c.playPlus, c.playSpeed, c.length);
        EXPECT_EQ(shown, c.shown) << c.readPos << " " << c.cursor;
        EXPECT_GE(shown, 0);
        EXPECT_LT(shown, c.length);
    }
}

class PlaybackWorkerTest : public PlaybackTest {
protected:
    void SetUp() override {
        PlaybackTest::SetUp();
        ASSERT_TRUE(audio.createDevice(SoundPair::Playback).ok);
        ASSERT_TRUE(audio.createBuffer(SoundPair::Playback, 8000).ok);
    }

    // Positions the source, then sets the command; the first poll starts the ring and must keep
    // the worker running.
    void startPlaying(int32_t from, int32_t state = 1) {
        fillPlayback(app, nullptr, from);
        app.PlayState = state;
        ASSERT_TRUE(worker.poll());
    }

    // Plays samples in steps of at most step and polls after each, as the ring's wake-ups would;
    // the last step is cut so exactly samples are played.
    void run(int32_t samples, int32_t step = 1000) {
        for (int32_t done = 0; done < samples; done += step) {
            audio.advance(std::min(step, samples - done));
            worker.poll();
        }
    }

    TestAudioBackend audio;
    RecordedSoundEvents events;
    PlaybackWorker worker{app, audio, events};
};

TEST_F(PlaybackWorkerTest, RefilledRingPlaysTheBufferWithoutAGap) {
    fillBuffer(app.store.buffers[3], 7777, {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13});
    // The 251-sample period does not divide 7777, so a skipped, repeated or stale block shows as a
    // mismatch in the check below.
    for (int32_t i = 0; i < 7777; ++i) app.store.buffers[3].data[i] = static_cast<int8_t>(i % 251 - 125);
    startPlaying(100);
    EXPECT_TRUE(audio.playbackRing().playing());
    // No silence queued at the server ahead of the first samples either.
    const size_t pair = TestAudioBackend::index(SoundPair::Playback);
    EXPECT_EQ(audio.streamStarts[pair], 1);
    EXPECT_EQ(audio.streamStartsOnAPlayingRing[pair], 1);
    run(200000, 3000);
    const std::vector<uint8_t>& heard = audio.played[0];
    ASSERT_EQ(heard.size(), 200000u);
    for (size_t i = 0; i < heard.size(); ++i) {
        // Heard sample i is buffer sample (100 + i) mod 7777 plus 128; 200000 samples cover the
        // buffer about 25 times, so every wrap is checked.
        ASSERT_EQ(heard[i], static_cast<uint8_t>((100 + i) % 7777 % 251 - 125 + 128)) << i;
    }
    const int32_t shown = app.PlayShownPos;
    EXPECT_GE(shown, 0);
    EXPECT_LT(shown, 7777);
}

TEST_F(PlaybackWorkerTest, ShownPositionStaysInsideAShortBuffer) {
    fillBuffer(app.store.buffers[3], 3000, {5, -5});
    app.settings.PlayPlus = 1;
    app.settings.PlaySpeed = 3;
    startPlaying(2500, 2);
    for (int n = 0; n < 60; ++n) {
        run(1700, 1700);
        ASSERT_GE(app.PlayShownPos, 0);
        ASSERT_LT(app.PlayShownPos, 3000);
    }
}

TEST_F(PlaybackWorkerTest, PlaysOnTheLeftUnlessReversed) {
    startPlaying(0);
    EXPECT_EQ(audio.playbackRing().channel(), OutputRing::Left);
    app.PlayState = -1;
    worker.poll();
    app.settings.ReverseAudio = 1;
    startPlaying(0);
    EXPECT_EQ(audio.playbackRing().channel(), OutputRing::Right);
}

TEST_F(PlaybackWorkerTest, StopIsAnsweredAndSilencesTheOutput) {
    startPlaying(0);
    run(5000);
    app.PlayState = -1;
    worker.poll();
    EXPECT_EQ(app.PlayState, 0);
    EXPECT_FALSE(audio.playbackRing().playing());
    audio.played[0].clear();
    run(3000);
    EXPECT_EQ(audio.played[0], std::vector<uint8_t>(3000, 128));
    EXPECT_TRUE(events.errors.empty());
}

TEST_F(PlaybackWorkerTest, OutputErrorIsReportedAndEndsThePlay) {
    audio.releaseBuffer(SoundPair::Playback);
    // With no buffer to lock, the first poll reports the failure, ends the play and sets PlayState
    // to 0, yet still returns true so the worker goes on.
    startPlaying(0);
    EXPECT_EQ(events.errors, std::vector<std::string>{"playbuffer->Lock failed"});
    EXPECT_EQ(events.playbackEnds, 1);
    EXPECT_EQ(app.PlayState, 0);
    EXPECT_TRUE(worker.poll());
}

TEST_F(PlaybackWorkerTest, OutputThatVanishesWhilePlayingIsReported) {
    startPlaying(0);
    run(5000);
    audio.releaseBuffer(SoundPair::Playback);
    worker.poll();
    EXPECT_EQ(events.errors, std::vector<std::string>{"playbuffer->Lock failed"});
    EXPECT_EQ(app.PlayState, 0);
}

TEST_F(PlaybackWorkerTest, StreamFailureEndsThePlayWithTheReason) {
    startPlaying(0);
    run(25000);
    // The stream's reason is reported apart from the user message, once and with a single play
    // end, and the ring then gives only the centre value 128.
    audio.failStream(SoundPair::Playback, "Connection terminated");
    audio.played[0].clear();
    run(3000);
    EXPECT_EQ(events.errors, std::vector<std::string>{"Playback stopped: the sound device failed."});
    EXPECT_EQ(events.reasons, std::vector<std::string>{"Connection terminated"});
    EXPECT_EQ(events.playbackEnds, 1);
    EXPECT_EQ(app.PlayState, 0);
    EXPECT_FALSE(audio.playbackRing().playing());
    EXPECT_EQ(audio.played[0], std::vector<uint8_t>(3000, 128));
    EXPECT_TRUE(audio.transmitRing().failed());  // one stream carries both output rings

    // Made again, the output plays.
    ASSERT_TRUE(audio.createBuffer(SoundPair::Playback, 8000).ok);
    EXPECT_FALSE(audio.transmitRing().failed());
    startPlaying(0);
    EXPECT_TRUE(audio.playbackRing().playing());
    EXPECT_EQ(events.errors.size(), 1u);
}

TEST_F(PlaybackWorkerTest, QuitIsAnsweredWhilePlaying) {
    startPlaying(0);
    app.PlayState = -100;
    // A quit command of -100 makes poll return false, after the worker has answered with 0 and
    // stopped the ring.
    EXPECT_FALSE(worker.poll());
    EXPECT_EQ(app.PlayState, 0);
    EXPECT_FALSE(audio.playbackRing().playing());
}

}  // namespace
