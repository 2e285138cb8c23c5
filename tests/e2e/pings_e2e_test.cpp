// A simulated meteor-scatter minute played into the private server's null
// sink while the real main window records its monitor through the real sound
// layer: the live search lists the pings, the view ticks them, and a click
// on a row makes its ping the block.
#include "analysis/pings_controller.h"
#include "analysis/pings_window.h"
#include "app/main_window.h"
#include "app/settings_file.h"
#include "sound/rtaudio_backend.h"
#include "support/main_window_fixture.h"
#include "support/scripted_prompts.h"
#include "support/simulated_pings.h"
#include "support/startable_settings.h"
#include "support/temp_dir.h"
#include "view/view_style.h"
#include "view/wave_geometry.h"

#include <gtest/gtest.h>
#include <QAbstractButton>
#include <QApplication>
#include <QTableView>

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <functional>
#include <thread>

namespace {

constexpr int32_t rate = 22050;

TEST(PingsEndToEnd, PingsPlayedIntoTheSinkAreListedTickedAndShownFromTheList) {
    if (!std::getenv("PULSE_SERVER")) GTEST_SKIP() << "needs the private sound server of scripts/test.sh";
    if (std::system("command -v paplay >/dev/null") != 0) GTEST_SKIP() << "needs paplay";

    TempDir dir;
    MeteorSimOptions sim = strongPings(rate, 3, 9, 77);
    // The recording begins a second into the file, amid the noise, as with
    // a receiver; the first ping comes a few seconds in.
    std::vector<SimulatedPing> truth;
    for (sim.seed = 77; planPings(sim).front().start < 3 * rate;) ++sim.seed;
    const std::filesystem::path wav = dir / "pings.wav";
    ASSERT_EQ(writeSimulation(sim, wav, std::nullopt, &truth), "");
    ASSERT_EQ(truth.size(), 3u);

    ScriptedPrompts prompts;
    AppState state;
    state.workingDir = dir.path();
    Settings s = startableSettings(dir.path());
    s.SampleRate = rate;
    s.Period = 30;
    s.FullDuplex = 1;
    writeFile(dir / "pingvale.ini", formatSettingsFile(s));
    const std::unique_ptr<AudioBackend> card = makeRtAudioBackend();
    auto window = std::make_unique<CMainDlg>(state, prompts, *card);
    ASSERT_TRUE(window->OnInitDialog()) << (prompts.messages.empty() ? "" : prompts.messages[0].text);
    window->show();
    PingsController& pings = window->pings();
    pings.openWindow();

    std::atomic<bool> played{false};
    std::thread player([&] {
        const std::string command = "paplay --device=radio '" + wav.string() + "'";
        EXPECT_EQ(std::system(command.c_str()), 0);
        played = true;
    });
    runEventsUntil([] { return false; }, std::chrono::seconds(1));
    window->button(Ctl::Record)->click();
    EXPECT_EQ(state.RecordState, 1);
    const bool ended = runEventsUntil([&] { return played.load(); }, std::chrono::seconds(40));
    player.join();
    ASSERT_TRUE(ended);
    // The last ping's end, then the search's look behind it.
    runEventsUntil([] { return false; }, std::chrono::seconds(1));

    std::vector<const LogEntry*> strong;
    int newestStrongRow = -1;  // rows are newest first
    for (size_t i = 0; i < pings.log().size(); ++i) {
        const LogEntry& e = pings.log().at(i);
        if (!e.snrDb || *e.snrDb < 10) continue;
        strong.push_back(&e);
        newestStrongRow = static_cast<int>(pings.log().size() - 1 - i);
    }
    std::string listed;
    for (size_t i = 0; i < pings.log().size(); ++i) {
        const LogEntry& e = pings.log().at(i);
        listed += std::to_string(e.mark.start) + " " + std::to_string(e.lengthMs) + " ms " +
                  std::to_string(e.snrDb.value_or(0)) + " dB\n";
    }
    ASSERT_EQ(strong.size(), truth.size()) << listed;
    for (size_t i = 1; i < strong.size(); ++i) {
        // As far apart as they were played.
        const double apart = static_cast<double>((strong[i]->mark.start - strong[i - 1]->mark.start)) / rate;
        const double planned = static_cast<double>(truth[i].start - truth[i - 1].start) / rate;
        EXPECT_NEAR(apart, planned, 0.05) << i;
        EXPECT_NEAR(*strong[i]->clockSeconds - *strong[i - 1]->clockSeconds, planned, 0.15) << i;
    }

    window->composeView();
    const SampleBuffer& main = state.store.main();
    const QRgb tick = colorFromSetting(state.settings.WavePlayPos) & 0xffffff;
    for (const LogEntry* e : strong) {
        const int x = markerColumn(main, e->mark.start);
        EXPECT_EQ(window->layers().viewLayer.pixel(x, 0) & 0xffffff, tick) << x;
    }

    // The last ping's row, clicked: its ping is the block and in view.
    QTableView* table = pings.window()->table();
    table->selectRow(newestStrongRow);
    ASSERT_TRUE(pings.showRow(newestStrongRow));
    const SampleMark& newest = strong.back()->mark;
    const int32_t margin = rate / 20;
    EXPECT_EQ(main.blockStart, (newest.start - margin + main.length) % main.length);
    EXPECT_EQ(main.blockEnd, (newest.end + margin) % main.length);
    EXPECT_GT(main.zoom, 1);
    EXPECT_TRUE(table->isVisible());

    window->button(Ctl::Record)->click();
    EXPECT_TRUE(prompts.messages.empty() || prompts.messages[0].caption != "Error");
    window->shutdown(0);
    window.reset();
}

}  // namespace
