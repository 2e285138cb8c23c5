/*
 * Exercises the mixer control functions against FakeMixer, whose devices, element values,
 * unreadable and unwritable sets and answering flag the tests set directly, and whose write count
 * they read back. scanMixerLines turns elements into numbered lines, one per side, and
 * pickMixerLines chooses wave-out, line-in and mute among them by name. The settings hold the
 * chosen line numbers counting from 1, with 0 as none. applyMixer turns levels from 0 to 10000
 * into a raw 0..65535 scale and then into each element's range, writing only what differs.
 * rememberMixerLevels and restoreMixer keep and put back what was there before the program wrote.
 */
#include "dialogs/mixer_control.h"
#include "dialogs/fake_mixer.h"

#include <gtest/gtest.h>

namespace {

// An element with a playback side only; withSwitch sets its playback switch flag, without which a
// mute line cannot be read.
MixerElement playback(const std::string& name, bool withSwitch = true) {
    return {name, 0, true, false, withSwitch, false};
}
// The capture-only counterpart of playback().
MixerElement capture(const std::string& name, bool withSwitch = true) {
    return {name, 0, false, true, false, withSwitch};
}

// A card whose lines are [Playback] PCM, [Playback] Line and [Capture] Line.
struct ThreeLineCard : ::testing::Test {
    // Both sides of Line become lines of their own, so the card yields three lines on device 0.
    ThreeLineCard() {
        // One "Line" element with both sides, as ALSA shows it.
        mixer.devices = {{"hw:0", {playback("PCM"), {"Line", 0, true, true, true, true}}}};
        setDefaultSettingValues(s, "/tmp");
        scanMixerLines(mixer, 0, state);
    }
    FakeMixer mixer;
    MixerState state;
    Settings s;
};

TEST_F(ThreeLineCard, LinesAreTextedBySideAndPickedByName) {
    ASSERT_EQ(state.lines.size(), 3u);
    EXPECT_EQ(state.lines[0].text, "[Playback] PCM");
    EXPECT_EQ(state.lines[1].text, "[Playback] Line");
    EXPECT_EQ(state.lines[2].text, "[Capture] Line");

    s.MixerMute = 7;
    // Lines count from 1 in the settings: PCM playback is 1 and Line capture is 3. Without Default
    // the mute is cleared (the 7 shows it); with Default it is Line playback, 2.
    pickMixerLines(state, s, false);
    EXPECT_EQ(s.MixerWaveOut, 1);
    EXPECT_EQ(s.MixerLineIn, 3);
    EXPECT_EQ(s.MixerMute, 0);

    pickMixerLines(state, s, true);
    EXPECT_EQ(s.MixerWaveOut, 1);
    EXPECT_EQ(s.MixerLineIn, 3);
    EXPECT_EQ(s.MixerMute, 2);
}

TEST(PickMixerLines, LastMatchWinsAndCaseCounts) {
    struct Case {
        std::vector<MixerElement> elements;
        int32_t waveOut, lineIn, muteWithDefault;
    };
    const Case cases[] = {
        // The sound server's mixer: "Master" and "Capture"; no mute line found,
        // so the Default button keeps the earlier choice (5).
        {{playback("Master"), capture("Capture")}, 1, 2, 5},
        {{playback("Master"), playback("PCM"), capture("Mic"), capture("Capture")}, 2, 4, 5},
        {{playback("master"), capture("capture"), playback("Mic Boost")}, 0, 0, 3},
        {{{"Master", 0, true, true, true, true}}, 1, 0, 5},  // one element, both sides
        {{}, 0, 0, 5},
    };
    for (const Case& c : cases) {
        FakeMixer mixer;
        mixer.devices = {{"default", c.elements}};
        MixerState state;
        scanMixerLines(mixer, 0, state);
        Settings s;
        s.MixerMute = 5;
        pickMixerLines(state, s, true);
        EXPECT_EQ(s.MixerWaveOut, c.waveOut);
        EXPECT_EQ(s.MixerLineIn, c.lineIn);
        EXPECT_EQ(s.MixerMute, c.muteWithDefault);
    }
}

TEST(MixerScale, LevelsMapToTheRawScaleAndAnElementsRange) {
    struct Case {
        int32_t level, raw;
    };
    // These cases fit level × 65535 / 10000 with the fraction dropped: 5000 gives 32767.5, kept as
    // 32767, and 1 gives 6.
    for (const Case& c : {Case{0, 0}, Case{5000, 32767}, Case{9999, 65528}, Case{10000, 65535}, Case{1, 6}})
        EXPECT_EQ(levelToRaw(c.level), c.raw) << c.level;
    // Not an exact inverse: the cases fit raw × 10000 / 65536 rounded down, so 65535 comes back as
    // 9999 and a raw value taken through a level can shrink slightly.
    EXPECT_EQ(rawToLevel(65535), 9999);
    EXPECT_EQ(rawToLevel(32767), 4999);
    EXPECT_EQ(rawToLevel(0), 0);

    struct Range {
        long min, max;
        int32_t raw;
        long element;
    };
    for (const Range& r :
         {Range{0, 65535, 32767, 32767}, Range{0, 65536, 65535, 65536}, Range{0, 65536, 32767, 32767},
          Range{0, 31, 65535, 31}, Range{0, 31, 0, 0}, Range{-50, 50, 32767, 0}, Range{5, 5, 1000, 5}}) {
        // Full raw reaches the top of 0..31, raw 32767 falls on 0 in -50..50, and the one-value
        // range 5..5 always gives 5.
        EXPECT_EQ(rawToElement(r.raw, r.min, r.max), r.element) << r.min << ".." << r.max << " " << r.raw;
        // Every element value survives the way back and forth unchanged.
        const int32_t back = elementToRaw(r.element, r.min, r.max);
        EXPECT_EQ(rawToElement(back, r.min, r.max), r.element);
    }
}

// A sound server's volume: level 5000 is its nominal 100 %, 10000 its 150 %,
// and levels come back from it as they went.
TEST(MixerScale, AServersNominalLevelIsTheMiddleOfTheScale) {
    // Element 65536 is the nominal level and 98304 the top, so levels up to 5000 scale into
    // 0..65536 and those above fill 65536..98304; 7500, midway, gives 81920.
    const MixerVolume server{0, 0, 98304, 65536};
    struct Case {
        int32_t level;
        long element;
    };
    for (const Case& c : {Case{0, 0}, Case{5000, 65536}, Case{10000, 98304}, Case{2500, 32767}, Case{7500, 81920}})
        EXPECT_EQ(rawToElement(levelToRaw(c.level), server), c.element) << c.level;
    // Every level in steps of 250 goes to the element and back to the same raw value.
    for (int32_t level = 0; level <= 10000; level += 250) {
        const long element = rawToElement(levelToRaw(level), server);
        EXPECT_EQ(elementToRaw(element, server), levelToRaw(level)) << level;
    }
    EXPECT_EQ(elementToRaw(120000, server), 65535) << "above the maximum";
    // A plain range keeps the linear scale.
    EXPECT_EQ(rawToElement(32767, MixerVolume{0, 0, 65536}), 32767);
}

TEST_F(ThreeLineCard, ApplyWritesTheLevelsAndOnlyWhatDiffers) {
    pickMixerLines(state, s, true);
    s.PlayVol = 5000;
    s.RecVol = 10000;
    state.muted = 1;
    // Three writes: the Line capture level, the PCM level, and the Line playback switch because
    // muted is 1. The expected values put PlayVol's 5000 on Line capture and RecVol's 10000 on
    // PCM.
    EXPECT_EQ(applyMixer(mixer, state, s), "");
    EXPECT_EQ(mixer.value(0, "Line", MixerSide::Capture), 32767);
    EXPECT_EQ(mixer.value(0, "PCM", MixerSide::Playback), 65535);
    EXPECT_TRUE(mixer.isMuted(0, "Line", MixerSide::Playback));
    EXPECT_EQ(mixer.writes, 3);

    // Nothing differs from the mixer now, so a second apply writes nothing.
    EXPECT_EQ(applyMixer(mixer, state, s), "");
    EXPECT_EQ(mixer.writes, 3);

    mixer.value(0, "PCM", MixerSide::Playback) = 100;  // another program
    // Apply compares against the mixer's current value, so a change made elsewhere is written back
    // with one write.
    EXPECT_EQ(applyMixer(mixer, state, s), "");
    EXPECT_EQ(mixer.value(0, "PCM", MixerSide::Playback), 65535);
    EXPECT_EQ(mixer.writes, 4);
}

TEST_F(ThreeLineCard, LevelsFollowAnElementsOwnRange) {
    // Both elements now run 0..31: level 10000 maps to 31 and 5000 to 15.
    mixer.max = 31;
    pickMixerLines(state, s, false);
    s.PlayVol = 10000;
    s.RecVol = 5000;
    EXPECT_EQ(applyMixer(mixer, state, s), "");
    EXPECT_EQ(mixer.value(0, "Line", MixerSide::Capture), 31);
    EXPECT_EQ(mixer.value(0, "PCM", MixerSide::Playback), 15);
}

TEST_F(ThreeLineCard, TheFirstFailingLineIsZeroedAndNamedAndLaterOnesUntouched) {
    struct Case {
        std::string element;
        bool unreadable;
        const char* text;
        LiveInt Settings::*zeroed;
        int writesAfter;
    };
    const Case cases[] = {
        {"Line", true, lineInGetFailed, &Settings::MixerLineIn, 0},
        {"PCM", true, waveOutGetFailed, &Settings::MixerWaveOut, 1},
        {"PCM", false, waveOutSetFailed, &Settings::MixerWaveOut, 1},
    };
    for (const Case& c : cases) {
        // Copies for each case, so every failure starts from the fixture's untouched mixer, state
        // and settings.
        FakeMixer m = mixer;
        (c.unreadable ? m.unreadable : m.unwritable).insert(c.element);
        Settings t = s;
        pickMixerLines(state, t, false);
        t.PlayVol = 7000;
        t.RecVol = 7000;
        MixerState st = state;
        // Line-in comes before wave-out and apply stops at the first failure: a Line failure comes
        // with no writes, a PCM failure after the one Line write.
        EXPECT_EQ(applyMixer(m, st, t), c.text);
        EXPECT_EQ(t.*(c.zeroed), 0);
        EXPECT_EQ(m.writes, c.writesAfter);
        EXPECT_EQ(applyMixer(m, st, t), "") << "a zeroed line is left alone";
    }

    // Writing the line-in level fails; the same level already there is no write.
    mixer.unwritable.insert("Line");
    pickMixerLines(state, s, false);
    s.PlayVol = 0;
    EXPECT_EQ(applyMixer(mixer, state, s), "");
    // Line capture refuses writes; PlayVol 0 already matched its raw 0, so nothing was written,
    // while 100 needs a write, fails, and zeroes MixerLineIn.
    s.PlayVol = 100;
    EXPECT_EQ(applyMixer(mixer, state, s), lineInSetFailed);
    EXPECT_EQ(s.MixerLineIn, 0);
}

TEST_F(ThreeLineCard, MuteLineFailures) {
    FakeMixer noSwitch;
    noSwitch.devices = {{"hw:0", {playback("PCM"), {"Line", 0, true, true, false, true}}}};
    MixerState st;
    scanMixerLines(noSwitch, 0, st);
    s.MixerMute = 2;
    EXPECT_EQ(applyMixer(noSwitch, st, s), muteGetFailed);
    EXPECT_EQ(s.MixerMute, 0);

    mixer.unwritable.insert("Line");
    // Line-in is set to none, so only the mute switch reaches the unwritable Line.
    s.MixerLineIn = 0;
    s.MixerMute = 2;
    state.muted = 1;
    EXPECT_EQ(applyMixer(mixer, state, s), muteSetFailed);
    EXPECT_EQ(s.MixerMute, 0);
}

// The level remembered for a line, -1 when none is.
int32_t rememberedRaw(const MixerState& state, const std::string& element, MixerSide side) {
    // Linear search by element and side; -1 marks a missing entry because raw values start at 0.
    for (const RememberedLevel& r : state.remembered) {
        if (r.target.element == element && r.target.side == side) return r.raw;
    }
    return -1;
}

TEST_F(ThreeLineCard, RestorePutsBackTheLevelsFoundAtStartAndMutesOnExit) {
    pickMixerLines(state, s, false);
    s.MixerMute = 2;
    mixer.value(0, "Line", MixerSide::Capture) = 65535;
    mixer.value(0, "PCM", MixerSide::Playback) = 1000;
    rememberMixerLevels(mixer, state, s);
    EXPECT_EQ(rememberedRaw(state, "Line", MixerSide::Capture), 65535);
    EXPECT_EQ(rememberedRaw(state, "PCM", MixerSide::Playback), 1000);

    s.PlayVol = 3000;
    s.RecVol = 4000;
    EXPECT_EQ(applyMixer(mixer, state, s), "");
    restoreMixer(mixer, state, s);
    // Restore goes through a level: 65535 becomes 9999, which maps back to 65528; 1000 becomes 152
    // and then 996.
    EXPECT_EQ(mixer.value(0, "Line", MixerSide::Capture), 65528);  // level 9999
    EXPECT_EQ(mixer.value(0, "PCM", MixerSide::Playback), 996);    // level 152
    EXPECT_TRUE(mixer.isMuted(0, "Line", MixerSide::Playback));
    EXPECT_EQ(s.PlayVol, 3000);
    EXPECT_EQ(s.RecVol, 4000);

    s.MuteOnExit = 0;
    state.muted = 0;
    restoreMixer(mixer, state, s);
    EXPECT_FALSE(mixer.isMuted(0, "Line", MixerSide::Playback));
}

// A sound server that died takes its mixer along for a while: the lines are
// kept and set again once it answers.
TEST_F(ThreeLineCard, AMixerThatIsGoneForNowIsNotAFailingLine) {
    pickMixerLines(state, s, false);
    s.PlayVol = 10000;
    mixer.answering = false;
    // A mixer that does not answer counts as no failure: no text, no zeroed setting, no write.
    EXPECT_EQ(applyMixer(mixer, state, s), "");
    EXPECT_EQ(s.MixerLineIn, 3);
    EXPECT_EQ(s.MixerWaveOut, 1);
    EXPECT_EQ(mixer.writes, 0);

    mixer.answering = true;
    EXPECT_EQ(applyMixer(mixer, state, s), "");
    EXPECT_EQ(mixer.value(0, "Line", MixerSide::Capture), 65535);
}

TEST_F(ThreeLineCard, RememberingStopsSilentlyAtAnUnreadableLine) {
    pickMixerLines(state, s, false);
    mixer.unreadable.insert("Line");
    // Remembering reads line-in first and stops at the unreadable Line, zeroing only its setting.
    rememberMixerLevels(mixer, state, s);
    EXPECT_EQ(s.MixerLineIn, 0);
    EXPECT_EQ(s.MixerWaveOut, 1);
    EXPECT_EQ(rememberedRaw(state, "PCM", MixerSide::Playback), -1) << "not read after the failure";
}

TEST_F(ThreeLineCard, OnlyLinesTheProgramSetArePutBackWhateverTheNumbersSayNow) {
    pickMixerLines(state, s, false);
    mixer.value(0, "Line", MixerSide::Capture) = 1000;
    mixer.value(0, "PCM", MixerSide::Playback) = 2000;
    mixer.value(0, "Line", MixerSide::Playback) = 3000;
    rememberMixerLevels(mixer, state, s);

    // Remembered but never set (a start that ended early): left alone, even
    // when the numbers have changed meaning since.
    s.MixerWaveOut = 2;
    s.MixerLineIn = 1;
    // No line has been written yet, so restore writes nothing.
    restoreMixer(mixer, state, s);
    EXPECT_EQ(mixer.writes, 0);

    // Set, then the numbers move on: the set lines are the ones put back.
    pickMixerLines(state, s, false);
    s.PlayVol = 9000;
    s.RecVol = 9000;
    ASSERT_EQ(applyMixer(mixer, state, s), "");
    s.MixerWaveOut = 2;
    s.MixerLineIn = 0;
    // Only the lines apply wrote are put back, whatever the numbers say now: 1000 → level 152 →
    // 996, 2000 → 305 → 1998.
    restoreMixer(mixer, state, s);
    EXPECT_EQ(mixer.value(0, "Line", MixerSide::Capture), 996);  // level 152
    EXPECT_EQ(mixer.value(0, "PCM", MixerSide::Playback), 1998);  // level 305
    EXPECT_EQ(mixer.value(0, "Line", MixerSide::Playback), 3000) << "never set";
}

TEST_F(ThreeLineCard, ALineFirstSetLaterIsRememberedBeforeItsFirstWrite) {
    pickMixerLines(state, s, false);
    rememberMixerLevels(mixer, state, s);
    mixer.value(0, "Line", MixerSide::Playback) = 4000;
    s.MixerWaveOut = 2;  // chosen in the Mixer setting dialog
    s.RecVol = 10000;
    // Line playback becomes wave-out only now; apply keeps its 4000 before the first write, and
    // restore gives 4000 → level 610 → 3997.
    ASSERT_EQ(applyMixer(mixer, state, s), "");
    EXPECT_EQ(mixer.value(0, "Line", MixerSide::Playback), 65535);
    restoreMixer(mixer, state, s);
    EXPECT_EQ(mixer.value(0, "Line", MixerSide::Playback), 3997);  // level 610
}

// A server frozen between the check and the write: refused calls, and the
// device no longer answers.
class FreezingMixer : public FakeMixer {
public:
    // Refuses the write and stops answering at once, like a server that freezes mid-way.
    bool setVolume(const MixerTarget&, long) override {
        answering = false;
        return false;
    }
};

TEST(MixerLines, AServerThatStopsAnsweringMidWayIsNoFailingLine) {
    FreezingMixer mixer;
    mixer.devices = {{"default", {playback("Master"), capture("Capture")}}};
    MixerState state;
    scanMixerLines(mixer, 0, state);
    Settings s;
    pickMixerLines(state, s, false);
    s.PlayVol = 100;
    // The refused write is not reported because the mixer no longer answers, and MixerLineIn keeps
    // 2.
    EXPECT_EQ(applyMixer(mixer, state, s), "");
    EXPECT_EQ(s.MixerLineIn, 2) << "kept for when it answers again";
    mixer.answering = true;
    s.MixerLineIn = 2;
    rememberMixerLevels(mixer, state, s);
    mixer.answering = false;
    s.MixerWaveOut = 1;
    rememberMixerLevels(mixer, state, s);
    EXPECT_EQ(s.MixerWaveOut, 1) << "an unanswered read at start zeroes nothing";
}

TEST(MixerBalance, TheLoudestChannelTakesTheLevelAndTheOthersFollowInProportion) {
    struct Case {
        std::vector<long> channels;
        long loudest, min;
        std::vector<long> expected;
    };
    const Case cases[] = {
        {{65536, 32768}, 16384, 0, {16384, 8192}},  // left full, right half: kept
        {{1000, 3000}, 6000, 0, {2000, 6000}},      // the louder may be any channel
        {{20, 20}, 31, 0, {31, 31}},
        {{0, 0}, 500, 0, {500, 500}},               // silence holds no balance
        {{-10, 40}, 90, -10, {-10, 90}},            // in proportion above the minimum
        {{7}, 3, 0, {3}},
        {{30000, 10000}, 0, 0, {0, 0}},
    };
    // Each channel's distance above min is scaled by one factor so the loudest lands on the given
    // level: 1000 and 3000 towards 6000 double to 2000 and 6000. Equal zero channels all take the
    // level.
    for (const Case& c : cases) EXPECT_EQ(balancedVolumes(c.channels, c.loudest, c.min), c.expected);
}

TEST(MixerDevices, TheSettingsDeviceIsFoundByItsNameWhereverItIsListed) {
    FakeMixer mixer;
    mixer.devices = {{"default", {}}, {"USB (hw:CARD=Dongle)", {}, "hw:CARD=Dongle"},
                     {"Card (hw:CARD=PCH)", {}, "hw:CARD=PCH"}};
    struct Case {
        int32_t number;
        std::string name;
        int32_t found;
        std::string nameAfter;
    };
    const Case cases[] = {
        {1, "hw:CARD=PCH", 2, "hw:CARD=PCH"},  // another card came before it
        {0, "default", 0, "default"},
        {2, "hw:CARD=Gone", -1, "hw:CARD=Gone"},  // not there: no other card instead
        {1, "", 1, "hw:CARD=Dongle"},             // a file of an older copy: the number
        {7, "", 7, ""},
    };
    for (const Case& c : cases) {
        Settings s;
        s.MixerDevice = c.number;
        s.MixerDeviceName = c.name;
        // The name is looked for wherever the device is listed. A missing name returns -1 and
        // keeps the name. An empty name falls back to the number, filling in that device's name
        // when one is listed.
        EXPECT_EQ(findMixerDevice(mixer, s), c.found) << c.name;
        EXPECT_EQ(s.MixerDeviceName, c.nameAfter) << c.name;
        if (c.found >= 0) {
            EXPECT_EQ(s.MixerDevice, c.found) << c.name;
        }
    }
}

TEST(MixerLines, NumbersOutsideTheListAndNoMixerAreSkipped) {
    NoMixer none;
    MixerState state;
    // NoMixer yields no lines, so numbers pointing past the empty list are skipped and left as
    // they are, and no call reports a failure.
    scanMixerLines(none, 0, state);
    EXPECT_TRUE(state.lines.empty());
    Settings s;
    s.MixerLineIn = 4;
    s.MixerWaveOut = 1;
    s.MixerMute = 2;
    EXPECT_EQ(applyMixer(none, state, s), "");
    EXPECT_EQ(s.MixerLineIn, 4);
    rememberMixerLevels(none, state, s);
    restoreMixer(none, state, s);
    EXPECT_EQ(s.MixerWaveOut, 1);
}

}  // namespace
