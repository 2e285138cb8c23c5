// The exchange on the real main window: a contact's pings recorded through
// the test sound card land on the copy board and in the journal, the auto
// sequence ticks the next text (a hand tick winning for its period), and
// "Log contact..." appends a valid ADIF record.
#include "analysis/pings_controller.h"
#include "analysis/pings_window.h"
#include "app/settings_file.h"
#include "exchange/copy_board_window.h"
#include "exchange/exchange_controller.h"
#include "exchange/log_contact_dialog.h"
#include "journal/adif_log.h"
#include "journal/ping_journal.h"
#include "support/main_window_fixture.h"
#include "support/simulated_pings.h"
#include "support/startable_settings.h"
#include "support/test_signals.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTableWidget>
#include <QThread>
#include <cmath>
#include <functional>

namespace {

constexpr int32_t rate = 22050;
// 2026-12-13 00:00:00 UTC; the local clock in UTC too.
constexpr int64_t day = 1797120000;
constexpr double firstSecond = 10 * 3600 + 100;  // 10:01:40, a period boundary at 20 s

const std::array<std::string, 6> euTemplates = {"%T%M <", "%T%M%R%R%R <", "%T%MR%RR%RR%R <", "RRR RRR RRR <",
                                                "CQ%M <", "73 <"};

class ExchangeWindowTest : public MainWindowTest {
protected:
    void SetUp() override {
        Settings s = startableSettings(dir.path());
        s.SampleRate = rate;
        s.Period = 20;
        s.FullDuplex = 1;
        s.NewCall = "QZ7XK";
        s.ToRadio = "QZ3RTW";
        s.Report = "27";
        for (size_t i = 0; i < 6; ++i) s.TX[i] = euTemplates[i];
        s.AutoSequence = autoSequence;
        writeFile(dir / "pingvale.ini", formatSettingsFile(s));
        ASSERT_TRUE(start());
        window->pings().setClock([this] { return LookTime{seconds_, seconds_}; });
        exchange().setClock([this] { return ExchangeClock{day * 1000 + std::llround(seconds_ * 1000), 0}; });
    }

    ExchangeController& exchange() { return window->exchange(); }
    CopyBoardWindow& board() { return *exchange().window(); }

    // The partner's text in strong pings, recorded 100 ms a tick;
    // `eachTick` looks after every tick of the recording.
    void record(const std::string& text, int pings, double seconds, uint64_t seed,
                const std::function<void()>& eachTick = {}) {
        MeteorSimOptions o = strongPings(rate, pings, seconds, seed);
        o.text = text;
        o.snrMin = 14;
        o.snrMax = 18;
        o.decayMinMs = o.decayMaxMs = 600;
        const std::vector<int8_t> samples = simulate(o);
        click(Ctl::Record);
        ASSERT_TRUE(waitFor([&] { return audio.captureRing().capturing(); }));
        const int64_t base = audio.clock();
        audio.input = [&samples, base](int64_t i) -> uint8_t {
            const int64_t k = i - base;
            return k >= 0 && k < static_cast<int64_t>(samples.size()) ? static_cast<uint8_t>(samples[k] + 128) : 128;
        };
        for (int64_t done = 0; done < static_cast<int64_t>(samples.size()) + rate; done += rate / 10) {
            audio.advance(rate / 10);
            QThread::msleep(12);  // the capture worker takes its block
            QApplication::processEvents();
            seconds_ += 0.1;
            window->pings().onTick();
            exchange().onTick();
            if (eachTick) eachTick();
        }
        click(Ctl::Record);
        for (int i = 0; i < 40; ++i) exchange().onTick();  // what is left of the list
    }

    PingLogModel& pingsModel() { return dynamic_cast<PingLogModel&>(*window->pings().window()->table()->model()); }
    std::vector<JournalEntry> journal() { return readJournalTail(dir / journalFileName, 100000); }

    int32_t autoSequence = 0;
    double seconds_ = firstSecond;
};

// An earlier session's journal, longer than the Pings window reads back;
// its last three lines are a Decode and two pings of the contact.
class EarlierJournalTest : public ExchangeWindowTest {
protected:
    static constexpr size_t lines = 2500;

    void SetUp() override {
        std::string text = std::string(journalHeader) + "\n";
        for (size_t i = 0; i + 3 < lines; ++i) text += "2026-12-12 20:00:00.0\tping\tMain\t100\t3.0\t2000\t2000\tE\t\n";
        text += "2026-12-12 21:15:01.0\tdecode\t03 a.wav\t5000\t\t2000\t\t[CQ QZ3RTW]\t\n";
        text += "2026-12-12 21:15:03.4\tping\tMain\t180\t9.5\t2010\t1990\tQZ7XKQZ3RTW~\tQZ3RTW QZ7XK\n";
        text += "2026-12-12 21:15:07.8\tping\tMain\t120\t4.5\t2020\t2010\tR27\tR\n";
        writeFile(dir / journalFileName, text);
        ExchangeWindowTest::SetUp();
    }
};

class AutoSequenceWindowTest : public ExchangeWindowTest {
protected:
    AutoSequenceWindowTest() { autoSequence = 1; }
};

}  // namespace

TEST_F(ExchangeWindowTest, PingsOfTheContactLandOnTheBoardAndInTheJournal) {
    QAction* item = window->menuCommand(Cmd::CopyBoard);
    ASSERT_NE(item, nullptr);
    EXPECT_EQ(item->text(), "Copy board...");
    trigger(Cmd::CopyBoard);
    EXPECT_TRUE(board().isVisible());
    EXPECT_FALSE(board().autoSequenceBox()->isChecked());

    record("QZ7XKQZ3RTW383838 <", 3, 8, 5);
    const CopyBoard& b = exchange().board();
    ASSERT_EQ(b.rows().size(), 1u);
    const PeriodRow& row = b.rows()[0];
    EXPECT_EQ(row.startUtc, day + 10 * 3600 + 100);
    EXPECT_EQ(row.pings, static_cast<int32_t>(window->pings().log().pings()));
    EXPECT_EQ(heardText(row.heard, b.calls()), "QZ3RTW QZ7XK 38");
    EXPECT_FALSE(row.combined.empty());
    QTableWidget& table = *board().table();
    ASSERT_EQ(table.rowCount(), 1);
    EXPECT_EQ(table.item(0, 0)->text(), "10:01:40");
    EXPECT_EQ(table.item(0, 1)->text(), "QZ3RTW QZ7XK 38");
    EXPECT_NE(board().callsDelegate()->html(table.model()->index(0, 1)).indexOf("QZ3RTW</span>"), -1);  // set off
    EXPECT_NE(board().contactLine()->text().indexOf("38"), -1);
    // Not complete yet: nothing offers to log it.
    EXPECT_EQ(board().offerLine()->text(), "");

    // Every listed ping, with what it carried, one line each.
    const std::vector<JournalEntry> journal = readJournalTail(dir / journalFileName, 100);
    ASSERT_EQ(journal.size(), window->pings().log().size());
    bool carried = false;
    for (size_t i = 0; i < journal.size(); ++i) {
        const JournalEntry& j = journal[i];
        EXPECT_EQ(j.kind, JournalKind::Ping);
        EXPECT_EQ(j.buffer, "Main");
        // The speed the ping was read at, near the keyer's 2000 lpm.
        ASSERT_TRUE(j.speedLpm);
        EXPECT_EQ(j.speedLpm, window->pings().log().at(i).speed);
        EXPECT_NEAR(*j.speedLpm, 2000, 100);
        EXPECT_GE(j.utcMs, (day + 10 * 3600 + 100) * 1000);
        EXPECT_LT(j.utcMs, (day + 10 * 3600 + 110) * 1000);
        carried |= j.heard.find("QZ3RTW") != std::string::npos;
    }
    EXPECT_TRUE(carried);

    // The Pings list shows what each ping carried, the calls set off, and
    // its tooltip and copy say it too.
    trigger(Cmd::Pings);
    PingLogModel& model = pingsModel();
    ASSERT_EQ(model.rowCount(), static_cast<int>(journal.size()));
    const PingsWindow& pings = *window->pings().window();
    EXPECT_EQ(pings.callsDelegate()->calls(), (MarkedCalls{"QZ3RTW", "QZ7XK"}));
    for (size_t i = 0; i < journal.size(); ++i) {
        const int row = model.rowCount() - 1 - static_cast<int>(i);  // newest first
        const std::string& heard = journal[i].heard;
        EXPECT_EQ(model.index(row, HeardColumn).data().toString().toStdString(), heard);
        if (heard.empty()) continue;
        EXPECT_NE(model.index(row, TextColumn).data(Qt::ToolTipRole).toString().toStdString().find("Heard: " + heard),
                  std::string::npos);
        EXPECT_NE(copiedText(*model.entryAt(row)).find(" heard: " + heard), std::string::npos);
        const QString text = pings.callsDelegate()->html(model.index(row, TextColumn));
        if (journal[i].text.find("QZ3RTW") != std::string::npos) {
            EXPECT_NE(text.indexOf("QZ3RTW</span>"), -1) << text.toStdString();
        }
        EXPECT_NE(pings.callsDelegate()->html(model.index(row, HeardColumn)).indexOf("QZ3RTW</span>"), -1);
    }

    // A new partner starts a new board.
    static_cast<QLineEdit*>(window->control(Ctl::ToRadio))->setText("QX9ABC");
    window->OnGenerateTxTexts();
    exchange().onTick();
    EXPECT_TRUE(exchange().board().rows().empty());
    EXPECT_EQ(table.rowCount(), 0);
    EXPECT_EQ(pings.callsDelegate()->calls(), (MarkedCalls{"QX9ABC", "QZ7XK"}));
}

// Each ping is in the journal by the tick it is listed in, while the
// recording goes on, and so is a Decode.
TEST_F(ExchangeWindowTest, PingsAndDecodesAreJournalledAsTheyAreListed) {
    const PingLog& log = window->pings().log();
    size_t listedWhileRecording = 0;
    record("QZ7XKQZ3RTW383838 <", 3, 8, 5, [&] {
        if (state.RecordState != 1) return;
        const std::vector<JournalEntry> j = journal();
        ASSERT_EQ(j.size(), log.size());
        for (size_t i = 0; i < j.size(); ++i) EXPECT_EQ(j[i].text, log.at(i).text);
        listedWhileRecording = log.size();
    });
    EXPECT_GE(listedWhileRecording, 2u);

    window->OnDecode();
    ASSERT_EQ(log.at(log.size() - 1).kind, LogKind::Decode);
    exchange().onTick();
    const std::vector<JournalEntry> j = journal();
    ASSERT_EQ(j.size(), log.size());
    EXPECT_EQ(j.back().kind, JournalKind::Decode);
    EXPECT_EQ(j.back().text, log.at(log.size() - 1).text);
    EXPECT_NEAR(static_cast<double>(j.back().utcMs), day * 1000.0 + seconds_ * 1000, 100);
}

// A "Find pings" run again on the same buffer lists its pings afresh in
// place of the rows it listed before: they go into the journal as listed.
TEST_F(ExchangeWindowTest, PingsListedAgainByFindPingsAreJournalledAgain) {
    MeteorSimOptions o = strongPings(rate, 3, 10, 13);
    o.text = "QZ7XKQZ3RTW383838 <";
    fillBuffer(state.store.buffers[3], simulate(o));
    window->selectBuffer(3);
    const auto findAndTake = [&] {
        window->pings().findInActiveBuffer();
        ASSERT_TRUE(waitFor([&] { return !window->pings().finding(); }));
        for (int i = 0; i < 10; ++i) exchange().onTick();
    };
    findAndTake();
    const size_t found = window->pings().log().size();
    ASSERT_GE(found, 2u);
    EXPECT_EQ(journal().size(), found);
    findAndTake();
    ASSERT_EQ(window->pings().log().size(), found);
    EXPECT_EQ(journal().size(), 2 * found);
    EXPECT_EQ(journal().back().buffer, "03");
}

// After a start the journal's last rows stand greyed below the session's,
// with their date, what they carried and no samples: a click on one only
// says so, and none goes into the journal a second time.
TEST_F(EarlierJournalTest, TheJournalsLastRowsShowGreyedBelowTheSessions) {
    exchange().onTick();
    trigger(Cmd::Pings);
    PingLogModel& model = pingsModel();
    const size_t shown = static_cast<size_t>(model.rowCount());
    ASSERT_GE(shown, 1000u);
    ASSERT_LT(shown, lines);  // capped
    EXPECT_EQ(window->pings().log().pings(), 0u);
    EXPECT_EQ(window->pings().window()->windowTitle(), "Pingvale Pings");

    const auto checkEarlier = [&](int newest) {
        const LogEntry& ping = *model.entryAt(newest);
        EXPECT_EQ(ping.earlierDate, "2026-12-12");
        EXPECT_EQ(model.index(newest, TimeColumn).data().toString(), "21:15:07.8");
        EXPECT_EQ(model.index(newest, HeardColumn).data().toString(), "R");
        EXPECT_EQ(model.index(newest + 1, HeardColumn).data().toString(), "QZ3RTW QZ7XK");
        EXPECT_EQ(model.index(newest + 1, SpeedColumn).data().toString(), "1990");
        EXPECT_EQ(model.entryAt(newest + 2)->kind, LogKind::Decode);
        EXPECT_TRUE(model.index(newest, TextColumn).data(Qt::ForegroundRole).isValid()) << "greyed";
        EXPECT_NE(model.index(newest, TimeColumn).data(Qt::ToolTipRole).toString().indexOf("2026-12-12"), -1);
        EXPECT_EQ(copiedText(*model.entryAt(newest + 1)),
                  "2026-12-12 21:15:03.4 9.5 dB 2010 Hz QZ7XKQZ3RTW~ heard: QZ3RTW QZ7XK");
        const SampleBuffer& main = state.store.main();
        const int32_t blockStart = main.blockStart, blockEnd = main.blockEnd;
        EXPECT_FALSE(window->pings().showRow(newest));
        window->pings().keepRow(newest + 1);
        EXPECT_EQ(window->pings().window()->statusLabel()->text(),
                  "That row is from an earlier session: only its line in the journal was kept.");
        EXPECT_EQ(main.blockStart, blockStart);
        EXPECT_EQ(main.blockEnd, blockEnd);
        EXPECT_EQ(state.store.activeIndex, mainBufferIndex);
    };
    checkEarlier(0);

    record("QZ7XKQZ3RTW <", 2, 5, 9);
    const size_t session = window->pings().log().size() - shown;
    ASSERT_GE(session, 1u);
    EXPECT_EQ(window->pings().log().pings(), session);
    EXPECT_FALSE(model.entryAt(0)->earlier());
    EXPECT_FALSE(model.index(0, TextColumn).data(Qt::ForegroundRole).isValid());
    checkEarlier(static_cast<int>(session));
    // Written once: the earlier rows are not journalled again.
    const std::vector<JournalEntry> j = journal();
    ASSERT_EQ(j.size(), lines + session);
    EXPECT_EQ(j[lines - 1].text, "R27");
    EXPECT_EQ(j[lines].text, window->pings().log().at(shown).text);
}

TEST_F(AutoSequenceWindowTest, TicksTheNextTextAndAHandTickWinsForItsPeriod) {
    exchange().onTick();
    EXPECT_TRUE(board().autoSequenceBox()->isChecked());
    // Text 1 ticked by hand in the period before: the calls go out.
    window->button(Ctl::AutoSend1)->click();
    exchange().onTick();
    seconds_ += 20;
    record("QZ7XKQZ3RTW383838 <", 3, 8, 5);
    // Both calls and their report heard: R and report next.
    EXPECT_EQ(state.AutoSendIndex, 3);
    EXPECT_TRUE(window->button(static_cast<Ctl>(ctl(Ctl::AutoSend1) + 2))->isChecked());

    // The operator goes back to text 2 by hand: it stands for this period.
    window->button(static_cast<Ctl>(ctl(Ctl::AutoSend1) + 1))->click();
    for (int i = 0; i < 5; ++i) exchange().onTick();
    EXPECT_EQ(state.AutoSendIndex, 2);
    seconds_ += 20;
    exchange().onTick();
    EXPECT_EQ(state.AutoSendIndex, 3);

    // Custom texts: it stands still and says why.
    click(Ctl::TextsToggle);
    window->selectTxText(1);
    exchange().onTick();
    seconds_ += 20;
    exchange().onTick();
    EXPECT_EQ(state.AutoSendIndex, 1);
    EXPECT_NE(board().findChildren<QLabel*>().size(), 0);
    bool said = false;
    for (const QLabel* l : board().findChildren<QLabel*>()) said |= l->text().contains("custom texts");
    EXPECT_TRUE(said);

    // Off, and kept off in the settings.
    board().autoSequenceBox()->click();
    EXPECT_EQ(state.settings.AutoSequence, 0);
}

TEST_F(ExchangeWindowTest, RrrOffersToLogAndTheLogImportsAsAdif) {
    record("RRR RRR RRR <", 2, 6, 7);
    EXPECT_TRUE(board().isVisible()) << "offered when RRR came";
    EXPECT_EQ(board().offerLine()->text(), "RRR heard: log the contact?");
    EXPECT_TRUE(board().logButton()->isDefault());

    bool filled = false;
    window->setModalRunner([&](QDialog& d) {
        auto* dialog = dynamic_cast<LogContactDialog*>(&d);
        if (!dialog) return static_cast<int>(QDialog::Rejected);
        filled = dialog->callEdit()->text() == "QZ3RTW" && dialog->myCallEdit()->text() == "QZ7XK" &&
                 dialog->rstSentEdit()->text() == "27" && dialog->rstRcvdEdit()->text().isEmpty();
        // No rig: the operator gives the frequency; OK waits for it.
        EXPECT_FALSE(dialog->okButton()->isEnabled());
        dialog->frequencyEdit()->setText("144.370");
        EXPECT_EQ(dialog->bandLabel()->text(), "2m");
        dialog->rstRcvdEdit()->setText("38");
        EXPECT_TRUE(dialog->okButton()->isEnabled());
        return static_cast<int>(QDialog::Accepted);
    });
    board().logButton()->click();
    EXPECT_TRUE(filled);
    const AdifRead read = parseAdif(readFile(dir / adifFileName));
    ASSERT_EQ(read.fault, "");
    ASSERT_EQ(read.file.records.size(), 1u);
    const auto& r = read.file.records[0];
    EXPECT_EQ(r.at("CALL"), "QZ3RTW");
    EXPECT_EQ(r.at("QSO_DATE"), "20261213");
    EXPECT_EQ(r.at("TIME_ON"), "100140");
    EXPECT_EQ(r.at("BAND"), "2m");
    EXPECT_EQ(r.at("MODE"), "CW");
    EXPECT_EQ(r.at("PROP_MODE"), "MS");
    EXPECT_EQ(r.at("RST_SENT"), "27");
    EXPECT_EQ(r.at("RST_RCVD"), "38");
    EXPECT_EQ(r.at("STATION_CALLSIGN"), "QZ7XK");

    // Cancel logs nothing more.
    window->setModalRunner([](QDialog&) { return static_cast<int>(QDialog::Rejected); });
    board().logButton()->click();
    EXPECT_EQ(parseAdif(readFile(dir / adifFileName)).file.records.size(), 1u);
}

// A journal that cannot be written says so once.
TEST_F(ExchangeWindowTest, AJournalThatCannotBeWrittenIsReportedOnce) {
    std::filesystem::create_directory(dir / journalFileName);
    record("QZ7XKQZ3RTW <", 2, 5, 9);
    ASSERT_GE(window->pings().log().size(), 2u);
    QApplication::processEvents();
    int reports = 0;
    for (const auto& m : prompts.messages) reports += m.text.find("cannot be written") != std::string::npos;
    EXPECT_EQ(reports, 1);
}
