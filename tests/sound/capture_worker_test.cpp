#include "sound/capture_worker.h"
#include "sound/test_audio_backend.h"
#include "sound_test_support.h"

#include <gtest/gtest.h>

namespace {

// Captured byte of the sample at running index i: a pattern that never
// repeats within a block, so a gap or a repeated sample shows.
uint8_t inputAt(int64_t i) { return static_cast<uint8_t>((i * 7 + i / 256) & 0xFF); }

class CaptureWorkerTest : public ::testing::Test {
protected:
    void SetUp() override {
        app.settings.LoopRecording = 1;
        app.settings.FullDuplex = 1;
        fillBuffer(app.store.main(), 30000, {0});
        app.store.activeIndex = 0;
        audio.input = inputAt;
        audio.keepPlayed = false;
        ASSERT_TRUE(audio.createDevice(SoundPair::Capture).ok);
        ASSERT_TRUE(audio.createBuffer(SoundPair::Capture, 8000).ok);
    }

    // Starts a recording as the window does and lets the worker begin.
    void startRecording() {
        app.CaptureWritePos = 0;
        app.RecordState = 1;
        ASSERT_TRUE(worker.poll());
    }

    // Moves the clock on in steps, letting the worker poll after each.
    void run(int32_t samples, int32_t step = 1000) {
        for (int32_t done = 0; done < samples; done += step) {
            audio.advance(std::min(step, samples - done));
            worker.poll();
        }
    }

    int8_t stored(int32_t i) const { return app.store.main().data[i]; }

    AppState app;
    TestAudioBackend audio;
    RecordedSoundEvents events;
    CaptureWorker worker{app, audio, events};
};

TEST(CapturedSamples, AddHalfTheRangeModulo256) {
    struct Case {
        uint8_t captured;
        int8_t stored;
    };
    for (const Case c : {Case{128, 0}, Case{255, 127}, Case{0, -128}, Case{129, 1}, Case{127, -1}}) {
        EXPECT_EQ(capturedToSample(c.captured), c.stored) << int(c.captured);
    }
}

TEST_F(CaptureWorkerTest, StoresTheConvertedInput) {
    audio.input = [](int64_t i) -> uint8_t { return i % 3 == 0 ? 128 : (i % 3 == 1 ? 255 : 0); };
    startRecording();
    run(12000);
    ASSERT_EQ(app.CaptureWritePos, 8000);
    for (int32_t i = 0; i < 8000; ++i) ASSERT_EQ(stored(i), i % 3 == 0 ? 0 : (i % 3 == 1 ? 127 : -128)) << i;
}

TEST_F(CaptureWorkerTest, TakesEachBlockWhenTheRingFillsTheBlockAfterTheNext) {
    startRecording();
    // Clock position, then the write index once the worker has polled.
    struct Step {
        int32_t clock;
        int32_t writePos;
    };
    int32_t clock = 0;
    for (const Step s : {Step{8000, 0}, Step{8001, 4000},        // block at 0 once past 8000
                         Step{11999, 4000}, Step{12000, 8000},   // block at 4000 once below 4000 again
                         Step{16000, 8000}, Step{16001, 12000},  // block at 8000 between 4000 and 8000
                         Step{20000, 12000}, Step{20001, 16000}, Step{24000, 20000}}) {
        audio.advance(s.clock - clock, 1);
        clock = s.clock;
        worker.poll();
        EXPECT_EQ(app.CaptureWritePos, s.writePos) << "at clock " << s.clock;
    }
    for (int32_t i = 0; i < 20000; ++i) ASSERT_EQ(stored(i), capturedToSample(inputAt(i))) << i;
    EXPECT_EQ(audio.captureRing().overruns(), 0);
}

TEST_F(CaptureWorkerTest, LoopRecordingWrapsWithNoGapAndNoRepeatedSample) {
    fillBuffer(app.store.main(), 10000, {0});
    startRecording();
    run(8000 + 5 * 4000);  // five blocks taken: 20000 samples into a buffer of 10000
    ASSERT_EQ(app.RecordState, 1);
    EXPECT_EQ(app.CaptureWritePos, 20000 % 10000);
    // Index j holds the latest sample k with k modulo 10000 = j.
    for (int32_t k = 10000; k < 20000; ++k) ASSERT_EQ(stored(k % 10000), capturedToSample(inputAt(k))) << k;
}

TEST_F(CaptureWorkerTest, SplitBlockContinuesAtTheStart) {
    fillBuffer(app.store.main(), 10000, {0});
    startRecording();
    run(8000 + 3 * 4000);  // third block: 2000 to the tail, 2000 to the start
    EXPECT_EQ(app.CaptureWritePos, 2000);
    for (int32_t k = 8000; k < 12000; ++k) ASSERT_EQ(stored(k % 10000), capturedToSample(inputAt(k))) << k;
    EXPECT_EQ(stored(2000), capturedToSample(inputAt(2000)));  // not yet overwritten
}

struct OnceThroughCase {
    int fullDuplex;
    int capturePairsLeft;
};

class OnceThroughRecording : public CaptureWorkerTest,
                             public ::testing::WithParamInterface<OnceThroughCase> {};

TEST_P(OnceThroughRecording, StopsAtTheEndWithTheLastBlockCut) {
    app.settings.LoopRecording = 0;
    app.settings.FullDuplex = GetParam().fullDuplex;
    fillBuffer(app.store.main(), 10000, {0});
    startRecording();
    run(8000 + 3 * 4000 + 1);
    EXPECT_EQ(app.RecordState, 0);
    EXPECT_EQ(app.CaptureWritePos, 0);
    EXPECT_EQ(events.recordingEnds, 1);
    EXPECT_FALSE(audio.captureRing().capturing());
    for (int32_t k = 0; k < 10000; ++k) ASSERT_EQ(stored(k), capturedToSample(inputAt(k))) << k;
    EXPECT_EQ(audio.bufferExists(SoundPair::Capture), GetParam().capturePairsLeft == 1);
    EXPECT_EQ(audio.deviceExists(SoundPair::Capture), GetParam().capturePairsLeft == 1);

    // Idle again: more input changes nothing.
    run(20000);
    EXPECT_EQ(stored(0), capturedToSample(inputAt(0)));
    EXPECT_EQ(events.recordingEnds, 1);
}

INSTANTIATE_TEST_SUITE_P(HalfAndFullDuplex, OnceThroughRecording,
                         ::testing::Values(OnceThroughCase{1, 1}, OnceThroughCase{0, 0}),
                         [](const auto& info) {
                             return std::string(info.param.fullDuplex ? "FullDuplex" : "HalfDuplex");
                         });

TEST_F(CaptureWorkerTest, StopRequestIsAnsweredAndLeavesTheSamples) {
    startRecording();
    run(16001);
    app.RecordState = -1;
    worker.poll();
    EXPECT_EQ(app.RecordState, 0);
    EXPECT_FALSE(audio.captureRing().capturing());
    EXPECT_EQ(events.recordingEnds, 0);
    EXPECT_TRUE(audio.bufferExists(SoundPair::Capture));
    EXPECT_EQ(stored(100), capturedToSample(inputAt(100)));

    // The next recording starts again at index 0.
    startRecording();
    run(8001);
    EXPECT_EQ(app.CaptureWritePos, 4000);
    EXPECT_EQ(stored(0), capturedToSample(inputAt(16001 + 0)));
}

TEST_F(CaptureWorkerTest, RecordingThatCannotStartIsShownAndEndedWithoutQuitting) {
    app.settings.FullDuplex = 0;
    audio.releaseBuffer(SoundPair::Capture);
    app.RecordState = 1;
    EXPECT_TRUE(worker.poll());
    EXPECT_EQ(events.errors, std::vector<std::string>{"Cannot Start Recording"});
    EXPECT_EQ(events.recordingEnds, 1);
    EXPECT_EQ(app.RecordState, 0);
    EXPECT_FALSE(audio.deviceExists(SoundPair::Capture));
    EXPECT_TRUE(worker.poll());  // still serving
}

// The stream dies at `failAt` samples: everything delivered before is kept,
// nothing after it is written, and the next recording works again.
TEST_F(CaptureWorkerTest, StreamFailureEndsTheRecordingKeepingWhatCameBefore) {
    struct Case {
        int32_t failAt;
        int fullDuplex;
    };
    for (const Case c : {Case{3000, 1}, Case{10500, 1}, Case{12000, 0}, Case{17300, 0}}) {
        SCOPED_TRACE(testing::Message() << "fail at " << c.failAt << ", full duplex " << c.fullDuplex);
        app.settings.FullDuplex = c.fullDuplex;
        events = {};
        fillBuffer(app.store.main(), 30000, {0});
        ASSERT_TRUE(audio.createDevice(SoundPair::Capture).ok);
        ASSERT_TRUE(audio.createBuffer(SoundPair::Capture, 8000).ok);
        const int64_t first = audio.clock();  // running index of the pass's first sample
        startRecording();
        run(c.failAt);
        audio.failStream(SoundPair::Capture, "Connection terminated");
        audio.advance(9000);  // a dead stream delivers nothing more
        EXPECT_TRUE(worker.poll());

        EXPECT_EQ(events.errors, std::vector<std::string>{"Recording stopped: the sound device failed."});
        EXPECT_EQ(events.reasons, std::vector<std::string>{"Connection terminated"});
        EXPECT_EQ(events.recordingEnds, 1);
        EXPECT_EQ(app.RecordState, 0);
        EXPECT_FALSE(audio.captureRing().capturing());
        EXPECT_EQ(audio.bufferExists(SoundPair::Capture), c.fullDuplex == 1);
        for (int32_t k = 0; k < c.failAt; ++k)
            ASSERT_EQ(stored(k), capturedToSample(inputAt(first + k))) << k;
        for (int32_t k = c.failAt; k < 30000; ++k) ASSERT_EQ(stored(k), 0) << k;

        run(8000);  // idle: no second message
        EXPECT_EQ(events.errors.size(), 1u);
    }
    // Made again, the buffer records.
    ASSERT_TRUE(audio.createDevice(SoundPair::Capture).ok);
    ASSERT_TRUE(audio.createBuffer(SoundPair::Capture, 8000).ok);
    startRecording();
    run(9000);
    EXPECT_EQ(app.CaptureWritePos, 4000);
    EXPECT_EQ(app.RecordState, 1);
}

TEST_F(CaptureWorkerTest, QuitIsAnsweredWhetherIdleOrRecording) {
    EXPECT_TRUE(worker.poll());
    startRecording();
    run(9000);
    app.RecordState = -100;
    EXPECT_FALSE(worker.poll());
    EXPECT_EQ(app.RecordState, 0);
}

TEST_F(CaptureWorkerTest, StarvedWorkerCountsTheBlocksItLost) {
    startRecording();
    run(40000);
    EXPECT_EQ(audio.captureRing().overruns(), 0);
    audio.advance(20000);  // no poll for five blocks
    worker.poll();
    EXPECT_GT(audio.captureRing().overruns(), 0);
}

}  // namespace
