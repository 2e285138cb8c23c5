// A contact played into the private server's null sink period by period,
// the other station's text moving on as the exchange does, while the real
// main window records its monitor: the copy board hears each step, the auto
// sequence ticks texts 2, 3, 4 and 6 in turn, the journal keeps every ping
// over a restart, and the logged contact reads back as valid ADIF.
#include "analysis/pings_controller.h"
#include "app/main_window.h"
#include "app/settings_file.h"
#include "exchange/copy_board_window.h"
#include "exchange/exchange_controller.h"
#include "exchange/log_contact_dialog.h"
#include "journal/adif_log.h"
#include "journal/ping_journal.h"
#include "meteor_sim.h"
#include "sound/rtaudio_backend.h"
#include "support/main_window_fixture.h"
#include "support/scripted_prompts.h"
#include "support/startable_settings.h"
#include "support/temp_dir.h"

#include <gtest/gtest.h>
#include <QAbstractButton>
#include <QApplication>
#include <QLineEdit>
#include <QPushButton>

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <functional>
#include <thread>

namespace {

constexpr int32_t rate = 22050;
constexpr int32_t period = 10;

// A little after the next period boundary of the computer's clock.
void waitForPeriodStart() {
    const auto second = [] {
        return std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::system_clock::now().time_since_epoch())
                   .count() %
               (period * 1000);
    };
    runEventsUntil([&] { return second() >= 200 && second() < 600; }, std::chrono::seconds(period + 1));
}

std::unique_ptr<CMainDlg> started(AppState& state, ScriptedPrompts& prompts, AudioBackend& card) {
    auto window = std::make_unique<CMainDlg>(state, prompts, card);
    EXPECT_TRUE(window->OnInitDialog()) << (prompts.messages.empty() ? "" : prompts.messages[0].text);
    window->show();
    return window;
}

TEST(ExchangeEndToEnd, AContactPlayedPeriodByPeriodIsFollowedJournalledAndLogged) {
    if (!std::getenv("PULSE_SERVER")) GTEST_SKIP() << "needs the private sound server of scripts/test.sh";
    if (std::system("command -v paplay >/dev/null") != 0) GTEST_SKIP() << "needs paplay";

    TempDir dir;
    struct Step {
        const char* text;
        int32_t ticked;  // by the auto sequence once it is heard
    };
    const Step steps[] = {{"QZ7XKQZ3RTW <", 2}, {"QZ7XKQZ3RTW383838 <", 3}, {"QZ7XKQZ3RTWR38R38R38 <", 4}, {"RRR RRR RRR <", 6}};
    std::vector<std::filesystem::path> files;
    for (const Step& s : steps) {
        MeteorSimOptions sim;
        sim.text = s.text;
        sim.rate = rate;
        sim.seconds = period - 0.8;
        sim.pings = 3;
        sim.snrMin = 12;
        sim.snrMax = 16;
        sim.decayMinMs = 400;
        sim.decayMaxMs = 600;
        sim.offsetHz = 30;
        sim.noise = 6;
        sim.seed = 31 + files.size();
        files.push_back(dir / ("step" + std::to_string(files.size() + 1) + ".wav"));
        ASSERT_EQ(writeSimulation(sim, files.back(), std::nullopt), "");
    }

    ScriptedPrompts prompts;
    AppState state;
    state.workingDir = dir.path();
    Settings s = startableSettings(dir.path());
    const char* eu[6] = {"%T%M <", "%T%M%R%R%R <", "%T%MR%RR%RR%R <", "RRR RRR RRR <", "CQ%M <", "73 <"};
    for (int i = 0; i < 6; ++i) s.TX[i] = eu[i];
    s.SampleRate = rate;
    s.Period = period;
    s.FullDuplex = 1;
    s.LoopRecording = 1;
    s.NewCall = "QZ7XK";
    s.ToRadio = "QZ3RTW";
    s.Report = "27";
    s.AutoSequence = 1;
    writeFile(dir / "pingvale.ini", formatSettingsFile(s));
    const std::unique_ptr<AudioBackend> card = makeRtAudioBackend();
    auto window = started(state, prompts, *card);
    window->exchange().openBoard();
    window->button(Ctl::Record)->click();
    ASSERT_EQ(state.RecordState, 1);
    // Text 1 ticked by hand in the period before the contact's first.
    window->button(Ctl::AutoSend1)->click();
    ASSERT_EQ(state.AutoSendIndex, 1);

    for (size_t i = 0; i < files.size(); ++i) {
        waitForPeriodStart();
        std::atomic<bool> played{false};
        std::thread player([&] {
            const std::string command = "paplay --device=radio '" + files[i].string() + "'";
            EXPECT_EQ(std::system(command.c_str()), 0);
            played = true;
        });
        const bool ended = runEventsUntil([&] { return played.load(); }, std::chrono::seconds(period * 2));
        player.join();
        ASSERT_TRUE(ended);
        // The last ping is listed within a second of its end.
        EXPECT_TRUE(runEventsUntil([&] { return state.AutoSendIndex == steps[i].ticked; }, std::chrono::milliseconds(1500)))
            << steps[i].text << ": ticked " << state.AutoSendIndex;
    }
    const CopyBoard& board = window->exchange().board();
    EXPECT_EQ(heardText(board.contact(), board.calls()), "QZ3RTW QZ7XK 38 R RRR");
    EXPECT_GE(board.rows().size(), 4u);

    window->setModalRunner([](QDialog& d) {
        auto* dialog = dynamic_cast<LogContactDialog*>(&d);
        if (!dialog) return static_cast<int>(QDialog::Rejected);
        dialog->frequencyEdit()->setText("144.370");
        return static_cast<int>(dialog->okButton()->isEnabled() ? QDialog::Accepted : QDialog::Rejected);
    });
    window->exchange().window()->logButton()->click();
    const AdifRead log = parseAdif(readFile(dir / adifFileName));
    ASSERT_EQ(log.fault, "");
    ASSERT_EQ(log.file.records.size(), 1u);
    EXPECT_EQ(log.file.records[0].at("CALL"), "QZ3RTW");
    EXPECT_EQ(log.file.records[0].at("RST_RCVD"), "38");
    EXPECT_EQ(log.file.records[0].at("BAND"), "2m");

    window->button(Ctl::Record)->click();
    const size_t listed = window->pings().log().size();
    window->shutdown(1);
    window.reset();
    EXPECT_EQ(readJournalTail(dir / journalFileName, 1000).size(), listed);

    // After a restart the journal goes on where it was.
    AppState again;
    again.workingDir = dir.path();
    window = started(again, prompts, *card);
    window->OnDecode();
    runEventsUntil([] { return false; }, std::chrono::milliseconds(300));
    const std::vector<JournalEntry> journal = readJournalTail(dir / journalFileName, 1000);
    ASSERT_EQ(journal.size(), listed + 1);
    EXPECT_EQ(journal.back().kind, JournalKind::Decode);
    EXPECT_EQ(journal.front().kind, JournalKind::Ping);
    // The Pings window shows the earlier session below the Decode.
    const PingLog& pings = window->pings().log();
    ASSERT_EQ(pings.size(), listed + 1);
    EXPECT_TRUE(pings.at(0).earlier());
    EXPECT_TRUE(pings.at(listed - 1).earlier());
    EXPECT_FALSE(pings.at(listed).earlier());
    EXPECT_EQ(pings.at(listed - 1).text, journal[listed - 1].text);
    window->shutdown(0);
    window.reset();
}

}  // namespace
