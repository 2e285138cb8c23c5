/*
 * Drives the main dialog through the fixture's window, state, prompts and fake audio backend: each
 * test writes a settings file, starts the window, clicks controls, moves the fake sound clock, and
 * checks run states, captions, pressed looks, stored samples, shown messages and which sound
 * devices and buffers exist. Worker threads fill and drain the rings on their own, so tests wait
 * with waitFor, or with feed, which pauses and processes Qt events between clock steps. Full
 * duplex is asked for in the settings but falls back to half duplex when the backend offers no
 * duplex rates. Failures are injected through deviceFailure, bufferFailure, releaseBuffer and
 * failStream, and each must be shown without ending the program, except at start-up. The last test
 * swaps in the real RtAudio layer.
 */
#include "app/settings_file.h"
#include "sound/capture_worker.h"
#include "sound/rtaudio_backend.h"
#include "support/main_window_fixture.h"
#include "support/startable_settings.h"

#include <QApplication>
#include <chrono>
#include <cstdlib>
#include <functional>
#include <thread>

namespace {

// Replaces the buffer's samples with `length` copies of `value` and resets the view to the start
// at zoom 1, so play begins at index 0 unless a test sets a block or view.
void giveSamples(SampleBuffer& b, int32_t length, int8_t value) {
    b.data = std::make_unique<int8_t[]>(static_cast<size_t>(length));
    std::fill(b.data.get(), b.data.get() + length, value);
    b.length = length;
    b.viewStart = 0;
    b.zoom = 1;
}

class SoundWindowTest : public MainWindowTest {
protected:
    // Starts with a settings file of `change` applied to the defaults.
    bool startWith(void (*change)(Settings&)) {
        // Period, rate and full duplex are fixed before `change` runs, so a test's own change
        // wins; the file is written before start() so start-up sees it.
        Settings s = startableSettings(dir.path());
        s.Period = 2;
        s.SampleRate = 8000;
        s.FullDuplex = 1;
        change(s);
        writeFile(dir / "pingvale.ini", formatSettingsFile(s));
        return start();
    }

    // Moves the sound card's clock on in steps the workers can follow.
    void feed(int32_t samples) {
        // Steps of 1000 samples with a 15 ms pause let the workers keep up between steps, and
        // processEvents lets the window handle what is pending, such as the workers' reports.
        for (int32_t done = 0; done < samples; done += 1000) {
            audio.advance(1000);
            std::this_thread::sleep_for(std::chrono::milliseconds(15));
            QApplication::processEvents();
        }
    }

    // Only messages captioned Error count; prompts with other captions are left out.
    std::vector<std::string> errorTexts() const {
        std::vector<std::string> texts;
        for (const auto& m : prompts.messages) {
            if (m.caption == "Error") texts.push_back(m.text);
        }
        return texts;
    }
};

TEST_F(SoundWindowTest, RecordTogglesWithItsCaptionAndPressedLook) {
    ASSERT_TRUE(startWith([](Settings&) {}));
    EXPECT_EQ(state.settings.FullDuplex, 1);
    EXPECT_EQ(caption(Ctl::Record), "&Record");
    click(Ctl::Record);
    EXPECT_EQ(state.RecordState, 1);
    EXPECT_EQ(caption(Ctl::Record), "*&Record*");
    EXPECT_TRUE(pressed(Ctl::Record));
    // LastActionSecond is a second within the hour, so it must lie in 0 to 3599.
    const int32_t second = state.LastActionSecond;
    EXPECT_GE(second, 0);
    EXPECT_LT(second, 3600);

    // Captured 255 converts to 127, checked once the recording stops.
    audio.input = [](int64_t) -> uint8_t { return 255; };
    // The worker starts the capture on its own thread, so the clock is moved only once the ring
    // captures; otherwise the fed samples could pass before capture began.
    ASSERT_TRUE(waitFor([&] { return audio.captureRing().capturing(); }));
    feed(9000);
    // The first block is taken once the clock passes 8000, so 9000 fed samples must move the write
    // index.
    ASSERT_TRUE(waitFor([&] { return state.CaptureWritePos > 0; }));
    click(Ctl::Record);
    EXPECT_EQ(state.RecordState, 0);
    // Stopping resets the write index, so the next recording starts at 0, and keeps the stored
    // samples.
    EXPECT_EQ(state.CaptureWritePos, 0);
    EXPECT_EQ(caption(Ctl::Record), "&Record");
    EXPECT_FALSE(pressed(Ctl::Record));
    EXPECT_EQ(state.store.main().data[0], 127);           // the samples stay
    EXPECT_TRUE(audio.bufferExists(SoundPair::Capture));  // full duplex keeps its objects
}

TEST_F(SoundWindowTest, RecordSwitchesToTheMainBufferFirst) {
    ASSERT_TRUE(startWith([](Settings&) {}));
    giveSamples(state.store.buffers[2], 500, 3);
    // Control 1002 selects buffer 2, as the active index confirms.
    click(static_cast<Ctl>(1002));
    ASSERT_EQ(state.store.activeIndex, 2);
    click(Ctl::Record);
    // Record moves to the Main Buffer before recording, and the Main Buffer button shows it with
    // its starred caption.
    EXPECT_EQ(state.store.activeIndex, 0);
    EXPECT_EQ(caption(Ctl::MainBuffer), "*** Main Buffer ***");
}

TEST_F(SoundWindowTest, OnceThroughRecordingGivesTheButtonBackAtTheEnd) {
    ASSERT_TRUE(startWith([](Settings& s) { s.LoopRecording = 0; }));
    click(Ctl::Record);
    ASSERT_TRUE(waitFor([&] { return audio.captureRing().capturing(); }));
    // 16000 samples in the Main Buffer: four blocks, the last one cut.
    feed(21000);
    // The caption turns back only after the worker ends the recording by itself; if it never does,
    // the message reports how far it got.
    ASSERT_TRUE(waitFor([&] { return caption(Ctl::Record) == "&Record"; }))
        << "RecordState " << state.RecordState << ", written up to " << state.CaptureWritePos << ", "
        << audio.captureRing().overruns() << " blocks overrun";
    EXPECT_EQ(state.RecordState, 0);
    EXPECT_FALSE(pressed(Ctl::Record));
    EXPECT_EQ(state.CaptureWritePos, 0);
    EXPECT_FALSE(window->hasShutDown());
}

TEST_F(SoundWindowTest, PlayAndPickShowTheirCaptionsUntilStop) {
    ASSERT_TRUE(startWith([](Settings&) {}));
    giveSamples(state.store.buffers[1], 3000, 10);
    // Pick starts playing at pickPos; only that sample differs, so the first byte written shows
    // where Pick began.
    state.store.buffers[1].pickPos = 1200;
    // Marked before anything plays: the worker reads the buffer from then on.
    state.store.buffers[1].data[1200] = 20;
    // Control 1001 selects buffer 1, which enables Play.
    click(static_cast<Ctl>(1001));
    ASSERT_TRUE(enabled(Ctl::Play));

    click(Ctl::Play);
    EXPECT_EQ(state.PlayState, 1);
    EXPECT_EQ(caption(Ctl::Play), "* &Play *");
    EXPECT_TRUE(pressed(Ctl::Play));

    click(Ctl::Pick);
    // Pick while playing moves to state 2, and the pressed look passes from Play to Pick.
    EXPECT_EQ(state.PlayState, 2);
    EXPECT_EQ(caption(Ctl::Play), "&Play");
    EXPECT_FALSE(pressed(Ctl::Play));
    EXPECT_EQ(caption(Ctl::Pick), "* P&ick *");
    EXPECT_TRUE(pressed(Ctl::Pick));

    // The worker moves the generator on as soon as it fills the ring, so the
    // start shows in what it wrote first, not in the generator's position.
    ASSERT_TRUE(waitFor([&] { return audio.playbackRing().playing(); }));
    // Output bytes are samples offset by 128: the marked 20 gives 148 at the ring's first
    // position.
    EXPECT_EQ(audio.playbackRing().lock(0)[0], 20 + 128);
    audio.advance(25000);
    // By now the played bytes come from the plain samples: 10 plus 128 gives 138.
    EXPECT_EQ(audio.played[0].back(), 138);
    click(Ctl::Stop);
    EXPECT_EQ(state.PlayState, 0);
    EXPECT_EQ(state.PlayShownPos, 0);
    EXPECT_EQ(caption(Ctl::Pick), "P&ick");
    EXPECT_FALSE(pressed(Ctl::Pick));
    EXPECT_FALSE(audio.playbackRing().playing());
}

TEST_F(SoundWindowTest, PlayStartsAtAVisibleBlockElseAtTheViewStart) {
    ASSERT_TRUE(startWith([](Settings&) {}));
    struct Case {
        int32_t viewStart, zoom, blockStart, blockEnd, start;
    };
    // Fields are view start, zoom, block start, block end and expected start: a block in view
    // starts play at its start (700, 750); a block starting before the view (50 against 100), one
    // past the view at zoom 4 (800) or an empty one (300 to 300) leaves the view start, so at zoom
    // 4 from 0 the view reaches past 750 but not 800.
    for (const Case c : {Case{0, 1, 700, 900, 700}, Case{100, 1, 50, 900, 100}, Case{0, 4, 800, 900, 0},
                         Case{0, 4, 750, 900, 750}, Case{200, 1, 300, 300, 200}}) {
        SampleBuffer& b = state.store.buffers[4];
        giveSamples(b, 3000, 1);
        // A ramp: the worker's first sample tells where it began.
        for (int32_t i = 0; i < b.length; ++i) b.data[i] = static_cast<int8_t>(i % 128 - 64);
        click(static_cast<Ctl>(1004));
        b.viewStart = c.viewStart;
        b.zoom = c.zoom;
        b.blockStart = c.blockStart;
        b.blockEnd = c.blockEnd;
        click(Ctl::Play);
        ASSERT_TRUE(waitFor([&] { return audio.playbackRing().playing(); }));
        EXPECT_EQ(audio.playbackRing().lock(0)[0], static_cast<uint8_t>(b.data[c.start] + 128)) << c.blockStart;
        EXPECT_EQ(state.PlayShownPos, c.start);
        click(Ctl::Stop);
    }
}

// Whether the fake card offers duplex rates, and the record state expected after Play.
struct DuplexCase {
    bool fullDuplexCard;
    int recordStateAfterPlay;
};

class DuplexWindowTest : public SoundWindowTest, public ::testing::WithParamInterface<DuplexCase> {};

TEST_P(DuplexWindowTest, PlayStopsARecordingOnlyInHalfDuplex) {
    // With no duplex rates, start-up settles on half duplex although the settings ask for 1.
    if (!GetParam().fullDuplexCard) audio.duplexRates.clear();
    ASSERT_TRUE(startWith([](Settings&) {}));
    EXPECT_EQ(state.settings.FullDuplex, GetParam().fullDuplexCard ? 1 : 0);
    // Fills the Main Buffer at its own length so it holds samples.
    giveSamples(state.store.main(), state.store.main().length, 20);
    click(Ctl::Record);
    ASSERT_EQ(state.RecordState, 1);
    EXPECT_TRUE(audio.bufferExists(SoundPair::Capture));
    click(Ctl::Play);
    EXPECT_EQ(state.PlayState, 1);
    // In half duplex Play ends the recording and lets the capture buffer go; in full duplex both
    // keep running.
    EXPECT_EQ(state.RecordState, GetParam().recordStateAfterPlay);
    EXPECT_EQ(caption(Ctl::Record), GetParam().recordStateAfterPlay ? "*&Record*" : "&Record");
    EXPECT_EQ(audio.bufferExists(SoundPair::Capture), GetParam().recordStateAfterPlay == 1);
    EXPECT_TRUE(audio.bufferExists(SoundPair::Playback));

    click(Ctl::Stop);
    // After Stop only a full duplex card keeps the playback buffer.
    EXPECT_EQ(audio.bufferExists(SoundPair::Playback), GetParam().fullDuplexCard);
}

INSTANTIATE_TEST_SUITE_P(Cards, DuplexWindowTest,
                         ::testing::Values(DuplexCase{true, 1}, DuplexCase{false, 0}), [](const auto& info) {
                             return std::string(info.param.fullDuplexCard ? "FullDuplexCard"
                                                                          : "HalfDuplexCard");
                         });

TEST_F(SoundWindowTest, HalfDuplexStopAlsoEndsARecording) {
    audio.duplexRates.clear();
    ASSERT_TRUE(startWith([](Settings&) {}));
    click(Ctl::Record);
    // In half duplex Stop ends a recording too and releases the capture device.
    click(Ctl::Stop);
    EXPECT_EQ(state.RecordState, 0);
    EXPECT_EQ(caption(Ctl::Record), "&Record");
    EXPECT_FALSE(audio.deviceExists(SoundPair::Capture));
}

TEST_F(SoundWindowTest, RecordingThatCannotStartIsShownAndTheProgramGoesOn) {
    ASSERT_TRUE(startWith([](Settings&) {}));
    giveSamples(state.store.buffers[5], 800, 9);  // a kept ping
    // The device went away behind the program's back and cannot be had again.
    audio.releaseBuffer(SoundPair::Capture);
    // Index 0 is the capture pair and 1 the playback pair, matching the pair numbers used further
    // down.
    audio.bufferFailure[0] = "device busy";
    click(Ctl::Record);
    ASSERT_FALSE(prompts.messages.empty());
    // The message carries the rate from the settings, 8000 Hz, with the backend's reason as
    // detail.
    EXPECT_EQ(prompts.messages.back().text, "Cannot CreateCaptureBuffer (8000 Hz)");
    EXPECT_EQ(prompts.messages.back().detail, "device busy");
    EXPECT_EQ(caption(Ctl::Record), "&Record");
    EXPECT_EQ(state.RecordState, 0);
    EXPECT_FALSE(pressed(Ctl::Record));
    EXPECT_FALSE(window->hasShutDown());
    // A failed start must leave other buffers' samples alone.
    EXPECT_TRUE(state.store.buffers[5].holdsSamples());
}

TEST_F(SoundWindowTest, PlaybackOutputErrorIsShownAndPlayComesBackUp) {
    audio.duplexRates.clear();
    ASSERT_TRUE(startWith([](Settings&) {}));
    // Half duplex makes the playback buffer at Play, so this failure shows up then.
    audio.bufferFailure[1] = "device busy";
    giveSamples(state.store.buffers[1], 3000, 10);
    click(static_cast<Ctl>(1001));
    click(Ctl::Play);
    // The failure is reported from the worker, so the test waits for both the Error message and
    // Play's caption to come back.
    ASSERT_TRUE(waitFor([&] { return !errorTexts().empty() && caption(Ctl::Play) == "&Play"; }));
    EXPECT_EQ(errorTexts(), std::vector<std::string>{"playbuffer->Lock failed"});
    // Two messages arrive: the creation failure under the program's own caption, then the Error
    // about locking, which is the only one errorTexts sees.
    const auto& first = prompts.messages[prompts.messages.size() - 2];
    EXPECT_EQ(first.text, "CreateSoundBuffer failed (Play)");
    EXPECT_EQ(first.caption, "Pingvale");
    EXPECT_EQ(first.detail, "device busy");
    EXPECT_EQ(state.PlayState, 0);
    EXPECT_FALSE(pressed(Ctl::Play));
    EXPECT_FALSE(window->hasShutDown());
}

TEST_F(SoundWindowTest, FullDuplexStreamFailureEndsTheRecordingAndRecordMakesTheDevicesAgain) {
    ASSERT_TRUE(startWith([](Settings& s) { s.LoopRecording = 1; }));
    // The input ramps through 20 to 219, so each stored sample can be checked against its index.
    audio.input = [](int64_t i) -> uint8_t { return static_cast<uint8_t>(i % 200 + 20); };
    giveSamples(state.store.buffers[5], 800, 9);  // a kept ping
    click(Ctl::Record);
    ASSERT_TRUE(waitFor([&] { return audio.captureRing().capturing(); }));
    feed(10000);
    audio.failStream(SoundPair::Capture, "Connection terminated");
    feed(30000);  // would lap the 16000-sample Main Buffer, were it written
    ASSERT_TRUE(waitFor([&] { return !errorTexts().empty() && caption(Ctl::Record) == "&Record"; }));
    const auto& m = prompts.messages.back();
    EXPECT_EQ(m.caption, "Error");
    EXPECT_EQ(m.text, "Recording stopped: the sound device failed.");
    EXPECT_EQ(m.detail, "Connection terminated");
    EXPECT_EQ(state.RecordState, 0);
    EXPECT_FALSE(pressed(Ctl::Record));
    EXPECT_FALSE(window->hasShutDown());
    const SampleBuffer& main = state.store.main();
    // Exactly the 10000 samples fed before the failure are kept and the rest of the Main Buffer
    // stays 0, so nothing past the failure was written.
    for (int32_t k = 0; k < 10000; ++k)
        ASSERT_EQ(main.data[k], capturedToSample(static_cast<uint8_t>(k % 200 + 20))) << k;
    for (int32_t k = 10000; k < main.length; ++k) ASSERT_EQ(main.data[k], 0) << k;
    // The kept ping in buffer 5 survives.
    EXPECT_EQ(state.store.buffers[5].data[799], 9);

    // Record after the failure must make a new capture buffer, counted by buffersCreated.
    const int capturesMade = audio.buffersCreated[0];
    click(Ctl::Record);
    EXPECT_EQ(state.RecordState, 1);
    EXPECT_EQ(audio.buffersCreated[0], capturesMade + 1);
    ASSERT_TRUE(waitFor([&] { return audio.captureRing().capturing(); }));
    feed(9000);
    // As before, 9000 fed samples take the first 4000-sample block.
    ASSERT_TRUE(waitFor([&] { return state.CaptureWritePos == 4000; }));
}

TEST_F(SoundWindowTest, FullDuplexPlayAfterAnOutputFailureMakesTheOutputAgain) {
    ASSERT_TRUE(startWith([](Settings&) {}));
    giveSamples(state.store.buffers[1], 3000, 10);
    click(static_cast<Ctl>(1001));
    click(Ctl::Play);
    ASSERT_TRUE(waitFor([&] { return audio.playbackRing().playing(); }));
    audio.failStream(SoundPair::Playback, "Connection terminated");
    feed(2000);
    ASSERT_TRUE(waitFor([&] { return !errorTexts().empty() && caption(Ctl::Play) == "&Play"; }));
    // The failure is shown as an Error with the backend's reason as detail, and Play comes back
    // up.
    EXPECT_EQ(errorTexts(), std::vector<std::string>{"Playback stopped: the sound device failed."});
    EXPECT_EQ(prompts.messages.back().detail, "Connection terminated");
    EXPECT_EQ(state.PlayState, 0);

    // A second Play must make the output again and play, leaving the transmit ring not marked
    // failed.
    click(Ctl::Play);
    EXPECT_EQ(state.PlayState, 1);
    ASSERT_TRUE(waitFor([&] { return audio.playbackRing().playing(); }));
    EXPECT_FALSE(audio.transmitRing().failed());
    EXPECT_FALSE(window->hasShutDown());
}

// In full duplex a pair whose buffer went away (the card was pulled, the
// stream was let go), while in use or between commands, is made again by
// the next command, not only one whose stream was marked failed.
TEST_F(SoundWindowTest, FullDuplexCommandAfterItsBufferWentAwayMakesThePairAgain) {
    // runState points at the run-state member the command sets, and running is the value it takes:
    // 10 for Tune, 1 for the others.
    struct Case {
        const char* name;
        Ctl command;
        Ctl stop;
        SoundPair pair;
        RunState AppState::*runState;
        int32_t running;
        bool goneWhileRunning;
    };
    const Case cases[] = {
        {"Send, gone while sending", Ctl::Send1, Ctl::SendStop, SoundPair::Transmit, &AppState::TxState, 1, true},
        {"Tune, gone before", Ctl::Tune, Ctl::SendStop, SoundPair::Transmit, &AppState::TxState, 10, false},
        {"Play, gone while playing", Ctl::Play, Ctl::Stop, SoundPair::Playback, &AppState::PlayState, 1, true},
        {"Record, gone before", Ctl::Record, Ctl::Record, SoundPair::Capture, &AppState::RecordState, 1, false},
    };
    ASSERT_TRUE(startWith([](Settings&) {}));
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // 30000 samples outlast the 9000 fed below, so a play is still running when checked.
        giveSamples(state.store.buffers[1], 30000, 10);
        click(static_cast<Ctl>(1001));
        click(c.command);
        ASSERT_EQ(state.*c.runState, c.running);
        if (c.goneWhileRunning) {
            audio.releaseBuffer(c.pair);
            // The clock moves on with each check so the worker notices the lost buffer, ends the
            // run and shows an error.
            ASSERT_TRUE(waitFor([&] {
                audio.advance(1000);
                return state.*c.runState == 0 && !errorTexts().empty();
            }));
        } else {
            click(c.stop);
            audio.releaseBuffer(c.pair);
        }
        // Earlier messages are dropped so the check below sees only those from the retry.
        prompts.messages.clear();
        // The repeated command must make exactly one new buffer for this pair.
        const int made = audio.buffersCreated[TestAudioBackend::index(c.pair)];

        click(c.command);
        EXPECT_EQ(state.*c.runState, c.running);
        EXPECT_EQ(audio.buffersCreated[TestAudioBackend::index(c.pair)], made + 1);
        feed(9000);
        EXPECT_EQ(errorTexts(), std::vector<std::string>{});
        EXPECT_EQ(state.*c.runState, c.running);
        // For Record the stop control is Record itself, clicked again.
        click(c.stop);
        EXPECT_EQ(state.*c.runState, 0);
    }
}

// Half duplex makes the devices at each command: a sound server that is gone
// at that moment is shown, the command stays up, and the next try works.
TEST_F(SoundWindowTest, HalfDuplexCommandWithoutAServerIsShownAndCanBeTriedAgain) {
    struct Case {
        Ctl command;
        // Index into deviceFailure: 0 capture, 1 playback.
        size_t pair;
        const char* message;
        RunState AppState::*runState;
    };
    const Case cases[] = {
        {Ctl::Record, 0, "Cannot open the recording device", &AppState::RecordState},
        {Ctl::Play, 1, "Cannot open the output device (Play3)", &AppState::PlayState},
    };
    ASSERT_TRUE(startWith([](Settings& s) { s.FullDuplex = 0; }));
    giveSamples(state.store.buffers[1], 3000, 10);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.message);
        // Play needs buffer 1 selected; Record moves to the Main Buffer itself.
        if (c.command == Ctl::Play) click(static_cast<Ctl>(1001));
        audio.deviceFailure[c.pair] = "Connection refused";
        click(c.command);
        ASSERT_FALSE(prompts.messages.empty());
        EXPECT_EQ(prompts.messages.back().text, c.message);
        EXPECT_EQ(prompts.messages.back().detail, "Connection refused");
        EXPECT_EQ(state.*c.runState, 0);
        EXPECT_FALSE(pressed(c.command));
        EXPECT_FALSE(window->hasShutDown());

        // With the failure cleared, the same command must now start.
        audio.deviceFailure[c.pair].clear();
        click(c.command);
        EXPECT_EQ(state.*c.runState, 1);
        EXPECT_TRUE(pressed(c.command));
        // In half duplex Stop ends either command.
        click(Ctl::Stop);
    }
}

TEST_F(SoundWindowTest, MissingCaptureDeviceEndsStartUpWithoutSaving) {
    // With the capture device failing at start-up, start() returns false after a single message.
    audio.deviceFailure[0] = "Connection refused";
    EXPECT_FALSE(start());
    ASSERT_EQ(prompts.messages.size(), 1u);
    EXPECT_EQ(prompts.messages[0].text,
              "The sound device failed: close other programs that use it, or start the sound server.");
    EXPECT_EQ(prompts.messages[0].detail, "Connection refused");
    EXPECT_TRUE(window->hasShutDown());
    // No settings file is left behind, unlike the buffer failure in the next test.
    EXPECT_FALSE(std::filesystem::exists(dir / "pingvale.ini"));
}

TEST_F(SoundWindowTest, SoundDevicesThatCannotBeMadeEndStartUpSavingTheSettings) {
    // The device opens but its capture buffer cannot be made.
    audio.bufferFailure[0] = "rate refused";
    EXPECT_FALSE(startWith([](Settings& s) { s.Report = "579"; }));
    const std::vector<std::string> texts = prompts.texts();
    ASSERT_GE(texts.size(), 2u);
    EXPECT_EQ(texts[texts.size() - 2], "Cannot CreateCaptureBuffer !");
    EXPECT_EQ(texts.back(), "Sound initialization failed. Program will exit.");
    EXPECT_TRUE(window->hasShutDown());
    EXPECT_EQ(state.RecordState, 0);
    // Here the settings are saved before exit, keeping the Report value set through startWith.
    EXPECT_NE(readFile(dir / "pingvale.ini").find("Report=579"), std::string::npos);
}

TEST_F(SoundWindowTest, ShutdownWaitsForTheWorkersAndReleasesTheDevices) {
    ASSERT_TRUE(startWith([](Settings&) {}));
    giveSamples(state.store.buffers[1], 3000, 10);
    click(static_cast<Ctl>(1001));
    click(Ctl::Play);
    // Exit while playing must end the workers' runs and release every pair's device.
    trigger(Cmd::Exit);
    EXPECT_TRUE(window->hasShutDown());
    EXPECT_EQ(state.PlayState, 0);
    EXPECT_EQ(state.RecordState, 0);
    for (SoundPair p : {SoundPair::Capture, SoundPair::Playback, SoundPair::Transmit}) {
        EXPECT_FALSE(audio.deviceExists(p));
    }
}

// The real sound layer with no sound server to talk to (a socket path that
// does not exist) and no ALSA device.
TEST_F(SoundWindowTest, NoSoundServerShowsTheReasonAndEndsCleanly) {
    // A pointer from getenv may be invalidated by setenv, so its value is copied first.
    const char* old = std::getenv("PULSE_SERVER");
    const std::string saved = old ? old : "";
    // A unix socket path inside the test directory that does not exist, so a connection to the
    // sound server is refused.
    const std::string nowhere = "unix:" + (dir / "no-such-socket").string();
    setenv("PULSE_SERVER", nowhere.c_str(), 1);
    const std::unique_ptr<AudioBackend> card = makeRtAudioBackend();
    // If an ALSA capture device still answers, start-up would not fail; the environment is
    // restored before skipping because GTEST_SKIP returns from the test.
    if (card->probeDevice(SoundPair::Capture).ok) {
        old ? setenv("PULSE_SERVER", saved.c_str(), 1) : unsetenv("PULSE_SERVER");
        GTEST_SKIP() << "an ALSA capture device answers here";
    }
    // The fixture's window is replaced by one built on the real card.
    window.reset();
    window = std::make_unique<CMainDlg>(state, prompts, *card);
    // OnInitDialog reports failure, with the refused connection in the message detail.
    EXPECT_FALSE(window->OnInitDialog());
    ASSERT_EQ(prompts.messages.size(), 1u);
    EXPECT_EQ(prompts.messages[0].text,
              "The sound device failed: close other programs that use it, or start the sound server.");
    EXPECT_NE(prompts.messages[0].detail.find("Connection refused"), std::string::npos)
        << prompts.messages[0].detail;
    EXPECT_TRUE(window->hasShutDown());
    EXPECT_FALSE(std::filesystem::exists(dir / "pingvale.ini"));
    // The window was built on `card`, a local destroyed when the test returns, so the window is
    // released first.
    window.reset();
    old ? setenv("PULSE_SERVER", saved.c_str(), 1) : unsetenv("PULSE_SERVER");
}

}  // namespace
