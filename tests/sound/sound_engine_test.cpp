#include "sound/sound_devices.h"
#include "sound/sound_engine.h"
#include "sound/test_audio_backend.h"
#include "sound_test_support.h"

#include <algorithm>
#include <gtest/gtest.h>
#include <sched.h>

namespace {

// A worker that goes wrong must not take the machine's highest real-time
// priority; where real time is refused the workers run as ordinary threads.
TEST(SoundEngine, WorkersRunAtAModestPriority) {
    AppState app;
    TestAudioBackend audio;
    RecordedSoundEvents events;
    SoundEngine engine(app, audio, events);
    engine.startWorkers();
    std::vector<int> priorities;
    // The threads set their own priority as they begin.
    for (int i = 0; i < 200; ++i) {
        priorities = engine.workerPriorities();
        if (priorities.size() == 3 && std::count(priorities.begin(), priorities.end(), 0) == 0) break;
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    ASSERT_EQ(priorities.size(), 3u);
    for (int p : priorities) {
        EXPECT_TRUE(p == 0 || p == workerPriority) << p;
        EXPECT_LT(p, sched_get_priority_max(SCHED_FIFO));
    }
    engine.quitWorkers();
    EXPECT_EQ(app.RecordState, 0);
    EXPECT_EQ(app.PlayState, 0);
}

// Idle workers sleep until a command or their ring wakes them, instead of
// polling every few milliseconds; a command still reaches them at once.
TEST(SoundEngine, IdleWorkersSleepAndACommandWakesThem) {
    AppState app;
    TestAudioBackend audio;
    RecordedSoundEvents events;
    SoundEngine engine(app, audio, events);
    engine.startWorkers();
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
    const std::vector<int64_t> settled = engine.workerRounds();
    std::this_thread::sleep_for(std::chrono::milliseconds(1500));
    const std::vector<int64_t> idle = engine.workerRounds();
    for (size_t w = 0; w < idle.size(); ++w) EXPECT_LE(idle[w] - settled[w], 3) << "worker " << w;

    // A stop to an idle worker is answered by a round of its own.
    app.PlayState = -1;
    engine.waitForAnswer(app.PlayState);
    EXPECT_GT(engine.workerRounds()[1], idle[1]);
    engine.quitWorkers();
}

// In full duplex the objects are made at start and kept, but a stream with
// no recording, playback or transmission behind it is stopped: made and
// found working, stopped until a command uses it, stopped again after.
TEST(SoundEngine, StreamsRunOnlyWhileAWorkerUsesThem) {
    AppState app;
    app.settings.FullDuplex = 1;
    app.settings.SampleRate = 11025;
    fillBuffer(app.store.main(), 11025, {0});
    TestAudioBackend audio;
    RecordedSoundEvents events;
    ASSERT_EQ(createSoundDevices(audio, app.settings, [](const std::string&, const std::string&) {}), 0);
    const auto running = [&audio](SoundPair p) { return audio.streamRunning[TestAudioBackend::index(p)].load(); };
    const auto waitFor = [](const std::function<bool()>& done) {
        for (int i = 0; i < 500 && !done(); ++i) std::this_thread::sleep_for(std::chrono::milliseconds(10));
        return done();
    };
    for (SoundPair p : {SoundPair::Capture, SoundPair::Playback, SoundPair::Transmit}) EXPECT_FALSE(running(p));

    SoundEngine engine(app, audio, events);
    engine.startWorkers();
    struct Case {
        const char* name;
        RunState& state;
        int32_t command;
        SoundPair pair;
    };
    for (const Case& c : {Case{"record", app.RecordState, 1, SoundPair::Capture},
                          Case{"send", app.TxState, 1, SoundPair::Transmit}}) {
        c.state = c.command;
        EXPECT_TRUE(waitFor([&] { return running(c.pair); })) << c.name;
        c.state = -1;
        engine.waitForAnswer(c.state);
        EXPECT_TRUE(waitFor([&] { return !running(c.pair); })) << c.name;
        for (SoundPair p : {SoundPair::Capture, SoundPair::Playback, SoundPair::Transmit})
            EXPECT_FALSE(running(p)) << c.name;
    }
    engine.quitWorkers();
    EXPECT_TRUE(events.errors.empty());
}

}  // namespace
