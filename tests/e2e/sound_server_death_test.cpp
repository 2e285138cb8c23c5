// The sound server dies while the window records and plays in full duplex,
// then comes back: the recording so far stays, the operator is told, nothing
// spins, and Record works again.
#include "support/startable_settings.h"
#include "app/main_window.h"
#include "app/settings_file.h"
#include "private_sound_server.h"
#include "sound/rtaudio_backend.h"
#include "support/scripted_prompts.h"
#include "support/temp_dir.h"

#include <gtest/gtest.h>
#include <sys/resource.h>
#include <QAbstractButton>
#include <QApplication>

#include <chrono>
#include <cmath>
#include <cstdlib>
#include <functional>
#include <thread>
#include <vector>

namespace {

// The sample rate written to the settings. Positions are counted in samples, so 2 * rate is two
// seconds.
constexpr int32_t rate = 8000;

// Runs Qt events on this thread so the window's handlers can act, and gives up after 30 s with
// false.
bool runEventsUntil(const std::function<bool()>& done) {
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    while (!done()) {
        if (std::chrono::steady_clock::now() > end) return false;
        QApplication::processEvents();
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    return true;
}

// User plus system CPU time of the whole process, so a busy audio thread counts as well as the
// test's own.
double processCpuSeconds() {
    rusage use{};
    getrusage(RUSAGE_SELF, &use);
    const auto seconds = [](const timeval& t) { return static_cast<double>(t.tv_sec) + t.tv_usec / 1e6; };
    return seconds(use.ru_utime) + seconds(use.ru_stime);
}

// True only for a message whose caption is "Error" and whose text matches exactly. Other messages
// and their order do not matter.
bool hasErrorMessage(const ScriptedPrompts& prompts, const std::string& text) {
    for (const auto& m : prompts.messages) {
        if (m.caption == "Error" && m.text == text) return true;
    }
    return false;
}

TEST(SoundServerDeath, RecordingKeepsItsSamplesAndRecordWorksWhenTheServerIsBack) {
    if (!std::getenv("PULSE_SERVER")) GTEST_SKIP() << "needs the private sound server of scripts/test.sh";

    TempDir dir;
    PrivateSoundServer server(dir / "server");
    ASSERT_TRUE(server.start()) << "pulseaudio did not start";
    const SoundServerVariable variable(server.address());

    ScriptedPrompts prompts;
    AppState state;
    state.workingDir = dir.path();
    Settings s = startableSettings(dir.path());
    s.SampleRate = rate;
    s.Period = 10;
    s.FullDuplex = 1;
    s.LoopRecording = 1;  // a callback running free would lap the buffer
    s.PlaySpeed = 1;
    s.PlayPlus = 1;
    s.TonePlus = 0;
    writeFile(dir / "pingvale.ini", formatSettingsFile(s));

    const std::unique_ptr<AudioBackend> card = makeRtAudioBackend();
    auto window = std::make_unique<CMainDlg>(state, prompts, *card);
    ASSERT_TRUE(window->OnInitDialog())
        << (prompts.messages.empty() ? "" : prompts.messages[0].text + ": " + prompts.messages[0].detail);
    ASSERT_EQ(state.settings.FullDuplex, 1) << "the card did not probe full duplex";

    // Side buffer 01: a sweeping tone, played into the sink the recording hears,
    // so every stretch of the recording differs from every other.
    SampleBuffer& tone = state.store.buffers[1];
    // Twenty seconds of tone, so playback is still going when the server is killed after about two
    // seconds.
    tone.length = 20 * rate;
    tone.data = std::make_unique<int8_t[]>(static_cast<size_t>(tone.length));
    // The factor in the phase grows from 300 at sample 0 to 500 at sample 8000. An amplitude of
    // 100 stays inside int8_t.
    for (int32_t i = 0; i < tone.length; ++i)
        tone.data[i] =
            static_cast<int8_t>(std::lround(100 * std::sin(2 * M_PI * (300 + i / 40.0) * i / rate)));
    tone.viewStart = 0;
    window->button(Ctl::Record)->click();
    window->button(static_cast<Ctl>(1001))->click();
    window->button(Ctl::Play)->click();
    ASSERT_EQ(state.RecordState, 1);
    ASSERT_EQ(state.PlayState, 1);
    // Two seconds of capture, so `before` holds real samples and not only an empty start.
    ASSERT_TRUE(runEventsUntil([&] { return state.CaptureWritePos >= 2 * rate; }));

    // What was recorded so far; the worker writes only beyond it.
    const int32_t recorded = state.CaptureWritePos;
    const SampleBuffer& main = state.store.main();
    // The prefix is copied before the kill, so the comparison further down catches any overwrite
    // of it after the failure.
    const std::vector<int8_t> before(main.data.get(), main.data.get() + recorded);

    server.kill();
    // The Record button's label going back to "&Record" shows that the window reset its controls,
    // not only its state.
    ASSERT_TRUE(runEventsUntil([&] {
        return hasErrorMessage(prompts, "Recording stopped: the sound device failed.") &&
               window->button(Ctl::Record)->text() == "&Record";
    }));
    EXPECT_EQ(state.RecordState, 0);
    // Every error shown carries a non-empty detail as well.
    for (const auto& m : prompts.messages) {
        if (m.caption == "Error") {
            EXPECT_FALSE(m.detail.empty()) << m.text;
        }
    }
    // Playback fails on its own path, so the test waits for its state and its own message
    // separately.
    ASSERT_TRUE(runEventsUntil([&] {
        return state.PlayState == 0 && hasErrorMessage(prompts, "Playback stopped: the sound device failed.");
    }));

    // Idle afterwards: no thread spins on the dead streams.
    const double cpuFrom = processCpuSeconds();
    const auto wallFrom = std::chrono::steady_clock::now();
    runEventsUntil([&] { return std::chrono::steady_clock::now() - wallFrom > std::chrono::seconds(2); });
    const double wall = std::chrono::duration<double>(std::chrono::steady_clock::now() - wallFrom).count();
    // A thread spinning on a dead stream would use about one CPU second per wall second. Half of
    // the wall time leaves room for ordinary event work.
    EXPECT_LT(processCpuSeconds() - cpuFrom, 0.5 * wall);

    EXPECT_TRUE(std::equal(before.begin(), before.end(), main.data.get()))
        << "the recorded part of the Main Buffer changed after the failure";
    // The side buffer is neither freed nor shortened by the failure.
    EXPECT_EQ(tone.length, 20 * rate);

    // The server comes back: Record opens the devices again.
    ASSERT_TRUE(server.start());
    window->button(Ctl::Record)->click();
    ASSERT_EQ(state.RecordState, 1) << (prompts.messages.empty() ? ""
                                                                 : prompts.messages.back().text + ": " +
                                                                       prompts.messages.back().detail);
    // One second captured shows that the reopened stream delivers samples.
    ASSERT_TRUE(runEventsUntil([&] { return state.CaptureWritePos >= rate; }));
    window->button(Ctl::Record)->click();
    EXPECT_EQ(state.RecordState, 0);

    // The window is shut down before it is destroyed.
    window->shutdown(0);
    window.reset();
}

}  // namespace
