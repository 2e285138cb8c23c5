// The sound server stops answering without going away (SIGSTOP) while the
// window sends: the transmission ends with its message and the transmitter
// is unkeyed, no device or mixer call holds the window, and once the server
// goes on, Send works again. Sound counts as sent only when the sink's
// monitor hears it go on past what the stream takes at its start.
#include "app/main_window.h"
#include "app/settings_file.h"
#include "dialogs/mixer.h"
#include "dialogs/mixer_control.h"
#include "private_sound_server.h"
#include "sink_monitor.h"
#include "sound/rtaudio_backend.h"
#include "sound/time_limited_audio.h"
#include "support/scripted_prompts.h"
#include "support/startable_settings.h"
#include "support/temp_dir.h"
#include "transmit/fake_serial_lines.h"

#include <gtest/gtest.h>
#include <QAbstractButton>
#include <QApplication>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <optional>
#include <thread>

namespace {

using Clock = std::chrono::steady_clock;

// Notices a window thread held inside a call: the server is let go on after
// a long while, so that the test fails instead of hanging for good.
class HeldWindowWatch {
public:
    explicit HeldWindowWatch(PrivateSoundServer& server)
        : thread_([this, &server] {
              while (!done_) {
                  std::this_thread::sleep_for(std::chrono::milliseconds(50));
                  if (Clock::now() - Clock::time_point(Clock::duration(beat_.load())) > std::chrono::seconds(20)) {
                      held_ = true;
                      server.thaw();
                  }
              }
          }) {}
    ~HeldWindowWatch() {
        done_ = true;
        thread_.join();
    }
    void beat() { beat_ = Clock::now().time_since_epoch().count(); }
    bool held() const { return held_; }

private:
    std::atomic<Clock::rep> beat_{Clock::now().time_since_epoch().count()};
    std::atomic<bool> done_{false};
    std::atomic<bool> held_{false};
    std::thread thread_;
};

std::string allMessages(const ScriptedPrompts& prompts) {
    std::string all;
    for (const auto& m : prompts.messages) all += m.text + " (" + m.detail + "); ";
    return all;
}

// The transmit channel goes on sounding past what a stream takes at its
// start (a fraction of a second): some sound is heard 1.5 s after the first
// sound that came after `click`.
bool soundGoesOn(const SinkMonitor& monitor, SinkMonitor::Clock::time_point click, int32_t rate) {
    const std::optional<size_t> first = monitor.firstSound(1, click, SinkMonitor::Clock::time_point::max());
    return first && monitor.soundFrom(1, *first + static_cast<size_t>(rate) * 3 / 2);
}

bool hasMessage(const ScriptedPrompts& prompts, const std::string& text) {
    for (const auto& m : prompts.messages) {
        if (m.text == text) return true;
    }
    return false;
}

TEST(FrozenSoundServer, SendingEndsUnkeyedAndNothingHoldsTheWindow) {
    if (!std::getenv("PULSE_SERVER")) GTEST_SKIP() << "needs the private sound server of scripts/test.sh";
    for (int fullDuplex : {1, 0}) {
        SCOPED_TRACE(fullDuplex ? "full duplex" : "half duplex");
        TempDir dir;
        PrivateSoundServer server(dir / "server");
        ASSERT_TRUE(server.start()) << "pulseaudio did not start";
        const SoundServerVariable variable(server.address());
        // The line-in the program mutes while it sends is another sink's
        // monitor: the radio's own monitor keeps hearing what is sent.
        ASSERT_TRUE(server.pactl({"load-module", "module-null-sink", "sink_name=line"}));
        ASSERT_TRUE(server.pactl({"set-default-sink", "radio"}));
        ASSERT_TRUE(server.pactl({"set-default-source", "line.monitor"}));
        constexpr int32_t rate = 8000;
        SinkMonitor monitor("radio.monitor", rate);
        ASSERT_TRUE(monitor.waitForFrames(rate / 5, std::chrono::seconds(20))) << monitor.failure();
        HeldWindowWatch watch(server);
        const auto runEventsUntil = [&](const std::function<bool()>& done) {
            const auto end = Clock::now() + std::chrono::seconds(60);
            while (!done()) {
                if (Clock::now() > end) return false;
                QApplication::processEvents();
                watch.beat();
                std::this_thread::sleep_for(std::chrono::milliseconds(5));
            }
            return true;
        };

        // The recording level on the server's own mixer, which a transmission
        // sets to 0 and gives back.
        const std::unique_ptr<Mixer> mixer = makeAlsaMixer();
        MixerState lines;
        scanMixerLines(*mixer, 0, lines);
        Settings picked;
        pickMixerLines(lines, picked, false);
        ASSERT_NE(picked.MixerLineIn, 0) << "no [Capture] line on the server's mixer";

        ScriptedPrompts prompts;
        AppState state;
        state.workingDir = dir.path();
        Settings s = startableSettings(dir.path());
        s.SampleRate = rate;
        s.FullDuplex = fullDuplex;
        s.TXPort = "ttyUSB0";
        s.TXDelay = 0;
        s.MixerLineIn = picked.MixerLineIn;
        s.PlayVol = 6000;
        writeFile(dir / "pingvale.ini", formatSettingsFile(s));
        FakeSerialLines ptt;

        const std::unique_ptr<AudioBackend> card = makeRtAudioBackend();
        auto* limited = dynamic_cast<TimeLimitedAudio*>(card.get());
        ASSERT_NE(limited, nullptr);
        auto window = std::make_unique<CMainDlg>(state, prompts, *card);
        window->setSerialLines(ptt);
        window->setMixer(*mixer);
        window->setSleepFunction([](int) {});
        ASSERT_TRUE(window->OnInitDialog())
        << (prompts.messages.empty() ? "" : prompts.messages[0].text + ": " + prompts.messages[0].detail);
        ASSERT_EQ(state.settings.FullDuplex, fullDuplex);

        const auto firstClick = SinkMonitor::Clock::now();
        window->button(Ctl::Send1)->click();
        ASSERT_EQ(state.TxState, 1);
        ASSERT_TRUE(ptt.linesUp());
        ASSERT_EQ(state.settings.PlayVol, 0) << "the line-in level is held during the send";
        ASSERT_TRUE(runEventsUntil([&] { return soundGoesOn(monitor, firstClick, rate) || state.TxState != 1; }));
        ASSERT_TRUE(soundGoesOn(monitor, firstClick, rate))
            << "the sending was not heard going on: " << allMessages(prompts) << " TxState " << state.TxState;

        server.freeze();
        ASSERT_TRUE(runEventsUntil([&] {
            return hasMessage(prompts, "Sending stopped: the sound device failed.") && state.TxState == 0 &&
                   !ptt.linesUp() && window->button(Ctl::Send1)->text() == "Send &1";
        })) << "the transmitter stayed keyed: " << allMessages(prompts);
        EXPECT_EQ(state.settings.PlayVol, 6000) << "the held level is given back";

        // A new send while the server is still frozen keys nothing for long:
        // its device cannot be had, or its output takes nothing again.
        window->button(Ctl::Send1)->click();
        watch.beat();
        EXPECT_TRUE(runEventsUntil([&] { return state.TxState == 0 && !ptt.linesUp(); }));
        window->button(Ctl::SendStop)->click();
        watch.beat();
        window->button(Ctl::Record)->click();
        watch.beat();
        window->button(Ctl::Record)->click();
        watch.beat();
        EXPECT_FALSE(ptt.linesUp());
        EXPECT_FALSE(watch.held()) << "a device or mixer call held the window";

        // The server goes on: Send works again. A server just thawed on a
        // busy machine may still be too slow for the first try, which then
        // ends with the message; a send that stays keyed without sound fails.
        server.thaw();
        ASSERT_TRUE(runEventsUntil([&] { return !limited->hung(); }));
        bool soundWent = false;
        for (int attempt = 0; attempt < 3 && !soundWent; ++attempt) {
            prompts.messages.clear();
            window->button(Ctl::Send1)->click();
            ASSERT_EQ(state.TxState, 1) << allMessages(prompts);
            EXPECT_TRUE(ptt.linesUp());
            const auto click = SinkMonitor::Clock::now();
            ASSERT_TRUE(runEventsUntil([&] { return soundGoesOn(monitor, click, rate) || state.TxState == 0; }))
                << "keyed without sound: " << allMessages(prompts);
            soundWent = soundGoesOn(monitor, click, rate);
            window->button(Ctl::SendStop)->click();
            EXPECT_FALSE(ptt.linesUp());
            if (!soundWent) std::printf("[ note     ] a send after the thaw ended: %s\n", allMessages(prompts).c_str());
        }
        EXPECT_TRUE(soundWent) << allMessages(prompts);

        window->shutdown(0);
        window.reset();
    }
}

}  // namespace
