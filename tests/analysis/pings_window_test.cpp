// The Pings window on the real main window: the live search while the test
// sound card records a simulated minute, the rows, the ticks over the view,
// a click, Enter, "Find pings" and the Decode results.
#include "analysis/pings_controller.h"
#include "analysis/pings_window.h"
#include "analysis/spectrogram.h"
#include "app/settings_file.h"
#include "support/main_window_fixture.h"
#include "support/simulated_pings.h"
#include "support/startable_settings.h"
#include "support/test_signals.h"
#include "view/view_style.h"
#include "view/wave_geometry.h"

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QContextMenuEvent>
#include <QMenu>
#include <QTimer>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QRegularExpression>
#include <QScreen>
#include <QTest>
#include <QThread>

namespace {

constexpr int32_t rate = 22050;

std::vector<int8_t> simulatedPings(int pings, double seconds, uint64_t seed, std::vector<SimulatedPing>* truth) {
    return simulate(strongPings(rate, pings, seconds, seed), truth);
}

class PingsWindowTest : public MainWindowTest {
protected:
    void SetUp() override {
        Settings s = startableSettings(dir.path());
        s.SampleRate = rate;
        s.Period = 20;
        s.FullDuplex = 1;
        writeFile(dir / "pingvale.ini", formatSettingsFile(s));
        ASSERT_TRUE(start());
        pings().setClock([this] { return LookTime{steady_, 10 * 3600 + steady_}; });
    }

    PingsController& pings() { return window->pings(); }
    PingsWindow& pingsWindow() { return *pings().window(); }
    QTableView& table() { return *pingsWindow().table(); }
    QString status() { return pingsWindow().statusLabel()->text(); }
    QString cell(int row, int column) {
        return table().model()->index(row, column).data().toString();
    }
    int rows() { return table().model()->rowCount(); }
    const LogEntry& entry(int row) { return pings().log().at(pings().log().size() - 1 - static_cast<size_t>(row)); }

    // Records `samples` through the test sound card, 100 ms a tick.
    void record(const std::vector<int8_t>& samples) {
        click(Ctl::Record);
        ASSERT_TRUE(waitFor([&] { return audio.captureRing().capturing(); }));
        const int64_t base = audio.clock();
        audio.input = [&samples, base](int64_t i) -> uint8_t {
            const int64_t k = i - base;
            return k >= 0 && k < static_cast<int64_t>(samples.size()) ? static_cast<uint8_t>(samples[k] + 128) : 128;
        };
        const int32_t tick = rate / 10;
        for (int64_t done = 0; done < static_cast<int64_t>(samples.size()) + rate; done += tick) {
            audio.advance(tick);
            QThread::msleep(12);  // the capture worker takes its block
            QApplication::processEvents();
            steady_ += 0.1;
            pings().onTick();
        }
        ASSERT_TRUE(waitFor([&] { return state.CaptureWritePos >= static_cast<int32_t>(samples.size()); }));
        pings().onTick();
    }

    void clickRow(int row) {
        const QModelIndex i = table().model()->index(row, 0);
        QTest::mouseClick(table().viewport(), Qt::LeftButton, {}, table().visualRect(i).center());
    }

    // "Find pings", then the window's events until the search has ended.
    void findPingsAndWait() {
        QTest::mouseClick(pingsWindow().findButton(), Qt::LeftButton);
        EXPECT_TRUE(waitFor([&] { return !pings().finding(); })) << "the search did not end";
    }

    void pressInList(int key) {
        table().setFocus();
        QTest::keyClick(&table(), static_cast<Qt::Key>(key));
    }

    double steady_ = 100;
};

QRgb rgb(QRgb v) { return v & 0xffffff; }

}  // namespace

TEST_F(PingsWindowTest, OpensFromToolsAndItsKeyAndComesBackWhereItWas) {
    QAction* item = window->menuCommand(Cmd::Pings);
    ASSERT_NE(item, nullptr);
    EXPECT_EQ(item->text(), "Pings...\tCtrl+F");
    EXPECT_FALSE(pingsWindow().isVisible());

    ASSERT_TRUE(waitFor([&] { return window->hotkeysRegistered(); }));
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_F, Qt::ControlModifier);
    ASSERT_TRUE(pingsWindow().isVisible());
    // What it says fits the settings read at start, not those before them.
    EXPECT_EQ(status().toStdString(), "Not recording. Find pings searches the buffer shown.");
    EXPECT_FALSE(pingsWindow().isModal());
    EXPECT_EQ(state.settings.PingsWindowOpen, 1);
    EXPECT_GT(state.settings.PingsWindowWidth, 0);
    EXPECT_TRUE(window->screen()->availableGeometry().contains(pingsWindow().geometry()));

    pingsWindow().setGeometry(300, 200, 500, 250);
    EXPECT_EQ(state.settings.PingsWindowX, 300);
    EXPECT_EQ(state.settings.PingsWindowHeight, 250);
    pingsWindow().close();
    EXPECT_EQ(state.settings.PingsWindowOpen, 0);
    trigger(Cmd::Pings);
    EXPECT_TRUE(pingsWindow().isVisible());
    EXPECT_EQ(state.settings.PingsWindowOpen, 1);

    // The next start shows it again at its place, the keyboard staying with
    // the main window.
    window->shutdown(1);
    window.reset();
    AppState again;
    again.workingDir = dir.path();
    window = std::make_unique<CMainDlg>(again, prompts, audio);
    ASSERT_TRUE(start());
    ASSERT_TRUE(waitFor([&] { return window->pings().window()->isVisible(); }));
    EXPECT_EQ(window->pings().window()->geometry(), QRect(300, 200, 500, 250));
    EXPECT_NE(QApplication::activeWindow(), window->pings().window());
    EXPECT_EQ(window->pings().window()->statusLabel()->text().toStdString(),
              "Not recording. Find pings searches the buffer shown.");
    window->shutdown(0);
    window.reset();  // before the state it works on
}

// A place kept from another desktop or scaling, or edited by hand, that does
// not fit the screen: beside the main window at the window's own size.
TEST_F(PingsWindowTest, AKeptPlaceThatDoesNotFitOpensBesideTheMainWindow) {
    const QRect room = window->screen()->availableGeometry();
    const struct {
        const char* name;
        int32_t x, y, width, height;
    } cases[] = {
        {"the largest size", 0, 0, INT32_MAX, INT32_MAX},
        {"two pixels on the screen", room.right() - 1, room.top() + 10, 500, 250},
    };
    window->shutdown(0);
    window.reset();
    for (const auto& c : cases) {
        Settings s = startableSettings(dir.path());
        s.SampleRate = rate;
        s.PingsWindowOpen = 1;
        s.PingsWindowX = c.x;
        s.PingsWindowY = c.y;
        s.PingsWindowWidth = c.width;
        s.PingsWindowHeight = c.height;
        writeFile(dir / "pingvale.ini", formatSettingsFile(s));
        AppState again;
        again.workingDir = dir.path();
        window = std::make_unique<CMainDlg>(again, prompts, audio);
        ASSERT_TRUE(start()) << c.name;
        PingsWindow& w = *window->pings().window();
        ASSERT_TRUE(waitFor([&] { return w.isVisible(); })) << c.name;
        EXPECT_EQ(w.size(), QSize(700, 300)) << c.name;
        EXPECT_TRUE(room.contains(w.geometry())) << c.name;
        // Right of the main window, pushed back onto the screen where it ends.
        EXPECT_EQ(w.geometry().right(), std::min(window->frameGeometry().right() + 8 + 700, room.right())) << c.name;
        EXPECT_EQ(again.settings.PingsWindowWidth, 700) << c.name;
        window->shutdown(0);
        window.reset();
    }
}

TEST_F(PingsWindowTest, RecordingListsEachPingAndTicksTheViewOverItsStart) {
    std::vector<SimulatedPing> truth;
    const std::vector<int8_t> minute = simulatedPings(3, 8, 11, &truth);
    ASSERT_EQ(truth.size(), 3u);
    trigger(Cmd::Pings);
    record(minute);
    EXPECT_EQ(status(), "Searching the recording at 2000 lpm round 2000 Hz.");

    // Newest first, each where the loop holds it.
    std::vector<const LogEntry*> strong;
    for (int r = rows() - 1; r >= 0; --r) {
        if (entry(r).snrDb && *entry(r).snrDb >= 10) strong.push_back(&entry(r));
    }
    ASSERT_EQ(strong.size(), truth.size());
    EXPECT_EQ(pingsWindow().windowTitle(), QString("Pingvale Pings (%1)").arg(pings().log().pings()));
    const QRegularExpression clock("^\\d\\d:\\d\\d:\\d\\d\\.\\d$");
    for (int r = 0; r < rows(); ++r) {
        EXPECT_TRUE(clock.match(cell(r, TimeColumn)).hasMatch()) << cell(r, TimeColumn).toStdString();
        EXPECT_EQ(cell(r, BufferColumn), "Main");
        if (r > 0) {
            EXPECT_GE(cell(r - 1, TimeColumn), cell(r, TimeColumn));
        }
    }
    // The capture wrote the recording from the loop's start, so each ping
    // stands where it was played.
    const SampleBuffer& main = state.store.main();
    for (size_t i = 0; i < truth.size(); ++i) {
        const SampleMark& m = strong[i]->mark;
        EXPECT_NEAR(m.start, truth[i].start, rate * 3 / 100) << i;
        EXPECT_GE(m.length(), rate / 10) << i;
    }

    window->updateViewOnTick();  // as the 100 ms tick draws them
    const QImage& view = window->layers().viewLayer;
    const QRgb tick = rgb(colorFromSetting(state.settings.WavePlayPos));
    for (const LogEntry* e : strong) {
        const int x = markerColumn(main, e->mark.start);
        EXPECT_EQ(rgb(view.pixel(x, 0)), tick) << x;
        EXPECT_EQ(rgb(view.pixel(x, 7)), tick) << x;
        EXPECT_NE(rgb(window->layers().waveLayer.pixel(x, 0)), tick) << "never drawn into the waveform";
    }
}

TEST_F(PingsWindowTest, ARowClickedShowsItsPingAsTheBlockAndEnterKeepsIt) {
    std::vector<SimulatedPing> truth;
    const std::vector<int8_t> minute = simulatedPings(2, 6, 12, &truth);
    trigger(Cmd::Pings);
    record(minute);
    click(Ctl::Record);  // stop
    ASSERT_GE(rows(), 2);
    fillBuffer(state.store.buffers[1], {1, 2, 3});
    window->selectBuffer(1);

    const SampleMark m = entry(0).mark;
    clickRow(0);
    SampleBuffer& main = state.store.main();
    ASSERT_EQ(state.store.activeIndex, 0);
    const int32_t margin = rate / 20;
    EXPECT_EQ(main.blockStart, (m.start - margin + main.length) % main.length);
    EXPECT_EQ(main.blockEnd, (m.end + margin) % main.length);
    EXPECT_GT(main.zoom, 1);
    EXPECT_LE(main.viewStart, main.blockStart);
    EXPECT_GE(main.viewStart + main.length / main.zoom, main.blockEnd);
    EXPECT_EQ(labelText(Ctl::BlockLabel).toStdString().substr(0, 9),
              QString::asprintf("B:%07d", main.blockStart).toStdString());
    // The pick at its first sample, where the Decode settings' pictures start.
    EXPECT_EQ(main.pickPos, m.start);
    EXPECT_EQ(spectrumStart(main).position, m.start);
    EXPECT_TRUE(enabled(Ctl::Pick));

    // Enter keeps it in the first empty side buffer (02: 01 holds samples).
    pressInList(Qt::Key_Return);
    const SampleBuffer& kept = state.store.buffers[2];
    ASSERT_TRUE(kept.holdsSamples());
    EXPECT_EQ(kept.length, m.length() + 2 * margin);
    EXPECT_EQ(kept.data[margin], main.data[m.start]);
    EXPECT_EQ(status(), "Kept in buffer 02.");
    for (int n = 3; n <= 10; ++n) fillBuffer(state.store.buffers[n], {4});
    pressInList(Qt::Key_Return);
    ASSERT_FALSE(prompts.messages.empty());
    EXPECT_EQ(prompts.messages.back().text, "No more empty buffer");

    // The arrows move through the rows and show each.
    pressInList(Qt::Key_Down);
    EXPECT_EQ(main.blockStart, (entry(1).mark.start - margin + main.length) % main.length);

    // Once the loop no longer holds it, a click says so and leaves the view.
    window->clearBuffer(0);
    main.blockStart = 5;
    main.blockEnd = 10;
    clickRow(0);
    EXPECT_EQ(status(), "That ping is no longer in the Main Buffer.");
    EXPECT_EQ(main.blockStart, 5);
    EXPECT_EQ(main.blockEnd, 10);
    EXPECT_EQ(table().model()->index(0, 0).data(Qt::ForegroundRole).isValid(), true) << "greyed";
}

TEST_F(PingsWindowTest, FindPingsSearchesTheShownBufferOnceOver) {
    std::vector<SimulatedPing> truth;
    SampleBuffer& side = state.store.buffers[3];
    fillBuffer(side, simulatedPings(3, 10, 13, &truth));
    side.name = "practice.wav";
    window->selectBuffer(3);
    trigger(Cmd::Pings);
    findPingsAndWait();
    const int found = rows();
    ASSERT_GE(found, 3);
    EXPECT_EQ(status(), QString("Found %1 pings in buffer 03.").arg(found));
    const QRegularExpression offset("^\\+\\d\\d:\\d\\d\\.\\d$");
    for (int r = 0; r < found; ++r) {
        EXPECT_EQ(cell(r, BufferColumn), "03 practice.wav");
        EXPECT_TRUE(offset.match(cell(r, TimeColumn)).hasMatch()) << cell(r, TimeColumn).toStdString();
    }
    const std::vector<int32_t> ticks = pings().pingStartsInView();
    EXPECT_EQ(ticks.size(), static_cast<size_t>(found));

    // Again: the same pings, not twice.
    findPingsAndWait();
    EXPECT_EQ(rows(), found);
    EXPECT_EQ(pings().log().pings(), static_cast<size_t>(found));

    // The Main Buffer while it records is searched as it comes in.
    window->selectBuffer(0);
    click(Ctl::Record);
    QTest::mouseClick(pingsWindow().findButton(), Qt::LeftButton);
    EXPECT_EQ(status(), "The Main Buffer is searched as it records.");
    EXPECT_EQ(rows(), found);
}

// An hour takes seconds to search: the window stays with the operator
// meanwhile, shows how far the search got and can stop it. The search reads
// its own copy: a buffer cleared under it, or the program quitting, leaves
// nothing dangling.
TEST_F(PingsWindowTest, FindPingsRunsBesideTheWindowWithItsProgressAndACancel) {
    std::vector<SimulatedPing> truth;
    SampleBuffer& side = state.store.buffers[3];
    // Half an hour of noise: seconds to search, whatever else the machine does.
    const auto halfAnHour = [&side] {
        std::vector<int8_t> noise(static_cast<size_t>(1800 * rate));
        uint32_t x = 1;
        for (int8_t& v : noise) v = static_cast<int8_t>((x = x * 1664525 + 1013904223) >> 27) - 16;
        fillBuffer(side, noise);
    };
    halfAnHour();
    window->selectBuffer(3);
    trigger(Cmd::Pings);
    PingsWindow& w = pingsWindow();

    QTest::mouseClick(w.findButton(), Qt::LeftButton);
    EXPECT_TRUE(pings().finding()) << "searched on the window thread";
    EXPECT_EQ(rows(), 0);
    EXPECT_EQ(status(), "Searching buffer 03 for pings...");
    EXPECT_FALSE(w.findButton()->isEnabled());
    EXPECT_TRUE(w.progressBar()->isVisible());
    EXPECT_TRUE(w.cancelButton()->isVisible());
    ASSERT_TRUE(waitFor([&] {
        pings().onTick();
        return w.progressBar()->value() > 0;
    })) << "no progress shown";
    ASSERT_TRUE(pings().finding());
    QTest::mouseClick(w.cancelButton(), Qt::LeftButton);
    EXPECT_FALSE(pings().finding());
    EXPECT_EQ(status(), "Find pings stopped: nothing listed.");
    EXPECT_FALSE(w.progressBar()->isVisible());
    EXPECT_FALSE(w.cancelButton()->isVisible());
    EXPECT_TRUE(w.findButton()->isEnabled());
    QApplication::processEvents();  // the stopped search's end, posted late, lists nothing
    EXPECT_EQ(rows(), 0);

    // The buffer cleared under the search: it stops at the next tick.
    QTest::mouseClick(w.findButton(), Qt::LeftButton);
    window->clearBuffer(3);
    pings().onTick();
    EXPECT_FALSE(pings().finding());
    EXPECT_EQ(status(), "Find pings stopped: buffer 03 changed while it was searched.");

    // To its end, with another buffer shown meanwhile: a shorter buffer, as
    // a sanitizer's build searches ten times slower.
    fillBuffer(side, simulate(strongPings(rate, 4, 30, 14), &truth));
    window->selectBuffer(3);
    QTest::mouseClick(w.findButton(), Qt::LeftButton);
    window->selectBuffer(0);
    ASSERT_TRUE(waitFor([&] { return !pings().finding(); }));
    EXPECT_GE(rows(), static_cast<int>(truth.size()));
    EXPECT_EQ(status(), QString("Found %1 pings in buffer 03.").arg(rows()));
    EXPECT_EQ(cell(0, BufferColumn), "03");

    // Quitting halfway.
    halfAnHour();
    window->selectBuffer(3);
    QTest::mouseClick(w.findButton(), Qt::LeftButton);
    ASSERT_TRUE(pings().finding());
    window->shutdown(0);
    window.reset();
}

// The Text column cuts the longest texts: the full one shows as the tooltip,
// and a row copied (Ctrl+C, or "Copy" in its menu) carries its time, SNR,
// tone and text.
TEST_F(PingsWindowTest, ARowsFullTextShowsAsItsTooltipAndItCopies) {
    auto& model = dynamic_cast<PingLogModel&>(*table().model());
    LogEntry ping;
    ping.clockSeconds = 12 * 3600 + 4 * 60 + 7.35;
    ping.buffer = "Main";
    ping.snrDb = 12.46;
    ping.toneHz = 2013.4;
    ping.text = "QZ3RTW QZ7XK QZ3RTW QZ7XK QZ3RTW QZ7XK 26 26 QZ3RTW QZ7XK QZ3RTW QZ7XK 26 26 QZ3RTW QZ7XK QZ3RTW";
    model.add(ping);
    LogEntry decode;
    decode.kind = LogKind::Decode;
    decode.clockSeconds = 12 * 3600 + 5 * 60;
    decode.toneHz = 2000;
    decode.text = "[CQ]";
    model.add(decode);
    trigger(Cmd::Pings);
    QApplication::processEvents();

    const QModelIndex text = table().model()->index(1, TextColumn);
    EXPECT_EQ(text.data(Qt::ToolTipRole).toString().toStdString(), ping.text);
    EXPECT_LT(table().columnViewportPosition(TextColumn) + table().columnWidth(TextColumn),
              table().fontMetrics().horizontalAdvance(QString::fromStdString(ping.text)))
        << "the text fits: nothing to show";

    QGuiApplication::clipboard()->clear();
    table().setCurrentIndex(table().model()->index(1, 0));
    QTest::keyClick(&table(), Qt::Key_C, Qt::ControlModifier);
    EXPECT_EQ(QGuiApplication::clipboard()->text().toStdString(), "12:04:07.3 12.5 dB 2013 Hz " + ping.text);

    // The menu of the row under the pointer.
    QTimer::singleShot(0, [] {
        auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
        ASSERT_NE(menu, nullptr) << "no menu";
        ASSERT_EQ(menu->actions().size(), 1);
        EXPECT_EQ(menu->actions()[0]->text(), "&Copy");
        menu->actions()[0]->trigger();
        menu->close();
    });
    const QPoint row0 = table().visualRect(table().model()->index(0, TextColumn)).center();
    QContextMenuEvent menuEvent(QContextMenuEvent::Mouse, row0, table().viewport()->mapToGlobal(row0));
    QApplication::sendEvent(table().viewport(), &menuEvent);
    EXPECT_EQ(QGuiApplication::clipboard()->text(), "12:05:00.0 2000 Hz [CQ]");
}

// Repainting the list lays out every shown row, so the once-a-second look
// for overwritten pings repaints only when one of them was overwritten.
TEST_F(PingsWindowTest, TheListIsRepaintedOnlyWhenAShownPingIsOverwritten) {
    std::vector<SimulatedPing> truth;
    SampleBuffer& side = state.store.buffers[3];
    fillBuffer(side, simulatedPings(3, 10, 13, &truth));
    window->selectBuffer(3);
    trigger(Cmd::Pings);
    findPingsAndWait();
    ASSERT_GE(rows(), 3);

    struct PaintCounter : QObject {
        int paints = 0;
        bool eventFilter(QObject*, QEvent* e) override {
            if (e->type() == QEvent::Paint) ++paints;
            return false;
        }
    } counter;
    table().viewport()->installEventFilter(&counter);
    const auto seconds = [&](int n) {
        for (int tick = 0; tick < 10 * n; ++tick) {
            pings().onTick();
            QApplication::processEvents();
        }
    };
    seconds(2);  // the first look after the search
    counter.paints = 0;
    seconds(5);
    EXPECT_EQ(counter.paints, 0) << "repainted with nothing changed";

    const SampleMark m = entry(0).mark;
    for (int32_t i = m.start; i < m.end; ++i) side.data[static_cast<size_t>(i)] = 0;
    seconds(1);
    EXPECT_GE(counter.paints, 1) << "the overwritten ping was not greyed";
    EXPECT_TRUE(table().model()->index(0, 0).data(Qt::ForegroundRole).isValid());
    table().viewport()->removeEventFilter(&counter);
}

// At the list's cap the oldest row goes as the newest comes: the row the
// operator stands on stays theirs.
TEST_F(PingsWindowTest, AtTheCapTheRowStoodOnStays) {
    auto& model = dynamic_cast<PingLogModel&>(*table().model());
    const auto entry = [](int n) {
        LogEntry e;
        e.text = std::to_string(n);
        return e;
    };
    for (int n = 0; n < static_cast<int>(PingLog::capacity); ++n) model.add(entry(n));
    trigger(Cmd::Pings);
    table().selectRow(5);
    const QString stoodOn = cell(5, TextColumn);
    model.add(entry(-1));
    EXPECT_EQ(rows(), static_cast<int>(PingLog::capacity));
    EXPECT_EQ(cell(0, TextColumn), "-1");
    ASSERT_TRUE(table().currentIndex().isValid());
    EXPECT_EQ(cell(table().currentIndex().row(), TextColumn), stoodOn) << "the stood-on row is lost";
}

TEST_F(PingsWindowTest, DecodeResultsStayListedWithTimeAndBuffer) {
    SampleBuffer& b = state.store.buffers[1];
    fillBuffer(b, keyedSamples({rate, 2000, 2000, 90, 0}, "CQ QZ3RTW K", 1000, 3000));
    b.blockStart = 500;
    b.blockEnd = b.length;
    window->selectBuffer(1);
    click(Ctl::Decode);
    const QString first = window->menuCommand(Cmd::DecodeResult)->text();
    b.blockStart = 0;
    b.blockEnd = 10000;
    window->updateControls();
    steady_ += 5;
    click(Ctl::Decode);
    ASSERT_EQ(rows(), 2);
    EXPECT_EQ(cell(1, TextColumn), first);
    EXPECT_EQ(cell(0, TextColumn), window->menuCommand(Cmd::DecodeResult)->text());
    EXPECT_EQ(cell(1, BufferColumn), "01");
    EXPECT_EQ(cell(1, TimeColumn), "10:01:40.0");
    EXPECT_EQ(cell(0, TimeColumn), "10:01:45.0");
    ASSERT_GT(b.length, 10000);
    EXPECT_EQ(cell(0, LengthColumn), QString::number(10000 * 1000 / rate));
    EXPECT_EQ(cell(0, SnrColumn), "");
    EXPECT_EQ(pings().log().pings(), 0u);

    // The first one's block comes back with a click.
    trigger(Cmd::Pings);
    clickRow(1);
    EXPECT_EQ(b.blockStart, std::max(500 - rate / 20, 0));
    EXPECT_EQ(b.blockEnd, b.length);
}

TEST_F(PingsWindowTest, TheSearchFollowsDecodeSpeedAndSaysWhenItFitsNowhere) {
    trigger(Cmd::Pings);
    const int width = pingsWindow().width();
    click(Ctl::Record);
    EXPECT_EQ(status(), "Searching the recording at 2000 lpm round 2000 Hz.");
    state.settings.DecodeSpeed = 3000;
    pings().onTick();
    EXPECT_EQ(status(), "Searching the recording at 3000 lpm round 2000 Hz.");
    state.settings.DecodeFreq = 100;
    pings().onTick();
    EXPECT_TRUE(status().startsWith("No ping search fits: at this Decode Speed and sample rate the decode "
                                    "frequency must lie within "))
        << status().toStdString();
    // The long message does not widen the window.
    QApplication::processEvents();
    EXPECT_EQ(pingsWindow().width(), width);
    click(Ctl::Record);
    EXPECT_TRUE(status().startsWith("No ping search fits")) << status().toStdString();

    // Not recording, the line follows the settings at the next tick.
    state.settings.DecodeFreq = 2000;
    pings().onTick();
    EXPECT_EQ(status(), "Not recording. Find pings searches the buffer shown.");
    state.settings.DecodeFreq = 100;
    pings().onTick();
    EXPECT_TRUE(status().startsWith("No ping search fits")) << status().toStdString();
}
