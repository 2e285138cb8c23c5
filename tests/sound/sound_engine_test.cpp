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

}  // namespace
