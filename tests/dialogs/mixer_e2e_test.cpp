// The real ALSA mixer on the private PulseAudio server of scripts/test.sh:
// ALSA's "default" device is the server's mixer, its "Capture" the default
// source. Levels are read back with pactl, as another program sees them.
#include "dialogs/mixer.h"
#include "dialogs/mixer_control.h"
#include "settings_on_disk.h"
#include "support/main_window_fixture.h"
#include "support/temp_dir.h"
#include "view/scroll_request.h"

#include <QProcess>
#include <QRegularExpression>
#include <cstdlib>

namespace {

// Runs pactl to the end with LC_ALL=C, so its output stays in the untranslated form the patterns
// below match. If pactl has not finished within 20 seconds, the result is an empty string, which
// every reader here treats as unreadable.
QString pactl(const QStringList& arguments) {
    QProcess p;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("LC_ALL", "C");
    p.setProcessEnvironment(env);
    p.start("pactl", arguments);
    if (!p.waitForFinished(20000)) return {};
    return QString::fromUtf8(p.readAllStandardOutput());
}

// From "source" this builds "get-source-volume @DEFAULT_SOURCE@" and takes the first raw volume,
// the digits between a colon and a slash, which is the first channel's value. It returns -1 when
// pactl failed or printed nothing that matches; the tests use that to tell whether the server can
// be reached.
long volumeOf(const char* what) {
    const QString out =
        pactl({QString("get-%1-volume").arg(what), QString("@DEFAULT_%1@").arg(what).toUpper()});
    const QRegularExpressionMatch m = QRegularExpression(R"(:\s*(\d+)\s*/)").match(out);
    return m.hasMatch() ? m.captured(1).toLong() : -1;
}

long sourceVolume() { return volumeOf("source"); }

// Each channel's volume of the default source, in channel order.
std::vector<long> sourceChannels() {
    const QString out = pactl({"get-source-volume", "@DEFAULT_SOURCE@"});
    std::vector<long> channels;
    // globalMatch collects one "N /" per channel, in the order pactl prints them; a failed pactl
    // gives an empty vector.
    QRegularExpressionMatchIterator it = QRegularExpression(R"(:\s*(\d+)\s*/)").globalMatch(out);
    while (it.hasNext()) channels.push_back(it.next().captured(1).toLong());
    return channels;
}

// Any "yes" in the output counts as muted, so an empty output from a failed pactl reads as not
// muted.
bool sourceMuted() { return pactl({"get-source-mute", "@DEFAULT_SOURCE@"}).contains("yes"); }

// The exit status is ignored; callers check the outcome with the readers above.
void setSourceVolume(long v) { pactl({"set-source-volume", "@DEFAULT_SOURCE@", QString::number(v)}); }

// Leaves the shared server as it was found, for the other sound tests.
class ServerLevelsKept {
public:
    // Both levels are read when the object is built, so it must be made before the test changes
    // anything. A level that could not be read (-1) is not written back.
    ServerLevelsKept() : source_(volumeOf("source")), sink_(volumeOf("sink")) {}
    ~ServerLevelsKept() {
        // The source is unmuted every time, because a test's MuteOnExit leaves it muted.
        pactl({"set-source-mute", "@DEFAULT_SOURCE@", "0"});
        if (source_ >= 0) pactl({"set-source-volume", "@DEFAULT_SOURCE@", QString::number(source_)});
        if (sink_ >= 0) pactl({"set-sink-volume", "@DEFAULT_SINK@", QString::number(sink_)});
    }

private:
    long source_;
    long sink_;
};

class MixerEndToEndTest : public MainWindowTest {
protected:
    // Runs the window's exit path if the test did not, so no window outlives its test without
    // shutting down.
    ~MixerEndToEndTest() override {
        if (!window->hasShutDown()) window->shutdown(0);
    }
};

TEST_F(MixerEndToEndTest, RecVolDrivesTheServersSourceAndExitRestoresIt) {
    if (!std::getenv("PULSE_SERVER")) GTEST_SKIP() << "needs the private sound server of scripts/test.sh";
    if (sourceVolume() < 0) GTEST_SKIP() << "pactl cannot read the private server";

    const ServerLevelsKept kept;
    // A known level, 20000, is set before the window starts, because at exit the window must put
    // back the level it found at start.
    setSourceVolume(20000);
    pactl({"set-source-mute", "@DEFAULT_SOURCE@", "0"});
    const std::unique_ptr<Mixer> mixer = makeAlsaMixer();
    ASSERT_NE(mixer, nullptr);
    ASSERT_FALSE(mixer->deviceNames().empty());
    EXPECT_EQ(mixer->deviceNames()[0], "default");
    // The window drives the very Mixer object that the test queries for its range below.
    window->setMixer(*mixer);

    // The settings the defaults pick, with the recording line as the mute line.
    MixerState lines;
    // MixerLineIn is a 1-based index into lines.lines, with 0 for none; hence the -1 when reading
    // the picked line's text.
    scanMixerLines(*mixer, 0, lines);
    Settings picked;
    pickMixerLines(lines, picked, false);
    ASSERT_NE(picked.MixerLineIn, 0) << "no [Capture] line on the server's mixer";
    EXPECT_EQ(lines.lines[static_cast<size_t>(picked.MixerLineIn - 1)].text, "[Capture] Capture");
    writeSettingsFile(dir, [&](Settings& s) {
        s.MixerLineIn = picked.MixerLineIn;
        s.MixerWaveOut = picked.MixerWaveOut;
        // The capture line doubles as the mute line, so MuteOnExit has a line to mute at shutdown.
        s.MixerMute = picked.MixerLineIn;
        s.MuteOnExit = 1;
    });

    ASSERT_TRUE(start());
    // The element's range lets expected() turn a 0..10000 slider level into the server's raw
    // value, through levelToRaw and then rawToElement.
    const std::optional<MixerVolume> range = mixer->volume({0, "Capture", 0, MixerSide::Capture});
    ASSERT_TRUE(range);
    const auto expected = [&](int32_t level) {
        return rawToElement(levelToRaw(level), *range);
    };
    // The test polls with waitFor instead of reading once, since the level is seen only through
    // pactl on the server.
    const auto sourceBecomes = [](long v) { return waitFor([v] { return sourceVolume() == v; }); };
    // The default level is the server's nominal 100 %, as other programs record.
    EXPECT_EQ(expected(5000), 65536);
    EXPECT_TRUE(sourceBecomes(expected(5000)));

    // A ThumbTrack request at position 8000 moves the recording slider to level 8000.
    window->OnHScroll(static_cast<int>(ScrollRequest::ThumbTrack), 8000, Ctl::RecVolSlider);
    EXPECT_TRUE(sourceBecomes(expected(8000))) << sourceVolume();
    // The top of the scale is the server's 150 %, which ALSA's plugin cannot set.
    window->OnHScroll(static_cast<int>(ScrollRequest::ThumbTrack), 10000, Ctl::RecVolSlider);
    // 98304 is 1.5 × 65536, the value that level 5000 maps to.
    EXPECT_TRUE(sourceBecomes(98304)) << sourceVolume();
    // The slider goes back to 8000, so the timer check below compares against a level the server
    // does take.
    window->OnHScroll(static_cast<int>(ScrollRequest::ThumbTrack), 8000, Ctl::RecVolSlider);

    // Another program turns the source down; the timer turns it back up.
    setSourceVolume(1000);
    // Each poll runs one timer tick, which writes the slider's level again once the source differs
    // from it.
    EXPECT_TRUE(waitFor([&] {
        window->onMainTimer();
        return sourceVolume() == expected(8000);
    })) << sourceVolume();

    // Exit puts back the 20000 found at start, within 20 for rounding, and then mutes the line
    // because MuteOnExit is set.
    window->shutdown(1);
    EXPECT_NEAR(sourceVolume(), 20000, 20) << "the level found at start";
    EXPECT_TRUE(sourceMuted()) << "MuteOnExit";
}

TEST_F(MixerEndToEndTest, SettingALevelKeepsTheOperatorsBalance) {
    if (!std::getenv("PULSE_SERVER")) GTEST_SKIP() << "needs the private sound server of scripts/test.sh";
    const ServerLevelsKept kept;
    // Sets the left channel to 40000 and the right to 20000; a source that is not stereo skips the
    // test.
    pactl({"set-source-volume", "@DEFAULT_SOURCE@", "40000", "20000"});
    if (sourceChannels().size() != 2) GTEST_SKIP() << "the default source is not stereo";
    const std::unique_ptr<Mixer> mixer = makeAlsaMixer();
    const MixerTarget capture{0, "Capture", 0, MixerSide::Capture};
    const std::optional<MixerVolume> before = mixer->volume(capture);
    ASSERT_TRUE(before);
    EXPECT_EQ(before->value, 40000) << "the loudest channel";

    // Setting 30000 scales both channels by 30000/40000, so the right channel becomes 15000 and
    // the 2:1 balance stays.
    ASSERT_TRUE(mixer->setVolume(capture, 30000));
    EXPECT_TRUE(waitFor([] { return sourceChannels() == std::vector<long>{30000, 15000}; }))
        << sourceChannels()[0] << " " << sourceChannels()[1];
}

}  // namespace

namespace {

// A second private server of its own, which the test may stop and start
// again without disturbing the others; PULSE_SERVER points at it meanwhile.
class SpareServer {
public:
    // previous_ is initialised before dir_ and holds the earlier PULSE_SERVER for the destructor;
    // the constructor body then points PULSE_SERVER at a socket inside dir_.
    SpareServer() : previous_(std::getenv("PULSE_SERVER")) {
        setenv("PULSE_SERVER", ("unix:" + (dir_ / "native").string()).c_str(), 1);
    }
    ~SpareServer() {
        stop();
        setenv("PULSE_SERVER", previous_.c_str(), 1);
    }
    bool start() {
        QProcess p;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        // XDG_RUNTIME_DIR and HOME in the temporary directory keep this daemon's files apart from
        // those of the shared server.
        env.insert("XDG_RUNTIME_DIR", QString::fromStdString(dir_.path().string()));
        env.insert("HOME", QString::fromStdString(dir_.path().string()));
        p.setProcessEnvironment(env);
        // --exit-idle-time=-1 keeps the idle daemon running. The null sink gives it a default
        // source, and the socket is the one PULSE_SERVER names.
        p.start("pulseaudio", {"--daemonize=yes", "--exit-idle-time=-1", "-n", "--use-pid-file=yes",
                               "--load=module-null-sink sink_name=spare",
                               QString::fromStdString("--load=module-native-protocol-unix socket=" +
                                                      (dir_ / "native").string())});
        // With --daemonize the process returns once it has forked, so readiness is checked by
        // polling until pactl reads a source through the new socket.
        if (!p.waitForFinished(20000) || p.exitCode() != 0) return false;
        return waitFor([] { return volumeOf("source") >= 0; });
    }
    // Waits until the source cannot be read any more, so a following start() does not meet the old
    // daemon still on the socket.
    void stop() {
        pactl({"exit"});
        waitFor([] { return volumeOf("source") < 0; });
    }

private:
    std::string previous_;
    TempDir dir_;
};

// The server not up yet at start: "default" keeps its place, so that the
// device numbers of the cards do not move and a stored MixerDevice means
// the same device.
TEST(MixerDevices, DefaultIsListedFirstWhileTheServerIsNotUp) {
    const TempDir dir;
    const char* previous = std::getenv("PULSE_SERVER");
    const std::string saved = previous ? previous : "";
    // A socket path in an empty directory, so no server answers.
    setenv("PULSE_SERVER", ("unix:" + (dir / "nothing-here").string()).c_str(), 1);
    const std::unique_ptr<Mixer> mixer = makeAlsaMixer();
    ASSERT_NE(mixer, nullptr);
    ASSERT_FALSE(mixer->deviceIds().empty());
    EXPECT_EQ(mixer->deviceIds()[0], "default");
    EXPECT_EQ(mixer->deviceNames()[0], "default");
    // Device 0 is still listed as "default", but it cannot be reached and offers no elements.
    EXPECT_FALSE(mixer->reachable(0));
    EXPECT_TRUE(mixer->elements(0).empty());
    // Puts PULSE_SERVER back, or removes it, for the tests that follow.
    if (previous) {
        setenv("PULSE_SERVER", saved.c_str(), 1);
    } else {
        unsetenv("PULSE_SERVER");
    }
}

TEST(MixerServerRestart, LevelsAreSetAgainOnARestartedServer) {
    if (!std::getenv("PULSE_SERVER")) GTEST_SKIP() << "needs the private sound server of scripts/test.sh";
    SpareServer server;
    if (!server.start()) GTEST_SKIP() << "cannot start a second private sound server";

    const std::unique_ptr<Mixer> mixer = makeAlsaMixer();
    ASSERT_NE(mixer, nullptr);
    MixerState state;
    scanMixerLines(*mixer, 0, state);
    Settings s;
    pickMixerLines(state, s, false);
    ASSERT_NE(s.MixerLineIn, 0);
    const std::optional<MixerVolume> range = mixer->volume({0, "Capture", 0, MixerSide::Capture});
    ASSERT_TRUE(range);
    // PlayVol is the level the line-in line gets; applyMixer returns an empty string when every
    // line was set.
    s.PlayVol = 5000;
    EXPECT_EQ(applyMixer(*mixer, state, s), "");
    EXPECT_EQ(sourceVolume(), rawToElement(levelToRaw(5000), *range));

    // After the restart the same Mixer object must reach the new server, and applyMixer must not
    // clear MixerLineIn.
    server.stop();
    ASSERT_TRUE(server.start());
    s.PlayVol = 8000;
    EXPECT_EQ(applyMixer(*mixer, state, s), "");
    EXPECT_NE(s.MixerLineIn, 0);
    EXPECT_EQ(sourceVolume(), rawToElement(levelToRaw(8000), *range));
}

}  // namespace
