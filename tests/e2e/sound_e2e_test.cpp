// Plays a side buffer through the real sound layer while recording runs; the
// private server's null sink hands the output back as the capture input.
#include "app/settings_file.h"
#include "sound/rtaudio_backend.h"
#include "support/scripted_prompts.h"
#include "support/startable_settings.h"
#include "support/temp_dir.h"

#include "app/main_window.h"

#include <gtest/gtest.h>
#include <QAbstractButton>
#include <QApplication>

#include <chrono>
#include <cmath>
#include <cstdlib>
#include <functional>
#include <thread>

namespace {

constexpr int32_t rate = 8000;

// Runs the window's events until `done` holds or 20 s have passed.
bool runEventsUntil(const std::function<bool()>& done) {
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (!done()) {
        if (std::chrono::steady_clock::now() > end) return false;
        QApplication::processEvents();
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    return true;
}

// Power of the samples at `hz`, per sample.
double powerAt(const int8_t* s, int32_t n, double hz) {
    const double w = 2 * M_PI * hz / rate;
    double re = 0, im = 0;
    for (int32_t i = 0; i < n; ++i) {
        re += s[i] * std::cos(w * i);
        im += s[i] * std::sin(w * i);
    }
    return (re * re + im * im) / n / n;
}

double rms(const int8_t* s, int32_t n) {
    double sum = 0;
    for (int32_t i = 0; i < n; ++i) sum += double(s[i]) * s[i];
    return std::sqrt(sum / n);
}

TEST(SoundEndToEnd, PlayedToneComesBackIntoTheMainBuffer) {
    if (!std::getenv("PULSE_SERVER")) GTEST_SKIP() << "needs the private sound server of scripts/test.sh";

    TempDir dir;
    ScriptedPrompts prompts;
    AppState state;
    state.workingDir = dir.path();
    Settings s = startableSettings(dir.path());
    s.SampleRate = rate;
    s.Period = 10;
    s.FullDuplex = 1;
    s.LoopRecording = 0;
    s.PlaySpeed = 1;
    s.PlayPlus = 1;
    s.TonePlus = 0;
    writeFile(dir / "pingvale.ini", formatSettingsFile(s));

    const std::unique_ptr<AudioBackend> card = makeRtAudioBackend();
    auto window = std::make_unique<CMainDlg>(state, prompts, *card);
    ASSERT_TRUE(window->OnInitDialog()) << (prompts.messages.empty() ? "" : prompts.messages[0].text);
    ASSERT_EQ(state.settings.FullDuplex, 1) << "the card did not probe full duplex";

    // Side buffer 01: two seconds of a 1000 Hz tone.
    SampleBuffer& tone = state.store.buffers[1];
    tone.length = 2 * rate;
    tone.data = std::make_unique<int8_t[]>(static_cast<size_t>(tone.length));
    for (int32_t i = 0; i < tone.length; ++i)
        tone.data[i] = static_cast<int8_t>(std::lround(100 * std::sin(2 * M_PI * 1000 * i / rate)));
    tone.viewStart = 0;

    window->button(Ctl::Record)->click();
    ASSERT_EQ(state.RecordState, 1);
    // A null sink's monitor may take a moment before it delivers samples.
    ASSERT_TRUE(runEventsUntil([&] { return state.CaptureWritePos >= rate; }));
    const int32_t toneFrom = state.CaptureWritePos;  // recorded before the tone began

    window->button(static_cast<Ctl>(1001))->click();
    window->button(Ctl::Play)->click();
    ASSERT_EQ(state.PlayState, 1);
    EXPECT_EQ(state.RecordState, 1);  // full duplex: the recording goes on
    ASSERT_TRUE(runEventsUntil([&] { return state.CaptureWritePos >= toneFrom + 3 * rate; }));
    const int32_t recorded = state.CaptureWritePos;
    window->button(Ctl::Stop)->click();
    window->button(Ctl::Record)->click();
    ASSERT_EQ(state.RecordState, 0);

    const SampleBuffer& main = state.store.main();
    ASSERT_GT(toneFrom, 4000);
    ASSERT_GT(recorded, toneFrom + 2 * rate);
    // Before the tone began: silence.
    EXPECT_LT(rms(main.data.get(), toneFrom - 2000), 2.0);
    // The last recorded second: a clear peak at 1000 Hz.
    const int8_t* tail = main.data.get() + recorded - rate;
    const double peak = powerAt(tail, rate, 1000);
    EXPECT_GT(rms(tail, rate), 20.0);
    for (double hz = 200; hz <= 3800; hz += 100) {
        if (std::abs(hz - 1000) < 150) continue;
        EXPECT_GT(peak, 100 * powerAt(tail, rate, hz)) << hz << " Hz";
    }
    // Beyond what was recorded, across the end of the buffer: silence.
    EXPECT_EQ(rms(main.data.get() + recorded + 1, main.length - recorded - 1), 0.0);
    EXPECT_TRUE(prompts.messages.empty() || prompts.messages[0].caption != "Error");

    window->shutdown(0);
    window.reset();
}

}  // namespace
