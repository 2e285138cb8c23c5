// Real key presses on the real main window, offscreen.
#include "app/settings_file.h"
#include "support/main_window_fixture.h"
#include "support/startable_settings.h"
#include "view/request_scroll_bar.h"

#include <QApplication>
#include <QCheckBox>
#include <QDialog>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QTest>

namespace {

// A mnemonic clicks its button as an animated click, this much later.
constexpr int mnemonicClickMs = 300;

// Replaces the buffer's samples with length copies of value and sets length to match. The tests
// use it to fill the main buffer to its own length, or to occupy side buffers so that the next
// empty one is known.
void giveSamples(SampleBuffer& b, int32_t length, int8_t value = 7) {
    b.data = std::make_unique<int8_t[]>(static_cast<size_t>(length));
    std::fill(b.data.get(), b.data.get() + length, value);
    b.length = length;
}

// Each test starts the real main window from a settings file in the fixture's directory, then
// drives it with key events the way the keyboard would send them.
class KeyboardWindowTest : public MainWindowTest {
protected:
    // The file is written before start, since the Space test's expected positions depend on these
    // values.
    void SetUp() override {
        Settings s = startableSettings(dir.path());
        s.Period = 60;
        s.SampleRate = 22050;
        s.SpaceDelay = 1000;
        writeFile(dir / "pingvale.ini", formatSettingsFile(s));
        ASSERT_TRUE(start());
        // Key tests mean nothing until the table is registered, so each one waits for that instead
        // of pressing at once.
        ASSERT_TRUE(waitFor([&] { return window->hotkeysRegistered(); }));
    }

    // The key goes where the keyboard sends it: the focused widget.
    void press(int key, Qt::KeyboardModifiers mods = Qt::NoModifier) {
        // With nothing focused, the key goes to the window itself.
        QWidget* target = QApplication::focusWidget() ? QApplication::focusWidget() : window.get();
        QTest::keyClick(target, static_cast<Qt::Key>(key), mods);
    }

    // This label holds the focus whenever no edit has it; tests check that the focus comes back
    // here after an edit is left.
    QWidget* focusHolder() const { return window->control(Ctl::ViewLabel); }
    QLineEdit* edit(Ctl id) const { return static_cast<QLineEdit*>(window->control(id)); }
    BufferStore& store() { return state.store; }

    // Sets the block on the main buffer directly; updateControls follows so that buttons such as
    // Crop reflect the block before the next key.
    void markMainBlock(int32_t start, int32_t end) {
        store().main().blockStart = start;
        store().main().blockEnd = end;
        window->updateControls();
    }
};

}  // namespace

// The cases are pressed in turn. F1 to F10 select the side buffer of that number, while Escape,
// F11 and F12 all return to the main buffer, index 0.
TEST_F(KeyboardWindowTest, FunctionKeysAndEscSelectBuffers) {
    const struct {
        int key;
        int index;
    } cases[] = {{Qt::Key_F3, 3},  {Qt::Key_Escape, 0}, {Qt::Key_F10, 10},
                 {Qt::Key_F11, 0}, {Qt::Key_F1, 1},     {Qt::Key_F12, 0}};
    for (const auto& c : cases) {
        press(c.key);
        EXPECT_EQ(store().activeIndex, c.index) << c.key;
    }
    // The selected buffer's button gets its caption framed with asterisks, while the main buffer's
    // button keeps its plain text.
    press(Qt::Key_F3);
    EXPECT_EQ(caption(Ctl(1003)), "** 03 **");
    EXPECT_EQ(caption(Ctl::MainBuffer), "Main Buffer");
    EXPECT_EQ(prompts.exitQuestions, 0);  // Esc no longer asks to exit
}

// Space marks only while recording. The expected start lies above the expected end, so the block
// wraps past the buffer's end.
TEST_F(KeyboardWindowTest, SpaceMarksFiveSecondsBeforeTheCapturePosition) {
    click(Ctl::Record);
    ASSERT_EQ(state.RecordState, 1);
    state.CaptureWritePos = 10000;
    press(Qt::Key_Space);
    EXPECT_EQ(store().main().blockStart, 1310950);
    EXPECT_EQ(store().main().blockEnd, 98200);
    EXPECT_TRUE(enabled(Ctl::Crop));
    // Stops the recording so the test ends idle.
    click(Ctl::Record);
}

TEST_F(KeyboardWindowTest, SpaceDoesNothingOnASideBufferOrWhileIdle) {
    // While idle, with no recording running, Space leaves no block.
    press(Qt::Key_Space);
    EXPECT_FALSE(store().main().hasBlock());

    click(Ctl::Record);
    state.CaptureWritePos = 10000;
    // Buffer 2 holds samples so that F2 selects a real side buffer. With it active, Space marks
    // neither it nor the main buffer, even though recording runs.
    giveSamples(store().buffers[2], 50000);
    press(Qt::Key_F2);
    press(Qt::Key_Space);
    EXPECT_FALSE(store().main().hasBlock());
    EXPECT_FALSE(store().buffers[2].hasBlock());
    click(Ctl::Record);
}

TEST_F(KeyboardWindowTest, EnterKeepsTheBlockInTheFirstEmptySideBuffer) {
    giveSamples(store().main(), store().main().length, 5);
    for (int n = 1; n <= 4; ++n) giveSamples(store().buffers[n], 10);
    markMainBlock(1000, 1100);
    press(Qt::Key_Return);
    EXPECT_EQ(store().buffers[5].length, 100);
    EXPECT_TRUE(store().main().hasBlock());
    EXPECT_TRUE(prompts.messages.empty() || prompts.texts().back() != "No more empty buffer");

    // With buffers 1 to 10 all occupied, the keypad's Enter finds no place. A message is shown,
    // the block stays, and both the table and the focus are back after the message.
    for (int n = 6; n <= 10; ++n) giveSamples(store().buffers[n], 10);
    press(Qt::Key_Enter, Qt::KeypadModifier);
    ASSERT_FALSE(prompts.messages.empty());
    EXPECT_EQ(prompts.texts().back(), "No more empty buffer");
    EXPECT_EQ(store().main().blockStart, 1000);
    EXPECT_EQ(store().main().blockEnd, 1100);
    EXPECT_TRUE(window->hotkeysRegistered());
    EXPECT_EQ(QApplication::focusWidget(), focusHolder());
}

// Ctrl+F3 copies only a marked block, so before one exists buffer 3 stays empty.
TEST_F(KeyboardWindowTest, CtrlFunctionKeysCopyAndCtrlAMarksTheWholeBuffer) {
    giveSamples(store().main(), store().main().length, 5);
    press(Qt::Key_F3, Qt::ControlModifier);
    EXPECT_FALSE(store().buffers[3].holdsSamples());  // no block yet

    // Ctrl+A marks from 0 to length - 1. A block of 100..400 then copies 300 samples into buffer 3
    // and leaves the main buffer active.
    press(Qt::Key_A, Qt::ControlModifier);
    EXPECT_EQ(store().main().blockStart, 0);
    EXPECT_EQ(store().main().blockEnd, store().main().length - 1);
    markMainBlock(100, 400);
    press(Qt::Key_F3, Qt::ControlModifier);
    EXPECT_EQ(store().buffers[3].length, 300);
    EXPECT_EQ(store().activeIndex, 0);
}

// Delete empties the active side buffer, name included.
TEST_F(KeyboardWindowTest, DeleteClearsTheActiveBufferButNotWithAMenuOpen) {
    giveSamples(store().buffers[4], 100);
    store().buffers[4].name = "ping.wav";
    press(Qt::Key_F4);
    press(Qt::Key_Delete);
    EXPECT_FALSE(store().buffers[4].holdsSamples());
    EXPECT_TRUE(store().buffers[4].name.empty());

    giveSamples(store().buffers[4], 100);
    // The menu bar's first menu is opened as a popup. While its loop runs the table is released,
    // so Delete reaches no command and buffer 4 keeps its samples.
    QMenu* file = window->menuBar()->findChildren<QMenu*>().front();
    file->popup(window->mapToGlobal(QPoint(10, 10)));
    ASSERT_TRUE(waitFor([&] { return file->isVisible(); }));
    EXPECT_TRUE(window->inMenuLoop());
    EXPECT_FALSE(window->hotkeysRegistered());
    press(Qt::Key_Delete);
    EXPECT_TRUE(store().buffers[4].holdsSamples());
    file->hide();
    // Once the menu closes, the loop ends and the table is registered again.
    ASSERT_TRUE(waitFor([&] { return !window->inMenuLoop() && window->hotkeysRegistered(); }));
}

// Keypad + toggles both PlayPlus and TonePlus, so two presses restore them. Keypad * toggles
// PlayPlus alone, and keypad - toggles TonePlus alone.
TEST_F(KeyboardWindowTest, NumpadKeysToggleSlowdownAndToneTheMainKeyboardsDoNot) {
    const int playPlus = state.settings.PlayPlus;
    const int tonePlus = state.settings.TonePlus;
    press(Qt::Key_Plus, Qt::KeypadModifier);
    EXPECT_NE(state.settings.PlayPlus, playPlus);
    EXPECT_NE(state.settings.TonePlus, tonePlus);
    press(Qt::Key_Plus, Qt::KeypadModifier);
    EXPECT_EQ(state.settings.PlayPlus, playPlus);
    EXPECT_EQ(state.settings.TonePlus, tonePlus);
    // The PlayPlus button's caption follows the value, showing + when it is set.
    EXPECT_EQ(caption(Ctl::PlayPlus), playPlus ? "+" : "-");

    press(Qt::Key_Asterisk, Qt::KeypadModifier);
    EXPECT_NE(state.settings.PlayPlus, playPlus);
    EXPECT_EQ(state.settings.TonePlus, tonePlus);
    press(Qt::Key_Minus, Qt::KeypadModifier);
    EXPECT_NE(state.settings.TonePlus, tonePlus);

    // The main keyboard's + and - are not table keys, so both settings stay as the numpad keys
    // left them.
    press(Qt::Key_Plus);
    press(Qt::Key_Minus);
    EXPECT_NE(state.settings.PlayPlus, playPlus);
    EXPECT_NE(state.settings.TonePlus, tonePlus);
}

// Key 0 steps from PartiallyChecked to Unchecked, then Checked, and back to PartiallyChecked; the
// keypad's 0 leaves the box as it is.
TEST_F(KeyboardWindowTest, KeyZeroCyclesStartFirstRoundToWhereItWas) {
    auto* box = static_cast<QCheckBox*>(window->control(Ctl::StartFirst));
    ASSERT_EQ(box->checkState(), Qt::PartiallyChecked);
    const Qt::CheckState expected[] = {Qt::Unchecked, Qt::Checked, Qt::PartiallyChecked};
    for (Qt::CheckState state : expected) {
        press(Qt::Key_0);
        EXPECT_EQ(box->checkState(), state);
    }
    press(Qt::Key_0, Qt::KeypadModifier);  // the numeric keypad's 0 is another key
    EXPECT_EQ(box->checkState(), Qt::PartiallyChecked);
}

// With no answers scripted, the question does not end the program. Both keys ask once each, and
// the window keeps running with its table registered, while the menu's Exit shuts down without
// asking.
TEST_F(KeyboardWindowTest, AltXAndAltF4AskBeforeExitingTheMenusExitDoesNot) {
    press(Qt::Key_X, Qt::AltModifier);
    EXPECT_EQ(prompts.exitQuestions, 1);
    EXPECT_FALSE(window->hasShutDown());
    EXPECT_TRUE(window->hotkeysRegistered());
    press(Qt::Key_F4, Qt::AltModifier);
    EXPECT_EQ(prompts.exitQuestions, 2);
    EXPECT_FALSE(window->hasShutDown());

    trigger(Cmd::Exit);
    EXPECT_EQ(prompts.exitQuestions, 2);
    EXPECT_TRUE(window->hasShutDown());
}

// A scripted yes lets Alt+X shut the window down.
TEST_F(KeyboardWindowTest, AltXWithYesEndsTheProgram) {
    prompts.exitAnswers = {true};
    press(Qt::Key_X, Qt::AltModifier);
    EXPECT_TRUE(window->hasShutDown());
}

// Each key moves its setting one step from wherever the previous case left it. PlaySpeed moves by
// 1, with PageDown raising it; PlayTone moves by 25; TXSpeed moves by 50, with PageUp raising it;
// TXTone moves by 25.
TEST_F(KeyboardWindowTest, SliderKeysMoveTheirSliderOneLine) {
    Settings& s = state.settings;
    const struct {
        int key;
        Qt::KeyboardModifiers mods;
        LiveInt Settings::*value;
        int change;
    } cases[] = {
        {Qt::Key_PageDown, Qt::NoModifier, &Settings::PlaySpeed, +1},
        {Qt::Key_PageUp, Qt::NoModifier, &Settings::PlaySpeed, -1},
        {Qt::Key_Home, Qt::NoModifier, &Settings::PlayTone, +25},
        {Qt::Key_End, Qt::NoModifier, &Settings::PlayTone, -25},
        {Qt::Key_PageUp, Qt::ControlModifier, &Settings::TXSpeed, +50},
        {Qt::Key_PageDown, Qt::ControlModifier, &Settings::TXSpeed, -50},
        {Qt::Key_Home, Qt::ControlModifier, &Settings::TXTone, +25},
        {Qt::Key_End, Qt::ControlModifier, &Settings::TXTone, -25},
    };
    s.PlaySpeed = 100;
    s.PlayTone = 500;
    s.TXSpeed = 1000;
    s.TXTone = 800;
    for (const auto& c : cases) {
        const int before = s.*(c.value);
        press(c.key, c.mods);
        EXPECT_EQ(s.*(c.value), before + c.change) << c.key << " " << c.mods;
    }
    // PlaySpeed ends at 100 + 1 - 1 + 1 = 101. Its scroll bar runs inverted and shows 201 - 101 =
    // 100, and the label reads 101 X.
    press(Qt::Key_PageDown);
    EXPECT_EQ(window->scrollBar(Ctl::PlaySpeedSlider)->value(), 201 - s.PlaySpeed);
    EXPECT_EQ(labelText(Ctl::PlaySpeedLabel), "101 X");
}

// Tab and Shift+Tab are table keys, so the focus does not move on to the next widget.
TEST_F(KeyboardWindowTest, TabKeepsTheFocusOnTheHolder) {
    for (int key : {int(Qt::Key_Tab), int(Qt::Key_Backtab)}) {
        press(key, key == Qt::Key_Backtab ? Qt::ShiftModifier : Qt::NoModifier);
        EXPECT_EQ(QApplication::focusWidget(), focusHolder());
    }
}

// Alt+1 to Alt+6 lead into TxText1 through Ctl(1061), and Alt+M, Alt+T and Alt+R lead into MyCall,
// ToRadio and Report. Inside an edit the table is released, and Escape leads back to the holder.
TEST_F(KeyboardWindowTest, AltKeysLeadIntoTheEditsAndEnterLeadsOut) {
    const struct {
        int key;
        Ctl edit;
    } cases[] = {{Qt::Key_1, Ctl::TxText1},
                 {Qt::Key_6, Ctl(1061)},
                 {Qt::Key_M, Ctl::MyCall},
                 {Qt::Key_T, Ctl::ToRadio},
                 {Qt::Key_R, Ctl::Report}};
    for (const auto& c : cases) {
        press(c.key, Qt::AltModifier);
        EXPECT_EQ(QApplication::focusWidget(), window->control(c.edit)) << c.key;
        EXPECT_FALSE(window->hotkeysRegistered());
        press(Qt::Key_Escape);
        EXPECT_EQ(QApplication::focusWidget(), focusHolder());
    }
    // The keys won over the buttons' mnemonics "Send &1", "&Tune" and "&Record".
    EXPECT_EQ(state.TxState, 0);
    EXPECT_EQ(state.RecordState, 0);
    EXPECT_TRUE(window->hotkeysRegistered());
}

TEST_F(KeyboardWindowTest, TypingIntoTxOneAndEnterLeavesTheEdit) {
    press(Qt::Key_1, Qt::AltModifier);
    ASSERT_EQ(QApplication::focusWidget(), edit(Ctl::TxText1));
    EXPECT_FALSE(window->hotkeysRegistered());
    edit(Ctl::TxText1)->clear();
    QTest::keyClicks(edit(Ctl::TxText1), "cq");
    // The edit shows the typed letters in upper case.
    EXPECT_EQ(edit(Ctl::TxText1)->text(), "CQ");
    EXPECT_EQ(store().activeIndex, 0);  // the letters did not act as keys

    // Enter leaves the edit and stores its text as standard text 1, with the end sign appended.
    press(Qt::Key_Return);
    EXPECT_EQ(QApplication::focusWidget(), focusHolder());
    EXPECT_TRUE(window->hotkeysRegistered());
    // Stored as the standard text 1, with the end sign added in the box.
    EXPECT_EQ(edit(Ctl::TxText1)->text(), "CQ <");
    EXPECT_EQ(state.expandedTexts[0], "CQ <");

    // Out of the edit, the next Enter keeps the block.
    giveSamples(store().main(), store().main().length);
    // Out of the edit again, Enter copies the block 10..20 into buffer 1, the first empty one,
    // giving 10 samples.
    markMainBlock(10, 20);
    press(Qt::Key_Return);
    EXPECT_EQ(store().buffers[1].length, 10);
}

// Here the focus is given to the edit directly, not by an Alt key. The timer then releases the
// table, so F3 and 0 act on nothing, and the buffer, StartFirstState and focus stay as they were.
TEST_F(KeyboardWindowTest, TableKeysDoNothingInAnEditField) {
    edit(Ctl::MyCall)->setFocus();
    ASSERT_TRUE(waitFor([&] { return !window->hotkeysRegistered(); }));  // the timer let go
    press(Qt::Key_F3);
    press(Qt::Key_0);
    EXPECT_EQ(store().activeIndex, 0);
    EXPECT_EQ(state.StartFirstState, 2);
    EXPECT_EQ(QApplication::focusWidget(), edit(Ctl::MyCall));
}

// One press and two auto-repeats each step PlaySpeed by 1, from 50 to 53; the release adds no
// step.
TEST_F(KeyboardWindowTest, HeldKeyRepeatsAndAReleaseDoesNothing) {
    state.settings.PlaySpeed = 50;
    QWidget* target = QApplication::focusWidget();
    for (bool repeat : {false, true, true}) {
        QKeyEvent press(QEvent::KeyPress, Qt::Key_PageDown, Qt::NoModifier, QString(), repeat);
        QApplication::sendEvent(target, &press);
    }
    QKeyEvent release(QEvent::KeyRelease, Qt::Key_PageDown, Qt::NoModifier);
    QApplication::sendEvent(target, &release);
    EXPECT_EQ(state.settings.PlaySpeed, 53);
}

// Two Down presses raise the main buffer's zoom to 3, Up lowers it by one, and Backspace brings it
// to 1.
TEST_F(KeyboardWindowTest, ZoomKeysAndBackspace) {
    giveSamples(store().main(), store().main().length);
    window->selectBuffer(0);
    press(Qt::Key_Down);
    press(Qt::Key_Down);
    EXPECT_EQ(store().main().zoom, 3);
    press(Qt::Key_Up);
    EXPECT_EQ(store().main().zoom, 2);
    press(Qt::Key_Backspace);
    EXPECT_EQ(store().main().zoom, 1);
}

TEST_F(KeyboardWindowTest, MenuKeysRunTheirCommandsAndTheSetComesBack) {
    // Ctrl+O opens the Open dialog, which the scripted prompts record and cancel; the table is
    // registered again afterwards.
    press(Qt::Key_O, Qt::ControlModifier);
    EXPECT_EQ(prompts.fileDialogFolders.size(), 1u);  // the Open dialog, cancelled
    EXPECT_TRUE(window->hotkeysRegistered());

    giveSamples(store().buffers[2], 100);
    giveSamples(store().buffers[9], 100);
    // Ctrl+Delete clears side buffers 2 and 9 and returns to the main buffer, even though F9
    // selected buffer 9.
    press(Qt::Key_F9);
    press(Qt::Key_Delete, Qt::ControlModifier);
    EXPECT_FALSE(store().buffers[2].holdsSamples());
    EXPECT_FALSE(store().buffers[9].holdsSamples());
    EXPECT_EQ(store().activeIndex, 0);
}

// Delete on a side buffer that is playing first stops the playback, then clears the buffer.
TEST_F(KeyboardWindowTest, DeleteStopsThePlaybackOfASideBufferFirst) {
    giveSamples(store().buffers[6], 50000);
    press(Qt::Key_F6);
    click(Ctl::Play);
    ASSERT_EQ(state.PlayState, 1);
    press(Qt::Key_Delete);
    EXPECT_EQ(state.PlayState, 0);
    EXPECT_FALSE(store().buffers[6].holdsSamples());
}

// Keys sent to a dialog and to its field reach no command of the window, so the dialog stays open.
// The timer releases the table while the dialog is active.
TEST_F(KeyboardWindowTest, ADialogKeepsItsKeys) {
    QDialog dialog(window.get());
    auto* field = new QLineEdit(&dialog);
    dialog.show();
    dialog.activateWindow();
    ASSERT_TRUE(waitFor([&] { return QApplication::activeWindow() == &dialog; }));
    for (int key : {int(Qt::Key_F3), int(Qt::Key_0), int(Qt::Key_Delete)}) {
        QTest::keyClick(&dialog, static_cast<Qt::Key>(key));
        QTest::keyClick(field, static_cast<Qt::Key>(key));
    }
    EXPECT_EQ(store().activeIndex, 0);
    EXPECT_EQ(state.StartFirstState, 2);
    EXPECT_TRUE(dialog.isVisible());
    ASSERT_TRUE(waitFor([&] { return !window->hotkeysRegistered(); }));  // the timer let go
}

// Pressed right after switching to the window, before the timer's next tick,
// Alt+T must lead into "To radio:" and not reach "&Tune".
TEST_F(KeyboardWindowTest, KeysActFromTheMomentTheWindowIsActive) {
    // Another window is made active, then the timer is stopped and the table released, so only the
    // activation itself can register the keys again.
    QWidget elsewhere;
    elsewhere.show();
    elsewhere.activateWindow();
    ASSERT_TRUE(waitFor([&] { return QApplication::activeWindow() == &elsewhere; }));
    window->stopMainTimer();
    window->releaseHotkeys();

    window->activateWindow();
    ASSERT_TRUE(waitFor([&] { return QApplication::activeWindow() == window.get(); }));
    press(Qt::Key_T, Qt::AltModifier);
    EXPECT_EQ(QApplication::focusWidget(), window->control(Ctl::ToRadio));
    // Waits as long as a mnemonic's animated click takes, so a click on Tune would have changed
    // TxState by now.
    QTest::qWait(mnemonicClickMs);
    EXPECT_EQ(state.TxState, 0);
    window->startMainTimer();
}

// A button mnemonic that a key of the table also uses never fires, even
// while the table rests because an edit has the focus.
TEST_F(KeyboardWindowTest, TableAltKeysNeverReachButtonMnemonics) {
    // Each key is pressed while MyCall has the focus and the table is released. The focus stays in
    // MyCall, and after the mnemonic delay neither Tune, Send, Record, Std texts nor the exit
    // question has fired.
    const int customTexts = state.settings.CustomTexts;
    for (int key : {int(Qt::Key_T), int(Qt::Key_R), int(Qt::Key_1), int(Qt::Key_6), int(Qt::Key_X)}) {
        edit(Ctl::MyCall)->setFocus();
        ASSERT_TRUE(waitFor([&] { return !window->hotkeysRegistered(); }));
        press(key, Qt::AltModifier);
        EXPECT_EQ(QApplication::focusWidget(), edit(Ctl::MyCall)) << key;
        QTest::qWait(mnemonicClickMs);
        press(Qt::Key_Escape);
    }
    EXPECT_EQ(state.TxState, 0) << "Tune or Send";
    EXPECT_EQ(state.RecordState, 0);
    EXPECT_EQ(state.settings.CustomTexts, customTexts) << "Std te&xts";
    EXPECT_EQ(prompts.exitQuestions, 0);
    EXPECT_FALSE(window->hasShutDown());

    // Alt keys outside the table keep their mnemonics: "&Auto Period".
    const int autoPeriod = state.settings.AutoPeriod;
    // Alt+A is not a table key, so its Auto Period mnemonic still acts, and the click afterwards
    // sets the box back.
    press(Qt::Key_A, Qt::AltModifier);
    EXPECT_TRUE(waitFor([&] { return state.settings.AutoPeriod != autoPeriod; }));
    click(Ctl::AutoPeriod);
}
