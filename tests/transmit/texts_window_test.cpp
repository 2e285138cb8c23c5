// The TX texts of the main window: start-up, the two sets, the check boxes
// and the nine edits' store rules.
#include "support/typing.h"
#include "transmit/transmit_window_fixture.h"

#include <QAbstractButton>
#include <algorithm>

namespace {

using TextsWindowTest = TransmitWindowTest;

// Start-up capitalises ToRadio in both the edit and the settings. It expands the fixture's
// standard templates: "%T %R%R <" with T as QZ3RTW and R as 27 gives "QZ3RTW 2727 <". No auto-send
// box starts ticked.
TEST_F(TextsWindowTest, StartUpShowsTheCallsAndTheExpandedStandardTexts) {
    ASSERT_TRUE(startWith([](Settings& s) {
        s.NewCall = "QZ7XK";
        s.ToRadio = "qz3rtw";
        s.Report = "27";
    }));
    EXPECT_EQ(edit(Ctl::MyCall)->text(), "QZ7XK");
    EXPECT_EQ(edit(Ctl::ToRadio)->text(), "QZ3RTW");
    EXPECT_EQ(state.settings.ToRadio, "QZ3RTW");
    const char* expected[6] = {"QZ3RTW DE QZ7XK <", "QZ3RTW 2727 <", "CQ DE QZ7XK <", "R <",
                               "QZ3RTW TU <",       "QRZ <"};
    for (int n = 1; n <= 6; ++n) {
        EXPECT_EQ(edit(txBox(n))->text().toStdString(), expected[n - 1]) << n;
        EXPECT_FALSE(window->button(autoSendBox(n))->isChecked()) << n;
    }
    EXPECT_EQ(state.AutoSendIndex, 0);
    // The two toggle captions differ in their run of blanks, so the whole caption is compared.
    EXPECT_EQ(caption(Ctl::TextsToggle), "Std te&xts        >");
    for (Ctl id : {Ctl::GenerateTxTexts, Ctl::AutoPeriod, Ctl::TextsToggle, Ctl::MyCall, Ctl::Report})
        EXPECT_TRUE(enabled(id)) << ctl(id);
}

TEST_F(TextsWindowTest, TheToggleSwitchesBetweenTheStandardAndTheCustomSet) {
    // With CustomTexts set, the boxes show the TC set instead of the expanded standard texts.
    ASSERT_TRUE(startWith([](Settings& s) { s.CustomTexts = 1; }));
    EXPECT_EQ(caption(Ctl::TextsToggle), "Custom te&xts  >");
    EXPECT_EQ(edit(txBox(4))->text(), "CUSTOM 4 <");

    click(Ctl::TextsToggle);
    EXPECT_EQ(state.settings.CustomTexts, 0);
    EXPECT_EQ(caption(Ctl::TextsToggle), "Std te&xts        >");
    EXPECT_EQ(edit(txBox(4))->text(), "R <");

    click(Ctl::TextsToggle);
    EXPECT_EQ(caption(Ctl::TextsToggle), "Custom te&xts  >");
    EXPECT_EQ(edit(txBox(4))->text(), "CUSTOM 4 <");
}

// The auto-send boxes act as radio buttons that can also be cleared. AutoSendIndex is the 1-based
// number of the ticked box, and 0 means none is ticked.
TEST_F(TextsWindowTest, AtMostOneBoxIsTickedAndTickingItAgainClearsTheChoice) {
    ASSERT_TRUE(startWith());
    auto ticked = [this] {
        std::vector<int> on;
        for (int n = 1; n <= 6; ++n)
            if (window->button(autoSendBox(n))->isChecked()) on.push_back(n);
        return on;
    };
    click(autoSendBox(2));
    EXPECT_EQ(ticked(), std::vector<int>{2});
    EXPECT_EQ(state.AutoSendIndex, 2);
    click(autoSendBox(5));
    EXPECT_EQ(ticked(), std::vector<int>{5});
    EXPECT_EQ(state.AutoSendIndex, 5);
    click(autoSendBox(5));
    EXPECT_TRUE(ticked().empty());
    EXPECT_EQ(state.AutoSendIndex, 0);
}

TEST_F(TextsWindowTest, AnEditSelectsItsWholeTextWhenItGetsTheFocus) {
    ASSERT_TRUE(startWith());
    // Focus changes need an active window, so the test is skipped where the platform cannot give
    // one.
    if (!activate()) GTEST_SKIP() << "no active window on this platform";
    for (Ctl id : {Ctl::MyCall, txBox(3)}) {
        edit(id)->setFocus(Qt::MouseFocusReason);
        QApplication::processEvents();
        EXPECT_EQ(edit(id)->selectedText(), edit(id)->text()) << ctl(id);
        EXPECT_FALSE(edit(id)->text().isEmpty());
    }
}

TEST_F(TextsWindowTest, ATxBoxStoresItsTextIntoTheSetShownWithTheEndSignInTheBox) {
    struct Case {
        const char* name;
        int custom;
        QString typed;
        std::string shown, stored;
    };
    // Each case types into box 2. A trailing blank is dropped before " <" is added ("cq " becomes
    // "CQ <"), and a "<" typed anywhere stops the sign being appended. With 89 characters the box
    // shows " <" added, but the store keeps the 89 characters alone.
    const std::string full(89, 'E');
    const Case cases[] = {
        {"standard set", 0, "cq test", "CQ TEST <", "CQ TEST <"},
        {"custom set", 1, "TEST DE QZ7XK", "TEST DE QZ7XK <", "TEST DE QZ7XK <"},
        {"ending in a blank", 1, "cq ", "CQ <", "CQ <"},
        {"end sign kept where it is", 1, "ab<cd", "AB<CD", "AB<CD"},
        {"89 characters", 0, QString::fromStdString(full), full + " <", full},
    };
    ASSERT_TRUE(startWith());
    if (!activate()) GTEST_SKIP() << "no active window on this platform";
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The set is toggled only when it differs from the case's, so each case works whatever set
        // the previous one left.
        if (state.settings.CustomTexts != c.custom) click(Ctl::TextsToggle);
        // Box 2 is index 1. Custom text is kept in TC and standard text in expandedTexts, and the
        // store of the other set must stay untouched.
        std::string& kept = c.custom ? state.settings.TC[1] : state.expandedTexts[1];
        std::string& other = c.custom ? state.expandedTexts[1] : state.settings.TC[1];
        const std::string otherBefore = other;
        typeAndLeave(txBox(2), c.typed);
        EXPECT_EQ(edit(txBox(2))->text().toStdString(), c.shown);
        EXPECT_EQ(kept, c.stored);
        EXPECT_EQ(other, otherBefore);
    }
}

// MyCall is cut to 17 characters: the 20 typed become "AB1CDEFGHIJKLMNOP". Report is cut to 4, so
// "55955" becomes "5595". Each change regenerates the standard texts, giving "QZ9ZZ 55955595 <"
// from "%T %R%R <".
TEST_F(TextsWindowTest, CallFieldsAreCutInCapitalsAndRegenerateTheTexts) {
    ASSERT_TRUE(startWith());
    if (!activate()) GTEST_SKIP() << "no active window on this platform";
    typeAndLeave(Ctl::MyCall, "ab1cdefghijklmnopqrs");
    EXPECT_EQ(state.settings.NewCall, "AB1CDEFGHIJKLMNOP");
    EXPECT_EQ(edit(Ctl::MyCall)->text(), "AB1CDEFGHIJKLMNOP");
    EXPECT_EQ(edit(txBox(3))->text(), "CQ DE AB1CDEFGHIJKLMNOP <");

    typeAndLeave(Ctl::ToRadio, "qz9zz");
    EXPECT_EQ(state.settings.ToRadio, "QZ9ZZ");
    EXPECT_EQ(edit(txBox(5))->text(), "QZ9ZZ TU <");

    typeAndLeave(Ctl::Report, "55955");
    EXPECT_EQ(state.settings.Report, "5595");
    EXPECT_EQ(edit(Ctl::Report)->text(), "5595");
    EXPECT_EQ(edit(txBox(2))->text(), "QZ9ZZ 55955595 <");
}

// File > Exit, or a logout, while the operator is still in an edit: what was
// typed is kept as if the edit had been left first.
TEST_F(TextsWindowTest, AnEndWhileTypingKeepsWhatWasTyped) {
    // `stored` reads the field of the reloaded settings that the edit feeds. Box 3 of the custom
    // set is TC[2].
    struct Case {
        const char* name;
        Ctl edit;
        QString typed;
        std::function<std::string(const Settings&)> stored;
        std::string expected;
    };
    const Case cases[] = {
        {"my call", Ctl::MyCall, "dl1abc", [](const Settings& s) { return s.NewCall; }, "DL1ABC"},
        {"to radio", Ctl::ToRadio, "sp5xyz", [](const Settings& s) { return s.ToRadio; }, "SP5XYZ"},
        {"report", Ctl::Report, "59", [](const Settings& s) { return s.Report; }, "59"},
        {"custom text", txBox(3), "qrz?", [](const Settings& s) { return s.TC[2]; }, "QRZ? <"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case starts afresh with the custom set shown, because the previous case ended with
        // Exit.
        ASSERT_TRUE(startWith([](Settings& s) { s.CustomTexts = 1; }));
        if (!activate()) GTEST_SKIP() << "no active window on this platform";
        // The typing never leaves the edit, so the text reaches the file only through the Exit
        // path.
        edit(c.edit)->setFocus(Qt::MouseFocusReason);
        edit(c.edit)->selectAll();
        edit(c.edit)->insert(c.typed);
        trigger(Cmd::Exit);
        Settings saved;
        // The settings are read back from the file to show that Exit wrote what was typed.
        ASSERT_EQ(loadSettingsFile(dir.path(), saved, state.settingsLock), SettingsLoad::Read);
        EXPECT_EQ(c.stored(saved), c.expected);
        // A new window replaces the one that Exit shut down, so the next case's startWith has a
        // window to start.
        window = std::make_unique<CMainDlg>(state, prompts, audio);
    }
}

// Pasted or typed, a box takes what the keyer can send, the blank and "<":
// a line break would break the settings file, and a letter beyond ASCII went
// out as blanks.
TEST_F(TextsWindowTest, BoxesTakeOnlyWhatTheKeyerCanSend) {
    ASSERT_TRUE(startWith());
    if (!activate()) GTEST_SKIP() << "no active window on this platform";
    struct Case {
        const char* name;
        Ctl box;
        QString pasted;
        QString typed;
        QString shown;
    };
    // Line breaks and control characters are dropped when pasted. A non-ASCII letter and a colon
    // are removed, leaving the blanks around them, hence the two blanks in "TEST  DE". Typed
    // characters outside the keyer's table produce nothing. Lowercase letters are capitalised, and
    // "?" and "/" are kept.
    const Case cases[] = {
        {"a line break pasted into To radio", Ctl::ToRadio, "DL1\nXYZ", "", "DL1XYZ"},
        {"control characters pasted into a TX box", txBox(1), "cq\r\n\tde\x01", "", "CQDE"},
        {"pasted text keeps what can be sent", txBox(3), "TEST \u00d8 DE: QZ7XK <", "", "TEST  DE QZ7XK <"},
        {"typed letters beyond ASCII", txBox(2), "", "\u00df\u00d8\u00e9\u20ac", ""},
        {"typed signs outside the table", Ctl::MyCall, "", ":;!\"", ""},
        {"typed letters and signs the keyer sends", Ctl::Report, "", "5nn?", "5NN?"},
        {"a call with its stroke", Ctl::MyCall, "", "qz7xk/p", "QZ7XK/P"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        QLineEdit* box = edit(c.box);
        box->setFocus(Qt::MouseFocusReason);
        // Each box is cleared first so that it shows only this case's input. The last case leaves
        // MyCall as QZ7XK/P, which the text expected at the end relies on.
        box->clear();
        if (!c.pasted.isEmpty()) pasteInto(box, c.pasted);
        typeKeys(box, c.typed);
        EXPECT_EQ(box->text().toStdString(), c.shown.toStdString());
    }

    // What the box shows is what is kept and written to the file.
    edit(Ctl::ToRadio)->setFocus(Qt::MouseFocusReason);
    pasteInto(edit(Ctl::ToRadio), "dl1\nxyz");
    // Moving the focus to the label commits the edit, as leaving it would.
    window->control(Ctl::ViewLabel)->setFocus(Qt::MouseFocusReason);
    EXPECT_EQ(state.settings.ToRadio, "DL1XYZ");
    EXPECT_EQ(edit(txBox(1))->text(), "DL1XYZ DE QZ7XK/P <");
    ASSERT_EQ(window->saveSettings(), 0);
    // The settings file ends its lines with CR LF, and it must hold the cleaned call.
    EXPECT_NE(readFile(dir / "pingvale.ini").find("ToRadio=DL1XYZ\r\n"), std::string::npos);
}

// A standard text edited by hand lasts until the texts are generated again.
TEST_F(TextsWindowTest, GenerateTxTextsReplacesAHandEditedStandardText) {
    ASSERT_TRUE(startWith());
    if (!activate()) GTEST_SKIP() << "no active window on this platform";
    // A hand edit of standard box 6 is kept in expandedTexts[5] until Generate recomputes that
    // text from the TX templates.
    typeAndLeave(txBox(6), "hand made");
    EXPECT_EQ(state.expandedTexts[5], "HAND MADE <");
    click(Ctl::GenerateTxTexts);
    EXPECT_EQ(state.expandedTexts[5], "QRZ <");
    EXPECT_EQ(edit(txBox(6))->text(), "QRZ <");
}

// The text on the air follows its changes, from its first character.
TEST_F(TextsWindowTest, AChangedTextBeingSentGoesOutAfresh) {
    // A real port name makes the fake record every raise, so restarts of the transmission can be
    // counted.
    ASSERT_TRUE(startWith([](Settings& s) { s.TXPort = "ttyUSB0"; }));
    if (!activate()) GTEST_SKIP() << "no active window on this platform";
    auto onAir = [this] { return std::string(state.keyer.txText); };
    auto raises = [this] {
        return std::count_if(serial.calls.begin(), serial.calls.end(), [](const FakeSerialLines::Call& c) {
            return c.kind == FakeSerialLines::Call::Raise;
        });
    };

    click(sendButton(2));
    typeAndLeave(txBox(4), "not on the air");
    // Editing a box that is not on the air leaves the keying alone. Editing the box being sent
    // keys afresh, which is the second raise, and puts the new text on the air.
    EXPECT_EQ(raises(), 1);  // another box changes nothing on the air
    typeAndLeave(txBox(2), "qrz?");
    EXPECT_EQ(state.TxState, 2);
    EXPECT_EQ(onAir(), "QRZ? <");
    EXPECT_EQ(raises(), 2);

    // ToRadio regenerates standard text 2, and the transmission picks up the regenerated text.
    typeAndLeave(Ctl::ToRadio, "qz9zz");  // the ticked text is generated afresh
    EXPECT_EQ(onAir(), "QZ9ZZ 2727 <");
    EXPECT_EQ(state.TxState, 2);

    // Toggling while sending switches to box 2 of the custom set, and the button keeps its pressed
    // caption.
    click(Ctl::TextsToggle);  // the same number from the other set
    EXPECT_EQ(state.TxState, 2);
    EXPECT_EQ(onAir(), "CUSTOM 2 <");
    EXPECT_EQ(caption(sendButton(2)), "*Send &2*");

    // In Tune (TxState 10) a toggle leaves the state and the keyed lines as they are.
    click(Ctl::Tune);
    click(Ctl::TextsToggle);
    EXPECT_EQ(state.TxState, 10);
    EXPECT_EQ(caption(Ctl::Tune), "*&Tune*");
    EXPECT_TRUE(serial.held());
}

}  // namespace
