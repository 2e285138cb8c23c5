/*
 * Exercises the main window through the MainWindowTest fixture. Each test writes or leaves out
 * pingvale.ini in the fixture's directory, calls start(), and then reads back controls, menu
 * commands, buffers and the prompts collected in the fixture's prompts object. Helpers build
 * expected files from setDefaultSettingValues, so a saved file can be compared byte for byte with
 * formatSettingsFile output. Modal dialogs are inspected through a zero-delay timer that is queued
 * before the command that opens them. The last test builds the exit question dialog on its own,
 * without the fixture.
 */
#include "app/exit_dialog.h"
#include "app/settings_file.h"
#include "support/failing_allocation.h"
#include "support/main_window_fixture.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QTimer>
#include <functional>

namespace {

// Defaults for a start in dir, so FileDir and the wav folder lie under that directory.
Settings defaultsIn(const std::filesystem::path& dir) {
    Settings s;
    setDefaultSettingValues(s, dir.string());
    return s;
}

// The defaults as a start without a readable file leaves them: confirmed
// in the Options dialog with the EU templates.
Settings confirmedDefaultsIn(const std::filesystem::path& dir) {
    Settings s = defaultsIn(dir);
    s.TX[0] = "%T%M <";
    s.TX[1] = "%T%M%R%R%R <";
    s.TX[2] = "%T%MR%RR%RR%R <";
    s.TX[3] = "RRR RRR RRR <";
    s.TX[4] = "CQ%M <";
    s.TX[5] = "73 <";
    return s;
}

// Starts from the defaults for dir, lets change adjust them, and returns the whole file text;
// because change is a plain function pointer, only captureless lambdas can be passed.
std::string fileWith(const std::filesystem::path& dir, void (*change)(Settings&)) {
    Settings s = defaultsIn(dir);
    for (auto& t : s.TX) t = "<";  // a template without "<" leads into the Options dialog
    change(s);
    return formatSettingsFile(s);
}

// Sends only a key press, with no release, through sendEvent, so the window has handled it before
// this returns.
void sendKey(QWidget* w, int key) {
    QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier);
    QApplication::sendEvent(w, &press);
}

// Closes whatever modal dialog opens next and hands it to `inspect` first.
void whenDialogOpens(std::function<void(QWidget*)> inspect) {
    // The zero-delay timer fires inside the dialog's own event loop once the blocking call has
    // opened it, so this must be called before the command that opens the dialog; if no modal
    // widget is active, the failed assertion returns from the lambda before inspect runs.
    QTimer::singleShot(0, [inspect] {
        QWidget* dialog = QApplication::activeModalWidget();
        ASSERT_NE(dialog, nullptr);
        inspect(dialog);
        dialog->close();
    });
}

}  // namespace

// The Main Buffer holds Period times SampleRate samples: 60 × 22050 = 1323000 with the defaults,
// and the position label pads both numbers to seven digits.
TEST_F(MainWindowTest, FirstStartInAnEmptyDirectoryUsesTheDefaultsAndExitSavesThem) {
    ASSERT_TRUE(start());
    ASSERT_EQ(prompts.messages.size(), 1u);
    EXPECT_EQ(prompts.messages[0].text, "Pingvale.INI file not found, using default");
    EXPECT_EQ(prompts.messages[0].caption, "Pingvale");
    EXPECT_EQ(state.store.activeIndex, 0);
    EXPECT_EQ(caption(Ctl::MainBuffer), "*** Main Buffer ***");
    EXPECT_TRUE(pressed(Ctl::MainBuffer));
    EXPECT_EQ(state.store.main().length, 1323000);
    EXPECT_EQ(labelText(Ctl::PosLabel), "Pos:0000000/1323000");
    EXPECT_EQ(window->windowTitle(), "Pingvale 2000 (01.07.2000) by QZ7XK ");
    EXPECT_TRUE(std::filesystem::is_directory(dir / "wav"));

    // The Exit command ends the program without the exit question that the close box asks.
    trigger(Cmd::Exit);
    EXPECT_TRUE(window->hasShutDown());
    EXPECT_EQ(prompts.exitQuestions, 0);
    const std::string saved = readFile(dir / "pingvale.ini");
    // The save holds the confirmed defaults, with the TX templates filled in, and not the bare
    // defaults the start began with.
    EXPECT_EQ(saved, formatSettingsFile(confirmedDefaultsIn(dir.path())));
    // The 56 lines, then the keys of the added features.
    EXPECT_EQ(std::count(saved.begin(), saved.end(), '\n'),
              settingsFieldCount + static_cast<int>(extraSettingsFields().size()));
}

// Each listed control must have its caption and its geometry in pixels; ctl(e.id) names the
// control in a failure message.
TEST_F(MainWindowTest, EveryControlStandsAtItsPlaceWithItsCaption) {
    ASSERT_TRUE(start());
    struct Expect {
        Ctl id;
        const char* caption;
        QRect rect;
    };
    for (const Expect& e : std::initializer_list<Expect>{
             {Ctl::Record, "&Record", {0, 41, 53, 23}},
             {Ctl::Stop, "&Stop", {57, 41, 53, 23}},
             {Ctl::Play, "&Play", {114, 41, 53, 23}},
             {Ctl::SendStop, "Send\nSt&op", {563, 333, 45, 76}},
             {Ctl::GenerateTxTexts, "&Generate TX texts", {3, 379, 165, 16}},
             {static_cast<Ctl>(1039), "Send &6", {513, 413, 47, 16}},
             {static_cast<Ctl>(1010), "10", {587, 0, 45, 18}},
         }) {
        EXPECT_EQ(caption(e.id), e.caption);
        EXPECT_EQ(window->control(e.id)->geometry(), e.rect) << ctl(e.id);
    }
    // These ids only have to resolve to a control; control(int) gives nullptr for an id the window
    // lacks.
    for (int id : {1000, 1011, 1016, 1045, 1046, 1047, 1048, 1049, 1050, 1051, 1052,
                   1053, 1061, 1067, 1068, 1074, 1078, 1099, 1110, 1113, 1115}) {
        EXPECT_NE(window->control(id), nullptr) << id;
    }
    // The wave view and the clock are drawing areas, not controls, so they are reached through
    // their own accessors.
    EXPECT_EQ(window->waveViewArea()->geometry(), QRect(170, 40, 445, 173));
    EXPECT_EQ(window->clockArea()->geometry(), QRect(175, 249, 451, 58));
}

// Each command is looked up by its numeric id, and its text carries the shortcut after a tab.
TEST_F(MainWindowTest, MenuHasEveryCommandWithItsText) {
    ASSERT_TRUE(start());
    const std::vector<std::pair<int, QString>> items = {
        {57601, "&Open\tCtrl+O"},
        {32772, "&Save As...\tCtrl+S"},
        {32773, "O&ptions...\tCtrl+P"},
        {32793, "Colors...\tCtrl+C"},
        {32796, "Decode...\tCtrl+D"},
        {32797, "Mixer...\tCtrl+I"},
        {32774, "E&xit\tAlt+X"},
        {32775, "&Clear All\tCtrl+DEL"},
        {32776, "Clear Main"},
        {32777, "Clear Buf01"},
        {32786, "Clear Buf10"},
        {32787, "Change Volume\tCtrl+V"},
        {32788, "Playback mixer\tCtrl+M"},
        {32789, "Recording mixer\tCtrl+R"},
        {32794, "&Decode"},
        {32795, " "},
        {32790, "Pingvale 2000 Manual"},
        {32792, "About Pingvale"},
    };
    for (const auto& [id, text] : items) {
        ASSERT_NE(window->menuCommand(id), nullptr) << id;
        EXPECT_EQ(window->menuCommand(id)->text(), text) << id;
    }
    // The bar holds three submenus followed by the two decode commands placed directly on it, and
    // the decode result stays disabled until there is a result.
    QList<QAction*> bar = window->menuBar()->actions();
    ASSERT_EQ(bar.size(), 5);
    EXPECT_EQ(bar[0]->text(), "&File");
    EXPECT_EQ(bar[1]->text(), "&Buffer");
    EXPECT_EQ(bar[2]->text(), "Too&ls");
    EXPECT_EQ(bar[3], window->menuCommand(Cmd::DecodeMenu));
    EXPECT_EQ(bar[4], window->menuCommand(Cmd::DecodeResult));
    EXPECT_FALSE(enabled(Cmd::DecodeResult));
}

// At start the Main Buffer is active and holds samples, so Play, Save As and Clear Main are
// enabled, while Buffer 01 is empty and its Clear command is disabled.
TEST_F(MainWindowTest, ControlStatesFollowTheBuffers) {
    ASSERT_TRUE(start());
    EXPECT_TRUE(enabled(Ctl::Play));
    EXPECT_FALSE(enabled(Ctl::Pick));
    EXPECT_FALSE(enabled(Ctl::Decode));
    EXPECT_FALSE(enabled(Cmd::DecodeMenu));
    EXPECT_TRUE(enabled(Cmd::SaveAs));
    EXPECT_TRUE(enabled(Cmd::ClearAll));
    EXPECT_TRUE(enabled(Cmd::ClearMain));
    EXPECT_FALSE(enabled(Cmd::ClearBuf01));

    // Clicking side buffer 3 moves the starred caption and the pressed state from the Main Buffer
    // to it; since that buffer is empty, Play, Save As and Change Volume go off.
    click(static_cast<Ctl>(1003));
    EXPECT_EQ(caption(static_cast<Ctl>(1003)), "** 03 **");
    EXPECT_TRUE(pressed(static_cast<Ctl>(1003)));
    EXPECT_EQ(caption(Ctl::MainBuffer), "Main Buffer");
    EXPECT_FALSE(pressed(Ctl::MainBuffer));
    EXPECT_FALSE(enabled(Ctl::Play));
    EXPECT_FALSE(enabled(Cmd::SaveAs));
    EXPECT_FALSE(enabled(Cmd::ChangeVolume));

    // A side buffer with samples and a block.
    SampleBuffer& three = state.store.buffers[3];
    three.data = std::make_unique<int8_t[]>(1000);
    three.length = 1000;
    three.blockStart = 100;
    three.blockEnd = 200;
    three.name = "ping.wav";
    // Writing to the store does not refresh the window, so the buffer is selected again to
    // recompute control states and the title, which now carries the file name in brackets.
    window->selectBuffer(3);
    EXPECT_TRUE(enabled(Ctl::Decode));
    EXPECT_TRUE(enabled(Ctl::ZoomIn));
    EXPECT_TRUE(enabled(Cmd::DecodeMenu));
    EXPECT_TRUE(enabled(static_cast<Cmd>(32779)));
    EXPECT_EQ(window->windowTitle(), "Pingvale 2000 (01.07.2000) by QZ7XK [ping.wav] ");

    // Clearing frees the samples, and the buffer's own Clear command and Decode are disabled
    // again.
    trigger(static_cast<Cmd>(32779));  // "Clear Buf03"
    EXPECT_FALSE(three.holdsSamples());
    EXPECT_FALSE(enabled(static_cast<Cmd>(32779)));
    EXPECT_FALSE(enabled(Ctl::Decode));
}

// Clear All frees the side buffers but only zeroes the Main Buffer, which keeps its length of
// 1323000 and loses its block; the Main Buffer is selected again even though buffer 7 was active.
TEST_F(MainWindowTest, ClearAllEmptiesSideBuffersAndSelectsTheMainBuffer) {
    ASSERT_TRUE(start());
    for (int n : {2, 7}) {
        state.store.buffers[n].data = std::make_unique<int8_t[]>(10);
        state.store.buffers[n].length = 10;
    }
    state.store.main().data[500] = 42;
    state.store.main().blockEnd = 900;
    window->selectBuffer(7);
    trigger(Cmd::ClearAll);
    EXPECT_EQ(state.store.activeIndex, 0);
    EXPECT_FALSE(state.store.buffers[2].holdsSamples());
    EXPECT_FALSE(state.store.buffers[7].holdsSamples());
    EXPECT_EQ(state.store.main().data[500], 0);
    EXPECT_EQ(state.store.main().length, 1323000);
    EXPECT_FALSE(state.store.main().hasBlock());
    EXPECT_EQ(caption(Ctl::MainBuffer), "*** Main Buffer ***");
}

// With exitAnswers empty, each question is answered no, so the window stays visible and running.
TEST_F(MainWindowTest, CloseBoxAsksFirstAndNoKeepsTheWindow) {
    ASSERT_TRUE(start());
    window->close();
    EXPECT_EQ(prompts.exitQuestions, 1);
    EXPECT_FALSE(window->hasShutDown());
    EXPECT_TRUE(window->isVisible());

    // Escape asks the same question as the close box, which gives the second count.
    sendKey(window.get(), Qt::Key_Escape);
    EXPECT_EQ(prompts.exitQuestions, 2);
    EXPECT_FALSE(window->hasShutDown());

    // Removing the file first shows that the yes answer writes the settings again before the
    // window shuts down.
    std::filesystem::remove(dir / "pingvale.ini");
    prompts.exitAnswers.push_back(true);
    window->close();
    EXPECT_TRUE(window->hasShutDown());
    EXPECT_TRUE(std::filesystem::exists(dir / "pingvale.ini"));
}

// Neither Return nor Enter asks the exit question or ends the window.
TEST_F(MainWindowTest, EnterNeverClosesTheWindow) {
    ASSERT_TRUE(start());
    sendKey(window.get(), Qt::Key_Return);
    sendKey(window.get(), Qt::Key_Enter);
    EXPECT_EQ(prompts.exitQuestions, 0);
    EXPECT_FALSE(window->hasShutDown());
}

// A file that reads cleanly gives no message, and its Period 10 at 8000 Hz makes a Main Buffer of
// 10 × 8000 = 80000 samples.
TEST_F(MainWindowTest, SavedSettingsAreShownOnTheirButtons) {
    writeFile(dir / "pingvale.ini", fileWith(dir.path(), [](Settings& s) {
                  s.Period = 10;
                  s.SampleRate = 8000;
                  s.Follow = 1;
                  s.PlayPlus = 0;
                  s.TXPort = "COM2";
                  s.PTTActive = 1;
                  s.AutoPeriod = 1;
                  s.ToRadio = "QZ3RTW/P";
              }));
    ASSERT_TRUE(start());
    EXPECT_TRUE(prompts.messages.empty());
    EXPECT_EQ(state.store.main().length, 80000);
    // Toggle captions show their state: Follow on is wrapped in stars, PlayPlus 0 shows "-", the
    // default TonePlus 1 shows "+", and the PTT caption names the port.
    EXPECT_EQ(caption(Ctl::Follow), "* Follo&w *");
    EXPECT_TRUE(pressed(Ctl::Follow));
    EXPECT_EQ(caption(Ctl::PlayPlus), "-");
    EXPECT_EQ(caption(Ctl::TonePlus), "+");
    EXPECT_EQ(caption(Ctl::PttActive), "PTT Acti&ve is ON (COM2)");
    EXPECT_EQ(caption(Ctl::AutoPeriod), "&Auto Period is ON");
    EXPECT_EQ(qobject_cast<QCheckBox*>(window->control(Ctl::StartFirst))->checkState(), Qt::PartiallyChecked);
    EXPECT_EQ(state.settings.Follow, 1);
    EXPECT_EQ(state.settings.PlayPlus, 0);
}

// The parser rejects Period 0, so the start reports corruption, falls back to Period 60 and writes
// the confirmed defaults, just as it does when no file exists.
TEST_F(MainWindowTest, CorruptedFileGivesItsMessageAndTheDefaults) {
    writeFile(dir / "pingvale.ini", fileWith(dir.path(), [](Settings& s) { s.Period = 0; }));
    ASSERT_TRUE(start());
    ASSERT_EQ(prompts.texts(), std::vector<std::string>{"Pingvale.INI file corrupted, using default"});
    EXPECT_EQ(state.settings.Period, 60);
    EXPECT_EQ(readFile(dir / "pingvale.ini"), formatSettingsFile(confirmedDefaultsIn(dir.path())));
}

// The damaged content replaces the earlier .bad copy, and the message's detail line names the copy
// that was kept.
TEST_F(MainWindowTest, DamagedFileIsKeptBesideItBeforeTheDefaultsReplaceIt) {
    const std::string damaged = fileWith(dir.path(), [](Settings& s) {
        s.NewCall = "SP5XYZ";
        s.Period = 0;
    });
    writeFile(dir / "pingvale.ini", damaged);
    writeFile(dir / "pingvale.ini.bad", "an older copy");
    ASSERT_TRUE(start());
    ASSERT_EQ(prompts.messages.size(), 1u);
    EXPECT_EQ(prompts.messages[0].text, "Pingvale.INI file corrupted, using default");
    EXPECT_EQ(prompts.messages[0].detail, "The damaged file is kept as pingvale.ini.bad.");
    EXPECT_EQ(readFile(dir / "pingvale.ini.bad"), damaged);
    EXPECT_EQ(readFile(dir / "pingvale.ini"), formatSettingsFile(confirmedDefaultsIn(dir.path())));
}

// A directory named like the file cannot be read as one, so the start reports it as missing and
// still succeeds.
TEST_F(MainWindowTest, AFolderInPlaceOfTheSettingsFileCountsAsNotFound) {
    std::filesystem::create_directory(dir / "pingvale.ini");
    EXPECT_TRUE(start());
    EXPECT_EQ(prompts.texts(), std::vector<std::string>{"Pingvale.INI file not found, using default"});
}

// The state starts at 2, and the clicks step it 2 → 0 → 1 → 2 → 0, each step shown as the matching
// check state.
TEST_F(MainWindowTest, StartFirstClicksStepCheckedIndeterminateUnchecked) {
    ASSERT_TRUE(start());
    auto* box = qobject_cast<QCheckBox*>(window->control(Ctl::StartFirst));
    ASSERT_EQ(state.StartFirstState, 2);
    for (const auto& [expected, shown] : std::initializer_list<std::pair<int32_t, Qt::CheckState>>{
             {0, Qt::Unchecked}, {1, Qt::Checked}, {2, Qt::PartiallyChecked}, {0, Qt::Unchecked}}) {
        box->click();
        EXPECT_EQ(state.StartFirstState, expected);
        EXPECT_EQ(box->checkState(), shown);
    }
}

TEST_F(MainWindowTest, ClearingTheActiveBufferShowsItInTitleAndTexts) {
    ASSERT_TRUE(start());
    SampleBuffer& three = state.store.buffers[3];
    three.data = std::make_unique<int8_t[]>(5000);
    three.length = 5000;
    three.name = "ping.wav";
    three.blockStart = 100;
    three.blockEnd = 900;
    window->selectBuffer(3);
    // refreshPanel fills the labels for buffer 3; the block label reads start-end(length), here
    // 900 − 100 = 800.
    window->refreshPanel();
    static_cast<QLabel*>(window->control(Ctl::PosLabel))->setText("Pos:0000120/0005000");
    ASSERT_EQ(labelText(Ctl::BlockLabel), "B:0000100-0000900(0000800)");

    // Clearing the active buffer drops the name from the title and sets every label to zero for
    // the now empty buffer.
    trigger(static_cast<Cmd>(32779));  // "Clear Buf03"
    EXPECT_EQ(window->windowTitle(), "Pingvale 2000 (01.07.2000) by QZ7XK ");
    EXPECT_EQ(labelText(Ctl::BlockLabel), "B:0000000-0000000(0000000)");
    EXPECT_EQ(labelText(Ctl::ViewLabel), "V:0000000-0000000");
    EXPECT_EQ(labelText(Ctl::PosLabel), "Pos:0000000/0000000");

    // Buffer 3 is selected and filled again so that Clear All has a named active side buffer to
    // clear; afterwards the Main Buffer is active and the position label shows its 1323000
    // samples.
    window->selectBuffer(3);
    three.data = std::make_unique<int8_t[]>(5000);
    three.length = 5000;
    three.name = "again.wav";
    window->updateTitle();
    trigger(Cmd::ClearAll);
    EXPECT_EQ(window->windowTitle(), "Pingvale 2000 (01.07.2000) by QZ7XK ");
    EXPECT_EQ(labelText(Ctl::PosLabel), "Pos:0000000/1323000");
}

TEST_F(MainWindowTest, MainBufferThatCannotBeHadEndsWithoutSaving) {
    const std::string content = fileWith(dir.path(), [](Settings& s) { s.Period = 600; });
    writeFile(dir / "pingvale.ini", content);
    // A failed allocation makes start() return false after the single memory message, and the
    // shutdown leaves the file exactly as written.
    failNextAllocation = true;  // the Main Buffer's is the first
    EXPECT_FALSE(start());
    failNextAllocation = false;
    EXPECT_EQ(prompts.texts(), std::vector<std::string>{"Not enough memory"});
    EXPECT_TRUE(window->hasShutDown());
    EXPECT_EQ(readFile(dir / "pingvale.ini"), content);
}

// Such files ended every start with "Not enough memory" until edited by
// hand; a TX delay beyond the dialog's range kept the transmitter keyed that
// long at every Send.
TEST_F(MainWindowTest, ValuesOutOfRangeInTheFileStartWithAMessageAndTheirDefaultsKeepingTheRest) {
    // Each case starts a new window, since the previous one was shut down, and writes a file whose
    // out-of-range values pass through the formatter unchanged; the start replaces only those
    // values, so ToRadio and PixelDensity survive.
    struct Case {
        const char* name;
        int32_t period, rate, txDelay;
        int32_t periodAfter, rateAfter, txDelayAfter;
        const char* message;
    };
    for (const Case& c : std::initializer_list<Case>{
             {"PeriodAndTxDelay", 60000, 44100, 30000, 60, 44100, 250,
              "Period 60000 does not fit the Main Buffer at 44100 Hz (48695 at most), using the default 60.\n"
              "TX delay 30000 is not between 0 and 5000, using the default 250."},
             {"SampleRate", 60, 2000000000, 250, 60, 22050, 250,
              "Sample rate 2000000000 is not one of the rates offered (8000, 11025, 22050, 44100), using the "
              "default 22050."},
         }) {
        SCOPED_TRACE(c.name);
        prompts.messages.clear();
        window = std::make_unique<CMainDlg>(state, prompts, audio);
        writeFile(dir / "pingvale.ini", fileWith(dir.path(), [](Settings& s) {
                      for (auto& t : s.TX) t = "CQ %M <";
                      s.ToRadio = "DL1ABC";
                      s.PixelDensity = 4321;
                  }));
        Settings edited;
        // The file is read back once and edited, so every other line stays exactly as the
        // formatter writes it.
        ASSERT_EQ(loadSettingsFile(dir.path(), edited, state.settingsLock), SettingsLoad::Read);
        edited.Period = c.period;
        edited.SampleRate = c.rate;
        edited.TXDelay = c.txDelay;
        writeFile(dir / "pingvale.ini", formatSettingsFile(edited));
        ASSERT_TRUE(start());
        // All reasons arrive in one prompt, one line per value; the first case gives a Main Buffer
        // of 60 × 44100 = 2646000 samples.
        EXPECT_EQ(prompts.texts(), std::vector<std::string>{c.message});
        EXPECT_EQ(state.store.main().length, c.periodAfter * c.rateAfter);
        Settings saved;
        ASSERT_EQ(loadSettingsFile(dir.path(), saved, state.settingsLock), SettingsLoad::Read);
        EXPECT_EQ(saved.Period, c.periodAfter);
        EXPECT_EQ(saved.TXDelay, c.txDelayAfter);
        EXPECT_EQ(saved.SampleRate, c.rateAfter);
        EXPECT_EQ(saved.ToRadio, "DL1ABC");
        EXPECT_EQ(saved.PixelDensity, 4321);
        // Ends this window before the next case builds a new one over the same state.
        window->shutdown(0);
    }
}

// A working directory that does not exist gives the not-found message, saveSettings returns 1 as a
// failed save does, and Exit still ends the program.
TEST_F(MainWindowTest, UnwritableWorkingDirectoryStillStarts) {
    state.workingDir = dir / "not-there";
    ASSERT_TRUE(start());
    EXPECT_EQ(prompts.texts(), std::vector<std::string>{"Pingvale.INI file not found, using default"});
    EXPECT_EQ(window->saveSettings(), 1);
    trigger(Cmd::Exit);
    EXPECT_TRUE(window->hasShutDown());
}

TEST_F(MainWindowTest, AboutBoxShowsTheVersion) {
    ASSERT_TRUE(start());
    QString shown;
    QString title;
    QRect label, ok, inside;
    int needed = 0;
    // Registered before the About command so that it runs inside the dialog's loop; capturing by
    // reference works because trigger only returns after the dialog has closed.
    whenDialogOpens([&](QWidget* about) {
        title = about->windowTitle();
        // The version label and OK button are found by object names built from their control ids.
        auto* version = about->findChild<QLabel*>("ctl1077");
        shown = version->text();
        label = version->geometry();
        // The width the text needs in the label's own font, so the check holds for whatever
        // desktop font is in use.
        needed = version->fontMetrics().horizontalAdvance(shown);
        ok = about->findChild<QWidget*>("ctl1")->geometry();
        inside = about->rect();
    });
    trigger(Cmd::About);
    EXPECT_EQ(title, "About Pingvale 2000");
    EXPECT_EQ(shown, "Pingvale 2000 (01.07.2000) (25.06.1999)");
    // The whole line shows, clear of the button and inside the box.
    EXPECT_GE(label.width(), needed);
    EXPECT_FALSE(label.intersects(ok));
    EXPECT_TRUE(inside.contains(label) && inside.contains(ok));
}

TEST_F(MainWindowTest, EditsTurnLettersIntoCapitals) {
    ASSERT_TRUE(start());
    // Text inserted as a whole, not only typed key by key, comes out in capitals.
    auto* edit = qobject_cast<QLineEdit*>(window->control(Ctl::ToRadio));
    edit->setFocus();
    edit->selectAll();
    edit->insert("qz3rtw");
    EXPECT_EQ(edit->text(), "QZ3RTW");
}

// The question is read whole, whatever font the desktop gives the dialog.
TEST(ExitDialog, ShowsItsWholeQuestion) {
    CExitDlg dialog;
    const auto* question = dialog.findChild<QLabel*>();
    ASSERT_NE(question, nullptr);
    EXPECT_EQ(question->text(), "Do you really want to exit ?");
    // Compares against the width the text needs in the dialog's font, not against a fixed number.
    EXPECT_GE(question->width(), question->fontMetrics().horizontalAdvance(question->text()));
    EXPECT_TRUE(dialog.rect().contains(question->geometry()));
}
