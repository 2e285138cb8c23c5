/*
 * Tests opening, probing and releasing sound devices against a scripted backend whose
 * deviceFailure and bufferFailure entries, indexed by pair (capture 0, playback 1, transmit 2),
 * make a creation fail with a given reason. A return of 1 marks a fatal failure, while a failure
 * that is only shown returns 0. The user message and the backend's reason both go to the show
 * callback, which this fixture records. objectsLeft counts what a call leaves made.
 */
#include "sound/sound_devices.h"
#include "sound/test_audio_backend.h"

#include <gtest/gtest.h>

namespace {

class SoundDevicesTest : public ::testing::Test {
protected:
    ShowSoundMessage show = [this](const std::string& text, const std::string& reason) {
        shown.push_back(text);
        reasons.push_back(reason);
    };
    TestAudioBackend audio;
    SoundState sound;
    Settings settings;
    std::vector<std::string> shown;
    std::vector<std::string> reasons;

    // Counts each device and buffer that exists over the three pairs, at most six.
    size_t objectsLeft() const {
        size_t n = 0;
        for (SoundPair p : {SoundPair::Capture, SoundPair::Playback, SoundPair::Transmit}) {
            n += audio.deviceExists(p) + audio.bufferExists(p);
        }
        return n;
    }
};

TEST_F(SoundDevicesTest, MissingCaptureDeviceIsShownWithTheSystemsReason) {
    audio.deviceFailure[0] = "Connection refused";
    EXPECT_EQ(checkCaptureDevice(audio, show), 1);
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_EQ(shown[0],
              "The sound device failed: close other programs that use it, or start the sound server.");
    EXPECT_EQ(reasons[0], "Connection refused");
}

TEST_F(SoundDevicesTest, ProbesListTheRatesThatWorkInOrder) {
    audio.captureRates = {44100, 8000, 22050};
    audio.duplexRates = {22050, 11025};
    EXPECT_EQ(checkCaptureDevice(audio, show), 0);
    EXPECT_EQ(probeHalfDuplex(audio, sound, show), 0);
    EXPECT_EQ(probeFullDuplex(audio, sound, show), 0);
    // Each list holds the rates the backend accepts, sorted ascending whatever order the backend
    // gives them, and probing releases every object it made.
    EXPECT_EQ(sound.halfDuplexRates, (std::vector<int32_t>{8000, 22050, 44100}));
    EXPECT_EQ(sound.fullDuplexRates, (std::vector<int32_t>{11025, 22050}));
    EXPECT_TRUE(sound.fullDuplexCapable);
    EXPECT_TRUE(shown.empty());
    EXPECT_EQ(objectsLeft(), 0u);
}

TEST_F(SoundDevicesTest, FullDuplexProbeFailures) {
    struct Case {
        const char* name;
        size_t failingDevice;  // 3: none
        bool playbackBufferFails;
        int result;
        std::vector<std::string> shown;
        bool capable;
    };
    // A missing output device is fatal and clears the capability; a missing capture device clears
    // it without a message; a failing playback buffer is shown but probing goes on, and the
    // capability set beforehand survives.
    const std::vector<Case> cases = {
        {"no output device", 1, false, 1, {"Cannot open the output device. Program cannot run."}, false},
        {"no capture device beside it: silently not capable", 0, false, 0, {}, false},
        {"playback buffer fails: shown, probing goes on",
         3,
         true,
         0,
         {"CreateSoundBuffer failed (Play)"},
         true},
    };
    for (const Case& c : cases) {
        TestAudioBackend card;
        if (c.failingDevice < 3) card.deviceFailure[c.failingDevice] = "busy";
        if (c.playbackBufferFails) card.bufferFailure[1] = "busy";
        shown.clear();
        SoundState s;
        s.fullDuplexCapable = true;
        EXPECT_EQ(probeFullDuplex(card, s, show), c.result) << c.name;
        EXPECT_EQ(shown, c.shown) << c.name;
        // Without a playback buffer the capture probe runs alone; this card takes every rate.
        EXPECT_EQ(s.fullDuplexCapable, c.capable) << c.name;
    }
}

TEST_F(SoundDevicesTest, HalfDuplexMakesNothingAtStartUp) {
    settings.FullDuplex = 0;
    settings.SampleRate = 11025;
    // In half duplex the start-up call opens nothing.
    EXPECT_EQ(createSoundDevices(audio, settings, show), 0);
    EXPECT_EQ(objectsLeft(), 0u);
}

TEST_F(SoundDevicesTest, FullDuplexMakesAllSixObjectsAndTheFirstFailureStops) {
    struct Case {
        size_t pair;
        bool buffer;
        const char* message;
        size_t objectsMade;
    };
    // Objects are made in the order capture, playback, transmit, device before buffer; objectsMade
    // counts those before the failing one, and a failing call leaves just those, not the six from
    // the first call.
    const std::vector<Case> cases = {
        {0, false, "Cannot open the recording device", 0},
        {0, true, "Cannot CreateCaptureBuffer !", 1},
        {1, false, "Cannot open the output device (Play2)", 2},
        {1, true, "CreateSoundBuffer failed (Play)", 3},
        {2, false, "Cannot open the output device (TX1)", 4},
        {2, true, "CreateSoundBuffer failed (Tx)", 5},
    };
    settings.FullDuplex = 1;
    settings.SampleRate = 22050;
    EXPECT_EQ(createSoundDevices(audio, settings, show), 0);
    EXPECT_EQ(objectsLeft(), 6u);
    EXPECT_TRUE(shown.empty());
    for (const Case& c : cases) {
        shown.clear();
        audio.deviceFailure = {};
        audio.bufferFailure = {};
        (c.buffer ? audio.bufferFailure : audio.deviceFailure)[c.pair] = "gone";
        EXPECT_EQ(createSoundDevices(audio, settings, show), 1) << c.message;
        EXPECT_EQ(shown, std::vector<std::string>{c.message});
        EXPECT_EQ(reasons.back(), "gone");
        EXPECT_EQ(objectsLeft(), c.objectsMade) << c.message;
    }
    releaseSoundDevices(audio);
    EXPECT_EQ(objectsLeft(), 0u);
}

TEST_F(SoundDevicesTest, HalfDuplexPairsAndTheirMessages) {
    audio.bufferFailure[0] = "busy";
    // A capture buffer failure is fatal, and its message names the rate.
    EXPECT_EQ(createCapturePair(audio, 11025, show), 1);
    EXPECT_EQ(shown.back(), "Cannot CreateCaptureBuffer (11025 Hz)");

    audio.bufferFailure[1] = "busy";
    // An output buffer failure is shown but returns 0.
    EXPECT_EQ(createOutputPair(audio, SoundPair::Playback, 8000, "Cannot open the output device (Play3)",
                               "CreateSoundBuffer failed (Play)", show),
              0);
    EXPECT_EQ(shown.back(), "CreateSoundBuffer failed (Play)");

    // The device failure wins though the buffer failure is still set, and it is fatal.
    audio.deviceFailure[1] = "gone";
    EXPECT_EQ(createOutputPair(audio, SoundPair::Playback, 8000, "Cannot open the output device (Play4)",
                               "CreateSoundBuffer failed (Play)", show),
              1);
    EXPECT_EQ(shown.back(), "Cannot open the output device (Play4)");
}

}  // namespace
