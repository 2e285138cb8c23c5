#include "transmit/transmit_worker.h"
#include "sound/sound_engine.h"
#include "sound/sound_test_support.h"
#include "sound/test_audio_backend.h"
#include "transmit/keyer.h"

#include <gtest/gtest.h>

#include <chrono>
#include <thread>

namespace {

struct TransmitEvents : RecordedSoundEvents {
    int transmitEnds = 0;
    void transmitEnded() override { ++transmitEnds; }
};

// Notes the transmit state each stop of the transmit stream found.
struct StopNotingAudio : TestAudioBackend {
    const RunState* txState = nullptr;
    std::vector<int32_t> txStateAtStop;
    void stopStream(SoundPair pair) override {
        if (pair == SoundPair::Transmit && txState) txStateAtStop.push_back(*txState);
        TestAudioBackend::stopStream(pair);
    }
};

class TransmitWorkerTest : public ::testing::Test {
protected:
    void SetUp() override {
        Settings& s = app.settings;
        s.SampleRate = 8000;
        s.TXSpeed = 1200;
        s.TXTone = 700;
        s.ReverseAudio = 0;
        ASSERT_TRUE(audio.createDevice(SoundPair::Transmit).ok);
        ASSERT_TRUE(audio.createBuffer(SoundPair::Transmit, 8000).ok);
    }

    // As the window starts a transmission.
    void start(int32_t txState, const std::string& text = "CQ QZ7XK<") {
        loadTxText(app.keyer, text);
        fillTransmit(app.keyer, txState, keyerSettings(), nullptr, 0);
        app.TxState = txState;
        ASSERT_TRUE(worker.poll());
    }

    void run(int32_t samples, int32_t step) {
        for (int32_t done = 0; done < samples; done += step) {
            audio.advance(std::min(step, samples - done));
            worker.poll();
        }
    }

    KeyerSettings keyerSettings() const {
        const Settings& s = app.settings;
        return {s.SampleRate, s.TXSpeed, s.TXTone};
    }

    // What the keyer makes from the start, in one block.
    std::vector<uint8_t> keyed(int32_t txState, const std::string& text, int32_t count) const {
        KeyerState k;
        loadTxText(k, text);
        std::vector<uint8_t> out(static_cast<size_t>(count));
        fillTransmit(k, txState, keyerSettings(), out.data(), count);
        return out;
    }

    AppState app;
    StopNotingAudio audio;
    TransmitEvents events;
    TransmitWorker worker{app, audio, events};
};

TEST_F(TransmitWorkerTest, SendsTheKeyersSamplesOnTheRingsChannel) {
    struct Case {
        int32_t txState, reverseAudio;
        OutputRing::Channel channel;
    };
    for (const Case c :
         {Case{3, 0, OutputRing::Right}, Case{3, 1, OutputRing::Left}, Case{10, 0, OutputRing::Right}}) {
        app.settings.ReverseAudio = c.reverseAudio;
        audio.played[1].clear();
        start(c.txState);
        EXPECT_EQ(audio.transmitRing().channel(), c.channel) << c.txState << " " << c.reverseAudio;
        // Several laps of the ring, polled at uneven steps.
        run(150000, 3100);
        EXPECT_TRUE(audio.played[1] == keyed(c.txState, "CQ QZ7XK<", 150000)) << c.txState;
        app.TxState = -1;
        worker.poll();
        EXPECT_EQ(app.TxState, 0);
    }
    EXPECT_TRUE(events.errors.empty());
}

TEST_F(TransmitWorkerTest, StopIsAnsweredAndSilencesTheOutput) {
    start(1);
    run(5000, 1000);
    app.TxState = -1;
    worker.poll();
    EXPECT_EQ(app.TxState, 0);
    EXPECT_FALSE(audio.transmitRing().playing());
    audio.played[1].clear();
    run(3000, 1000);
    EXPECT_EQ(audio.played[1], std::vector<uint8_t>(3000, 128));
    // A new send starts the text from its first character.
    audio.played[1].clear();
    start(1);
    run(30000, 1000);
    EXPECT_TRUE(audio.played[1] == keyed(1, "CQ QZ7XK<", 30000));
}

// The sound and the keying stay together: the stream starts on a ring that
// already plays the keyed samples (no silence queued at the server ahead of
// them), and the window unkeys once the stop is answered, when the stream is
// already cut (nothing the server still held goes out unkeyed).
TEST_F(TransmitWorkerTest, TheStreamStartsOnTheKeyedRingAndIsCutBeforeTheAnswer) {
    audio.txState = &app.TxState;
    for (const int32_t request : {-1, -100}) {
        audio.txStateAtStop.clear();
        const size_t pair = TestAudioBackend::index(SoundPair::Transmit);
        const int starts = audio.streamStarts[pair];
        start(1);
        EXPECT_EQ(audio.streamStarts[pair], starts + 1) << request;
        EXPECT_EQ(audio.streamStartsOnAPlayingRing[pair], audio.streamStarts[pair]) << request;
        run(5000, 1000);
        app.TxState = request;
        worker.poll();
        EXPECT_EQ(audio.txStateAtStop, std::vector<int32_t>{request}) << request;
        EXPECT_EQ(app.TxState, 0) << request;
    }
}

TEST_F(TransmitWorkerTest, QuitIsAnsweredIdleOrSending) {
    for (bool sending : {false, true}) {
        TransmitWorker w{app, audio, events};
        if (sending) {
            app.TxState = 10;
            ASSERT_TRUE(w.poll());
        }
        app.TxState = -100;
        EXPECT_FALSE(w.poll()) << sending;
        EXPECT_EQ(app.TxState, 0) << sending;
        EXPECT_FALSE(audio.transmitRing().playing()) << sending;
    }
}

TEST_F(TransmitWorkerTest, KeepsSendingWhenTheOutputSaysItStopped) {
    start(2);
    run(10000, 1000);
    audio.transmitRing().stop();
    for (int i = 0; i < 5; ++i) EXPECT_TRUE(worker.poll());
    EXPECT_EQ(app.TxState, 2);
    EXPECT_TRUE(events.errors.empty());
    app.TxState = -1;
    worker.poll();
    EXPECT_EQ(app.TxState, 0);
}

TEST_F(TransmitWorkerTest, OutputErrorsAreReportedAndEndTheTransmission) {
    struct Case {
        const char* name;
        int32_t samplesBeforeLoss;  // -1: no buffer from the start
        const char* error;
    };
    for (const Case c :
         {Case{"no buffer", -1, "txplaybuffer->Lock failed"},
          Case{"buffer lost while sending", 25000, "txplaybuffer->GetCurrentPosition failed"}}) {
        events = {};
        ASSERT_TRUE(audio.createBuffer(SoundPair::Transmit, 8000).ok);
        if (c.samplesBeforeLoss < 0) audio.releaseBuffer(SoundPair::Transmit);
        start(4);
        run(c.samplesBeforeLoss, 1000);
        audio.releaseBuffer(SoundPair::Transmit);
        worker.poll();
        EXPECT_EQ(events.errors, std::vector<std::string>{c.error}) << c.name;
        EXPECT_EQ(events.transmitEnds, 1) << c.name;
        EXPECT_EQ(app.TxState, 0) << c.name;
        EXPECT_FALSE(audio.transmitRing().playing()) << c.name;
        EXPECT_TRUE(worker.poll()) << c.name;
    }
}

TEST_F(TransmitWorkerTest, AnOutputThatTakesNoSamplesForASecondEndsTheTransmission) {
    struct Case {
        const char* name;
        bool movedFirst;
        int64_t stillFor;  // the longest wait that is still no stall
    };
    // A stream that was idle may start late (the server's buffering); once
    // it moved, a second without samples is a stall.
    for (const Case c : {Case{"while sending", true, 999}, Case{"from the start", false, 4999}}) {
        events = {};
        ASSERT_TRUE(audio.createBuffer(SoundPair::Transmit, 8000).ok);
        start(3);
        if (c.movedFirst) {
            // Moving, however long the polls lie apart.
            for (int i = 0; i < 10; ++i) {
                audio.steadyClockMs += 900;
                run(1000, 1000);
            }
        }
        EXPECT_EQ(app.TxState, 3) << c.name;

        // The sound server stops: the cursor stands still while the clock goes on.
        audio.steadyClockMs += c.stillFor;
        worker.poll();
        EXPECT_EQ(app.TxState, 3) << c.name;
        EXPECT_TRUE(events.errors.empty()) << c.name;
        audio.steadyClockMs += 1;
        worker.poll();
        EXPECT_EQ(events.errors, std::vector<std::string>{"Sending stopped: the sound device failed."}) << c.name;
        EXPECT_EQ(events.reasons, std::vector<std::string>{"the sound device took no samples for a second"});
        EXPECT_EQ(events.transmitEnds, 1) << c.name;
        EXPECT_EQ(app.TxState, 0) << c.name;
        // The stream is opened afresh by the next command, for both outputs.
        EXPECT_TRUE(audio.transmitRing().failed()) << c.name;
        EXPECT_TRUE(audio.playbackRing().failed()) << c.name;
    }
}

TEST_F(TransmitWorkerTest, EngineRunsTheTransmitWorkerAndQuitsAllThree) {
    SoundEngine engine(app, audio, events);
    engine.startWorkers();
    loadTxText(app.keyer, "TEST<");
    app.TxState = 5;
    // Generous: the machine may be busy.
    for (int i = 0; i < 2000 && !audio.transmitRing().playing(); ++i) {
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    EXPECT_TRUE(audio.transmitRing().playing());
    app.TxState = -1;
    engine.waitForAnswer(app.TxState);
    EXPECT_FALSE(audio.transmitRing().playing());
    app.TxState = 10;
    engine.quitWorkers();
    EXPECT_FALSE(engine.workersRunning());
    EXPECT_EQ(app.TxState, 0);
    EXPECT_EQ(app.PlayState, 0);
    EXPECT_EQ(app.RecordState, 0);
    EXPECT_FALSE(audio.transmitRing().playing());
}

}  // namespace
