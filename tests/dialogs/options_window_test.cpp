/*
 * Drives the real options dialog inside the main window through the DialogWindowTest fixture. A
 * modal runner stands in for the dialog's event loop: it presses and edits controls found by
 * numeric id and returns the dialog's result. The tests start the program with or without a
 * settings file and open Options by command. They then check the prompts shown, the live settings,
 * the saved pingvale.ini, the sample buffers, the fake audio and serial lines, and the drawn wave.
 * Start-up leads into the dialog while templates lack "<", and OK rebuilds the Main Buffer and
 * saves.
 */
#include "app/dialog_units.h"
#include "dialogs/dialog_driving.h"
#include "dialogs/options_dialog.h"
#include "support/test_signals.h"
#include "transmit/fake_serial_lines.h"
#include "view/view_style.h"
#include "view/wave_geometry.h"
#include "support/typing.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QTest>
#include <optional>

namespace {

// Control ids of the options dialog; each widget's object name is "ctl" followed by its id, which
// is how the focus tests read them. The six template boxes are Template1 to Template1 + 5.
enum : int {
    Ok = 1,
    Cancel = 2,
    SampleRateList = 1079,
    PixelDensity = 1080,
    SpaceDelay = 1081,
    TxDelay = 1082,
    TxPortList = 1083,
    Period = 1085,
    Template1 = 1087,
    SetForEu = 1093,
    SetForNa = 1094,
    FullDuplex = 1097,
    Envelope = 1120,
};

// Sets the text directly, with no key events, unlike typeKeys and pasteInto.
void type(COptionsDlg& d, int id, const QString& text) { child<QLineEdit>(d, id)->setText(text); }

// Lists every item of a combo box in order, so the rates or ports on offer can be compared.
QStringList entries(COptionsDlg& d, int id) {
    QStringList out;
    const auto* list = child<QComboBox>(d, id);
    for (int i = 0; i < list->count(); ++i) out << list->itemText(i);
    return out;
}

QString chosen(COptionsDlg& d, int id) { return child<QComboBox>(d, id)->currentText(); }

class OptionsWindowTest : public DialogWindowTest {
protected:
    // Registers the driver for the next COptionsDlg the window opens; the test then triggers
    // Cmd::Options to open it.
    void whenOptionsOpen(std::function<void(COptionsDlg&)> drive) {
        whenOpened<COptionsDlg>(std::move(drive));
    }
    // The settings file the program writes into the fixture's temporary folder.
    std::string savedFile() const { return readFile(dir / "pingvale.ini"); }
};

}  // namespace

// A first start without a settings file opens the dialog at once, with focus on the EU preset
// button. The first OK fails because the default templates lack "<", and Cancel then ends that
// opening. The program opens the dialog again, and only after the preset fills the templates does
// OK end the loop.
TEST_F(OptionsWindowTest, FirstStartLeadsThroughTheOptionsUntilOk) {
    std::vector<QString> focusAtOpening;
    int opened = 0;
    window->setModalRunner([&](QDialog& d) {
        auto& options = dynamic_cast<COptionsDlg&>(d);
        focusAtOpening.push_back(options.focusWidget() ? options.focusWidget()->objectName() : QString());
        ++opened;
        if (opened == 1) {
            press(options, Ok);  // the default templates have no "<"
            press(options, Cancel);
        } else {
            press(options, SetForEu);
            press(options, Ok);
        }
        return d.result();
    });
    ASSERT_TRUE(start());
    EXPECT_EQ(opened, 2);
    // The missing-file notice comes first, then exactly one template message, from the OK that
    // failed.
    EXPECT_EQ(prompts.texts(), (std::vector<std::string>{"Pingvale.INI file not found, using default",
                                                         "Tx text 1 must end with < sign !"}));
    EXPECT_EQ(prompts.messages[1].caption, "Pingvale");
    ASSERT_EQ(focusAtOpening.size(), 2u);
    EXPECT_EQ(focusAtOpening[0], "ctl1093");
    // Default period of 60 at 22050 Hz gives 1323000 samples.
    EXPECT_EQ(state.store.main().length, 60 * 22050);

    // Exit writes the file; each preset template must appear as its own line ending in CRLF.
    trigger(Cmd::Exit);
    const std::string saved = savedFile();
    for (const char* line : {"TX1=%T%M <\r\n", "TX2=%T%M%R%R%R <\r\n", "TX3=%T%MR%RR%RR%R <\r\n",
                             "TX4=RRR RRR RRR <\r\n", "TX5=CQ%M <\r\n", "TX6=73 <\r\n"}) {
        EXPECT_NE(saved.find(line), std::string::npos) << line;
    }
}

// A start ended while the dialog is open (a logout, a kill) must find the
// file as it was, so that the next start leads into the dialog again and
// nothing typed before is lost; OK alone writes it.
TEST_F(OptionsWindowTest, TheStartUpsOptionsDialogLeavesTheFileAsItWasUntilOk) {
    // setDefaultSettingValues alone leaves templates without "<", so this file fails the template
    // check on loading.
    Settings blankTemplates;
    setDefaultSettingValues(blankTemplates, dir.path().string());
    blankTemplates.NewCall = "SP5XYZ";
    struct Case {
        const char* name;
        std::optional<std::string> file;
        const char* message;
    };
    for (const Case& c : std::initializer_list<Case>{
             {"NoFile", std::nullopt, "Pingvale.INI file not found, using default"},
             {"Corrupted", "Period=60\r\n", "Pingvale.INI file corrupted, using default"},
             // What a first start killed in this dialog used to leave.
             {"TemplatesWithoutEndSign", formatSettingsFile(blankTemplates), "Tx text 1 must end with < sign !"},
         }) {
        SCOPED_TRACE(c.name);
        // Each case starts from its own file state: the file is removed, then written only if the
        // case has content.
        std::filesystem::remove(dir / "pingvale.ini");
        if (c.file) writeFile(dir / "pingvale.ini", *c.file);
        prompts.messages.clear();
        std::vector<std::optional<std::string>> fileAtOpening;
        // A fresh main window per case, so each start runs the whole start-up again.
        window = std::make_unique<CMainDlg>(state, prompts, audio);
        window->setModalRunner([&](QDialog& d) {
            const auto path = dir / "pingvale.ini";
            // Records the file as it stands at each opening, or nullopt if it is absent, to show
            // that neither the prompts nor Cancel wrote it.
            fileAtOpening.push_back(std::filesystem::exists(path) ? std::optional(readFile(path)) : std::nullopt);
            if (fileAtOpening.size() == 1) {
                press(d, Cancel);
            } else {
                press(d, SetForEu);
                press(d, Ok);
            }
            return d.result();
        });
        ASSERT_TRUE(start());
        ASSERT_FALSE(prompts.texts().empty());
        EXPECT_EQ(prompts.texts().front(), c.message);
        // Both openings, before the Cancel and after it, must see the starting file unchanged.
        EXPECT_EQ(fileAtOpening, (std::vector<std::optional<std::string>>{c.file, c.file}));
        Settings saved;
        // Only the final OK writes, and it leaves a readable file holding the EU preset.
        ASSERT_EQ(loadSettingsFile(dir.path(), saved, state.settingsLock), SettingsLoad::Read);
        EXPECT_EQ(saved.TX[0], euTemplates[0]);
        // Shut down before the next case replaces the window.
        window->shutdown(0);
    }
}

// A template without "<" names itself, then the dialog opens on the file's
// values; Cancel brings it back until OK, and the rest of the file stays.
TEST_F(OptionsWindowTest, ATemplateWithoutEndSignLeadsIntoTheOptionsOnTheFilesValues) {
    // Texts 3 and 5 lack "<". NewCall and Period carry the file's own values, which must survive
    // the dialog.
    Settings s;
    setDefaultSettingValues(s, dir.path().string());
    for (auto& t : s.TX) t = "CQ <";
    s.TX[2] = "CQ DE %M";
    s.TX[4] = "NONE EITHER";
    s.NewCall = "SP5XYZ";
    s.Period = 120;
    writeFile(dir / "pingvale.ini", formatSettingsFile(s));
    int opened = 0;
    window->setModalRunner([&](QDialog& d) {
        ++opened;
        // Both openings show the file's values, so the 300 typed before Cancel does not carry into
        // the second.
        EXPECT_EQ(child<QLineEdit>(d, Period)->text(), "120");
        EXPECT_EQ(child<QLineEdit>(d, Template1 + 2)->text(), "CQ DE %M");
        if (opened == 1) {
            type(dynamic_cast<COptionsDlg&>(d), Period, "300");
            press(d, Cancel);
        } else {
            type(dynamic_cast<COptionsDlg&>(d), Template1 + 2, "CQ DE %M <");
            // Fixing text 3 alone is not enough: OK names text 5 and keeps the dialog open.
            press(d, Ok);  // text 5 still lacks it
            type(dynamic_cast<COptionsDlg&>(d), Template1 + 4, "NONE EITHER <");
            press(d, Ok);
        }
        return d.result();
    });
    ASSERT_TRUE(start());
    EXPECT_EQ(opened, 2);
    // Start-up names only the first bad template; the second message comes from the OK that failed
    // inside the dialog.
    EXPECT_EQ(prompts.texts(), (std::vector<std::string>{"Tx text 3 must end with < sign !",
                                                         "Tx text 5 must end with < sign !"}));
    // Period 120 at the default 22050 Hz gives 2646000 samples.
    EXPECT_EQ(state.store.main().length, 120 * 22050);
    Settings saved;
    ASSERT_EQ(loadSettingsFile(dir.path(), saved, state.settingsLock), SettingsLoad::Read);
    EXPECT_EQ(saved.NewCall, "SP5XYZ");
    EXPECT_EQ(saved.Period, 120);
    EXPECT_EQ(saved.TX[2], "CQ DE %M <");
    EXPECT_EQ(saved.TX[4], "NONE EITHER <");
}

// With no full-duplex rates from the audio fake, the box is disabled and unchecked, and the
// setting ends at 0.
TEST_F(OptionsWindowTest, FirstStartWithoutFullDuplexLeavesTheBoxOffAndDisabled) {
    audio.duplexRates.clear();
    bool boxEnabled = true, boxChecked = true;
    window->setModalRunner([&](QDialog& d) {
        boxEnabled = child<QCheckBox>(d, FullDuplex)->isEnabled();
        boxChecked = child<QCheckBox>(d, FullDuplex)->isChecked();
        return answerFirstStartOptions(d);
    });
    ASSERT_TRUE(start());
    EXPECT_FALSE(boxEnabled);
    EXPECT_FALSE(boxChecked);
    EXPECT_EQ(state.settings.FullDuplex, 0);
}

// Geometry is given in dialog units, and dialogUnitsToPixels turns each rectangle into the pixels
// the widget must occupy. For example, OK sits at (75, 206) with size 50 by 14.
TEST_F(OptionsWindowTest, ControlsStandAtTheirPlacesWithTheSettings) {
    ASSERT_TRUE(startWith([](Settings& s) {
        s.PixelDensity = 12345;
        s.Period = 90;
        s.TX[3] = "RR <";
    }));
    whenOptionsOpen([](COptionsDlg& d) {
        EXPECT_EQ(d.windowTitle(), "Pingvale Options");
        EXPECT_EQ(d.size(), dialogUnitsToPixels(0, 0, 282, 226).size());
        struct Place {
            int id;
            QRect rect;
        };
        for (const Place& p :
             std::initializer_list<Place>{{Ok, dialogUnitsToPixels(75, 206, 50, 14)},
                                          {Cancel, dialogUnitsToPixels(157, 206, 50, 14)},
                                          {PixelDensity, dialogUnitsToPixels(69, 40, 48, 14)},
                                          {Template1 + 5, dialogUnitsToPixels(157, 122, 115, 14)},
                                          {SetForNa, dialogUnitsToPixels(217, 142, 50, 14)},
                                          {FullDuplex, dialogUnitsToPixels(49, 7, 49, 10)}}) {
            EXPECT_EQ(child<QWidget>(d, p.id)->geometry(), p.rect) << p.id;
        }
        EXPECT_EQ(child<QLineEdit>(d, PixelDensity)->text(), "12345");
        EXPECT_EQ(child<QLineEdit>(d, Period)->text(), "90");
        EXPECT_EQ(child<QLineEdit>(d, Template1 + 3)->text(), "RR <");
        EXPECT_EQ(chosen(d, SampleRateList), "22050");
        // Focus goes to the EU preset only when templates lack "<"; here they are usable.
        EXPECT_NE(d.focusWidget(), child<QWidget>(d, SetForEu));  // usable templates: no lead
        press(d, Cancel);
    });
    trigger(Cmd::Options);
    // Cancel on a dialog opened by command does not reopen it.
    EXPECT_EQ(dialogsShown, 1);
}

// Opened as the operator opens it, the dialog starts on the sample rate, not
// on "Full duplex" where one Space would flip it, and Tab walks the controls
// in the order of the dialog's table.
TEST_F(OptionsWindowTest, OpensOnTheSampleRateAndTabFollowsTheControlTable) {
    ASSERT_TRUE(startWith([](Settings&) {}));
    QStringList visited;
    window->setModalRunner([&](QDialog& d) {
        // Showing and activating the dialog gives it real keyboard focus, which the Tab presses
        // below depend on.
        d.show();
        d.activateWindow();
        EXPECT_TRUE(
            waitFor([&] { return QApplication::activeWindow() == &d && QApplication::focusWidget(); }));
        // 24 presses record each focused control; the 24th lands back on the sample rate list, so
        // the cycle has 23 stops.
        for (int step = 0; step < 24; ++step) {
            visited << QApplication::focusWidget()->objectName();
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        }
        d.reject();
        return int(QDialog::Rejected);
    });
    trigger(Cmd::Options);
    const QStringList expected = {"ctl1079", "ctl1080", "ctl1081", "ctl1082", "ctl1083", "ctl1084",
                                  "ctl1085", "ctl1097", "ctl1098", "ctl1086", "ctl1087", "ctl1088",
                                  "ctl1089", "ctl1090", "ctl1091", "ctl1092", "ctl1093", "ctl1094",
                                  "ctl1116", "ctl1120", "ctl1200", "ctl1",    "ctl2",
                                  "ctl1079"};
    EXPECT_EQ(visited.join(' ').toStdString(), expected.join(' ').toStdString());
    // Tab passes over Full duplex (ctl1097) without toggling it, so the value it started with
    // stays.
    EXPECT_EQ(state.settings.FullDuplex, 1) << "nothing flipped on the way";
}

TEST_F(OptionsWindowTest, OkWithoutAnyChangeMakesTheMainBufferAfreshAndSaves) {
    ASSERT_TRUE(startWith([](Settings& s) { s.Period = 10; }));
    const std::string before = savedFile();
    SampleBuffer& main = state.store.main();
    // Planted sample and marked block, which the OK below must clear.
    main.data[5] = 42;
    main.blockStart = 3;
    main.blockEnd = 9;
    fillBuffer(state.store.buffers[2], {1, 2, 3});
    whenOptionsOpen([](COptionsDlg& d) { press(d, Ok); });
    trigger(Cmd::Options);
    // 10 times 22050 gives 220500 samples. Buffer 2 keeps its three samples and the file stays
    // byte for byte the same.
    EXPECT_EQ(main.length, 10 * 22050);
    EXPECT_EQ(main.data[5], 0);
    EXPECT_FALSE(main.hasBlock());
    EXPECT_EQ(state.store.buffers[2].length, 3);  // the rate stayed: nothing resampled
    EXPECT_EQ(savedFile(), before);
    EXPECT_TRUE(prompts.messages.empty());
}

// The Main Buffer goes on every OK: recording into it must end first, even
// when nothing changed; a side buffer may go on playing then.
TEST_F(OptionsWindowTest, OkStopsRecordingAlwaysAndPlaybackWhenItsBufferGoes) {
    ASSERT_TRUE(startWith([](Settings& s) {
        s.Period = 10;
        s.AutoPeriod = 1;
    }));
    window->stopMainTimer();  // no period boundary may act meanwhile
    // A side buffer with content, so that Play has something to play.
    fillBuffer(state.store.buffers[1], std::vector<int8_t>(50000, 20));
    click(Ctl::Record);
    click(static_cast<Ctl>(1001));
    click(Ctl::Play);
    ASSERT_EQ(state.RecordState, 1);
    ASSERT_EQ(state.PlayState, 1);
    whenOptionsOpen([](COptionsDlg& d) { press(d, Ok); });
    // This OK changes nothing, yet it still ends recording and resets the Record caption, while
    // playback goes on.
    trigger(Cmd::Options);
    EXPECT_EQ(state.RecordState, 0);
    EXPECT_EQ(caption(Ctl::Record), "&Record");
    EXPECT_EQ(state.PlayState, 1);

    whenOptionsOpen([](COptionsDlg& d) {
        type(d, Period, "20");
        press(d, Ok);
    });
    // With the period changed, this OK ends playback too, and the Main Buffer takes the new
    // length.
    trigger(Cmd::Options);
    EXPECT_EQ(state.PlayState, 0);
    EXPECT_EQ(caption(Ctl::Play), "&Play");
    EXPECT_EQ(state.store.main().length, 20 * 22050);
    // Set aside while the stops ran, then given back, and saved so.
    EXPECT_EQ(state.settings.AutoPeriod, 1);
    EXPECT_NE(savedFile().find("AutoPeriod=1\r\n"), std::string::npos);
}

TEST_F(OptionsWindowTest, FailedCheckStaysOpenAndCancelRestoresEverything) {
    ASSERT_TRUE(startWith([](Settings& s) { s.AutoPeriod = 1; }));
    const Settings before = state.settings;
    whenOptionsOpen([this](COptionsDlg& d) {
        // A leading blank is accepted, as the form test shows.
        type(d, PixelDensity, " 1500");
        type(d, SpaceDelay, "250");
        type(d, Period, "70000");
        press(d, Ok);
        // The dialog stays open: its result is Rejected after the failed OK.
        EXPECT_EQ(prompts.texts(), std::vector<std::string>{"Period must be between 10 and 60000 !"});
        EXPECT_EQ(state.settings.PixelDensity, 1500);  // read before the failing check
        EXPECT_EQ(state.settings.SpaceDelay, 250);
        EXPECT_EQ(d.result(), QDialog::Rejected);

        type(d, PixelDensity, "abc");
        press(d, Ok);
        EXPECT_EQ(prompts.texts().back(), "Pixel density must be between 1000 and 200000 !");
        EXPECT_EQ(state.settings.PixelDensity, 1500);  // the refused value never reaches the settings
        press(d, Cancel);
    });
    trigger(Cmd::Options);
    // Cancel restores the snapshot taken at opening, including the values stored by the failed OK.
    EXPECT_EQ(state.settings, before);
    EXPECT_EQ(prompts.messages.size(), 2u);
}

// The scheduler goes on sending while the dialog is open: a refused TX delay
// must not become the wait with the transmitter keyed.
TEST_F(OptionsWindowTest, ARefusedTxDelayNeverReachesASendWhileTheDialogIsOpen) {
    // Serial lines and sleep are replaced, so the wait before keying is recorded instead of slept.
    FakeSerialLines serial;
    std::vector<int> waits;
    window->setSerialLines(serial);
    window->setSleepFunction([&](int ms) { waits.push_back(ms); });
    ASSERT_TRUE(startWith([](Settings& s) {
        s.TXPort = "ttyS1";
        s.TXDelay = 250;
    }));
    whenOptionsOpen([&](COptionsDlg& d) {
        type(d, TxDelay, "99999999");
        press(d, Ok);
        EXPECT_EQ(prompts.texts().back(), "TX Delay must be between 0 and 5000 !");
        // The send runs while the refused 99999999 is still on screen; the one recorded wait must
        // be the old 250.
        window->OnSendText(1);  // a period boundary meanwhile
        window->OnSendStop();
        press(d, Cancel);
    });
    trigger(Cmd::Options);
    EXPECT_EQ(waits, std::vector<int>{250});
    window->shutdown(0);  // before the fake lines go
}

TEST_F(OptionsWindowTest, APeriodTooLongForTheRateIsRefusedNamingTheLongestAllowed) {
    ASSERT_TRUE(startWith([](Settings& s) { s.Period = 60; }));
    whenOptionsOpen([this](COptionsDlg& d) {
        child<QComboBox>(d, SampleRateList)->setCurrentText("44100");
        type(d, Period, "48696");
        press(d, Ok);
        // 48695 is the longest period whose product with 44100 still fits the Main Buffer.
        EXPECT_EQ(prompts.texts().back(), "Period must be between 10 and 48695 at 44100 Hz !");
        EXPECT_EQ(d.result(), QDialog::Rejected);
        type(d, Period, "120");
        press(d, Ok);
    });
    trigger(Cmd::Options);
    // The corrected period passes: the program keeps running, and 120 times 44100 gives 5292000
    // samples.
    EXPECT_FALSE(window->hasShutDown());
    EXPECT_EQ(state.store.main().length, 120 * 44100);
    EXPECT_NE(savedFile().find("Period=120\r\n"), std::string::npos);
}

TEST_F(OptionsWindowTest, TemplatesAreCheckedInOrderAndStoredInCapitals) {
    ASSERT_TRUE(startWith([](Settings&) {}));
    whenOptionsOpen([this](COptionsDlg& d) {
        type(d, Template1 + 3, "RRR RRR");
        type(d, Template1 + 5, "73");
        press(d, Ok);
        // Text 4 is reported although text 6 is also wrong: the first failing template in box
        // order wins.
        EXPECT_EQ(prompts.texts(), std::vector<std::string>{"Tx text 4 must end with < sign !"});
        type(d, Template1 + 3, "qrz < %t");
        // 120 "e" followed by "<" make 121 characters, and this fails even though the text
        // contains "<".
        type(d, Template1 + 5, std::string(120, 'e').append("<").c_str());
        press(d, Ok);
        EXPECT_EQ(prompts.texts().back(), "Tx text 6 must end with < sign !");
        type(d, Template1 + 5, "73 <");
        press(d, Ok);
    });
    trigger(Cmd::Options);
    EXPECT_EQ(prompts.messages.size(), 2u);
    // Lower-case input is stored upper-cased, both live and in the file.
    EXPECT_EQ(state.settings.TX[3], "QRZ < %T");
    EXPECT_NE(savedFile().find("TX4=QRZ < %T\r\n"), std::string::npos);
}

// The templates take what the keyer sends, the blank, "<" and the macro
// sign; no edit of the dialog takes a control character.
TEST_F(OptionsWindowTest, EditsTakeNoControlCharactersAndTemplatesOnlyWhatCanBeSent) {
    ASSERT_TRUE(startWith([](Settings&) {}));
    whenOptionsOpen([](COptionsDlg& d) {
        auto* first = child<QLineEdit>(d, Template1);
        first->clear();
        // Typed keys are filtered: letters become capitals, and the two non-ASCII letters, ":" and
        // ";" are dropped.
        typeKeys(first, "%t de %m \u00df\u00c4:;<");
        EXPECT_EQ(first->text().toStdString(), "%T DE %M <");
        // A paste loses its CR and LF, so "cq" and "de" run together.
        pasteInto(child<QLineEdit>(d, Template1 + 1), "cq\r\nde %m <");
        EXPECT_EQ(child<QLineEdit>(d, Template1 + 1)->text().toStdString(), "CQDE %M <");
        // Number edits drop the newline of a paste as well.
        pasteInto(child<QLineEdit>(d, PixelDensity), "15\n00");
        EXPECT_EQ(child<QLineEdit>(d, PixelDensity)->text().toStdString(), "1500");
        press(d, Ok);
    });
    trigger(Cmd::Options);
    EXPECT_TRUE(prompts.messages.empty());
    EXPECT_EQ(state.settings.TX[0], "%T DE %M <");
    EXPECT_EQ(state.settings.TX[1], "CQDE %M <");
    EXPECT_EQ(state.settings.PixelDensity, 1500);
}

// Every box starts on a text neither preset holds, so each of the twelve
// rows must be filled by its button.
TEST_F(OptionsWindowTest, PresetsFillTheTemplatesButOnlyOkStoresThem) {
    ASSERT_TRUE(startWith([](Settings& s) {
        for (std::string& t : s.TX) t = "OLD <";
    }));
    // Each preset button with the six texts it must put into the boxes.
    const struct {
        int button;
        std::array<const char*, 6> texts;
    } presets[] = {
        {SetForEu, {"%T%M <", "%T%M%R%R%R <", "%T%MR%RR%RR%R <", "RRR RRR RRR <", "CQ%M <", "73 <"}},
        {SetForNa, {"%T %M <", "%T %R %M %R%R <", "R%R R%R R%R <", "RRR RRR RRR <", "CQ %M <", "73 <"}},
    };
    for (const auto& preset : presets) {
        SCOPED_TRACE(preset.button);
        whenOptionsOpen([&](COptionsDlg& d) {
            press(d, preset.button);
            for (int i = 0; i < 6; ++i) {
                EXPECT_EQ(child<QLineEdit>(d, Template1 + i)->text().toStdString(), preset.texts[i]) << i;
                // Pressing a preset changes only the boxes, not the live settings.
                EXPECT_EQ(state.settings.TX[i], "OLD <") << "nothing stored before OK";
            }
            press(d, Cancel);
        });
        trigger(Cmd::Options);
        // Cancel after a preset keeps "OLD <" in every template.
        for (int i = 0; i < 6; ++i) EXPECT_EQ(state.settings.TX[i], "OLD <") << i;

        whenOptionsOpen([&](COptionsDlg& d) {
            press(d, preset.button);
            press(d, Ok);
        });
        trigger(Cmd::Options);
        for (int i = 0; i < 6; ++i) EXPECT_EQ(state.settings.TX[i], preset.texts[i]) << i;
        // Reset, so that the second preset starts from the same templates.
        for (std::string& t : state.settings.TX) t = "OLD <";
    }
}

TEST_F(OptionsWindowTest, FullDuplexSwitchesTheRatesOfferedAtOnce) {
    // Only these two rates are offered for full duplex.
    audio.duplexRates = {8000, 11025};
    ASSERT_TRUE(startWith([](Settings& s) {
        s.FullDuplex = 0;
        s.SampleRate = 22050;
    }));
    whenOptionsOpen([this](COptionsDlg& d) {
        EXPECT_EQ(entries(d, SampleRateList), (QStringList{"8000", "11025", "22050", "44100"}));
        EXPECT_EQ(chosen(d, SampleRateList), "22050");
        // The box acts at once: the live setting flips, the list narrows to the duplex rates, and
        // the choice falls to the first.
        press(d, FullDuplex);
        EXPECT_EQ(state.settings.FullDuplex, 1);
        EXPECT_TRUE(child<QCheckBox>(d, FullDuplex)->isChecked());
        EXPECT_EQ(entries(d, SampleRateList), (QStringList{"8000", "11025"}));
        EXPECT_EQ(chosen(d, SampleRateList), "8000");
        press(d, FullDuplex);
        EXPECT_EQ(state.settings.FullDuplex, 0);
        // Turning the box off brings back the rate chosen before, 22050.
        EXPECT_EQ(chosen(d, SampleRateList), "22050");
        press(d, FullDuplex);
        press(d, Cancel);
    });
    trigger(Cmd::Options);
    // Cancel undoes the toggle, although the box was left checked after three presses.
    EXPECT_EQ(state.settings.FullDuplex, 0);

    // Captures made so far; the count must grow when OK remakes the sound objects.
    const int capturesBefore = audio.buffersCreated[0];
    whenOptionsOpen([](COptionsDlg& d) {
        press(d, FullDuplex);
        child<QComboBox>(d, SampleRateList)->setCurrentText("11025");
        press(d, Ok);
    });
    trigger(Cmd::Options);
    EXPECT_EQ(state.settings.FullDuplex, 1);
    EXPECT_EQ(state.settings.SampleRate, 11025);
    // The default period of 60 at 11025 Hz gives 661500 samples.
    EXPECT_EQ(state.store.main().length, 60 * 11025);
    EXPECT_GT(audio.buffersCreated[0], capturesBefore);  // the sound objects made afresh
    EXPECT_TRUE(audio.bufferExists(SoundPair::Capture));
}

TEST_F(OptionsWindowTest, RateChangeResamplesTheSideBuffers) {
    ASSERT_TRUE(startWith([](Settings& s) { s.SampleRate = 22050; }));
    // One second of samples at 22050 Hz.
    fillBuffer(state.store.buffers[3], std::vector<int8_t>(22050, 5));
    whenOptionsOpen([](COptionsDlg& d) {
        child<QComboBox>(d, SampleRateList)->setCurrentText("44100");
        press(d, Ok);
    });
    trigger(Cmd::Options);
    EXPECT_EQ(state.settings.SampleRate, 44100);
    // Doubling the rate doubles the side buffer's length to 44100.
    EXPECT_EQ(state.store.buffers[3].length, 44100);
}

TEST_F(OptionsWindowTest, SoundThatCannotBeMadeAfreshEndsTheProgramSaving) {
    ASSERT_TRUE(startWith([](Settings&) {}));
    // Makes the audio fake fail when it next creates the buffer at index 0, with this reason.
    audio.bufferFailure[0] = "rate refused";
    whenOptionsOpen([](COptionsDlg& d) {
        child<QComboBox>(d, SampleRateList)->setCurrentText("8000");
        press(d, Ok);
    });
    trigger(Cmd::Options);
    EXPECT_EQ(prompts.texts().back(), "Sound initialization failed. Program will exit.");
    EXPECT_TRUE(window->hasShutDown());
    // The settings are saved even on this exit, with the new rate.
    EXPECT_NE(savedFile().find("SampleRate=8000\r\n"), std::string::npos);
}

TEST_F(OptionsWindowTest, PortListComesFromTheTtyFolderAndAMissingPortShowsNone) {
    TempDir tty;
    // ttyS0 carries a type file and ttyUSB0 has none; the list offers None, COM1 and ttyUSB0 but
    // not ttyS0.
    std::filesystem::create_directories(tty / "ttyS0");
    writeFile(tty / "ttyS0" / "type", "4\n");
    std::filesystem::create_directories(tty / "ttyUSB0");
    window->setSerialPortRoot(tty.path());
    ASSERT_TRUE(startWith([](Settings& s) { s.TXPort = "COM3"; }));
    whenOptionsOpen([](COptionsDlg& d) {
        EXPECT_EQ(entries(d, TxPortList), (QStringList{"None", "COM1", "ttyUSB0"}));
        // COM3 is not on offer, so the box shows None and OK stores None.
        EXPECT_EQ(chosen(d, TxPortList), "None");
        press(d, Ok);
    });
    trigger(Cmd::Options);
    EXPECT_EQ(state.settings.TXPort, "None");
    EXPECT_EQ(caption(Ctl::PttActive), "PTT Acti&ve is OFF (None)");

    whenOptionsOpen([](COptionsDlg& d) {
        child<QComboBox>(d, TxPortList)->setCurrentText("ttyUSB0");
        press(d, Ok);
    });
    trigger(Cmd::Options);
    EXPECT_EQ(state.settings.TXPort, "ttyUSB0");
    // Choosing a listed port enables the PTT control.
    EXPECT_TRUE(enabled(Ctl::PttActive));
}

// "Envelope" is a view option of the dialog: on for a file that never had
// it; OK with it off gives the dots at once and keeps them in the file,
// Cancel leaves the view as it was.
TEST_F(OptionsWindowTest, EnvelopeIsOnUnlessTheOperatorTurnsItOff) {
    ASSERT_TRUE(startWith([](Settings&) {}));
    ASSERT_EQ(state.settings.Envelope, 1);
    bool shownChecked = false;
    whenOptionsOpen([&](COptionsDlg& d) {
        auto* box = child<QCheckBox>(d, Envelope);
        ASSERT_NE(box, nullptr);
        EXPECT_EQ(box->text(), "Envelope");
        shownChecked = box->isChecked();
        // Unchecked, then cancelled, so the setting must stay 1.
        box->setChecked(false);
        press(d, Cancel);
    });
    trigger(Cmd::Options);
    EXPECT_TRUE(shownChecked);
    EXPECT_EQ(state.settings.Envelope, 1);

    whenOptionsOpen([](COptionsDlg& d) {
        child<QCheckBox>(d, Envelope)->setChecked(false);
        press(d, Ok);
    });
    trigger(Cmd::Options);
    EXPECT_EQ(state.settings.Envelope, 0);
    // The setting is saved on a line of its own.
    EXPECT_NE(savedFile().find("\r\nEnvelope=0\r\n"), std::string::npos);

    // A tone in the emptied Main Buffer, drawn now: dots on every 132nd
    // sample, nothing between them.
    SampleBuffer& main = state.store.main();
    // Alternating samples of +100 and -100. With the envelope off only the samples are dotted, and
    // since every dot falls on an even sample, the dots all sit on the +100 row.
    for (int32_t i = 0; i < main.length; ++i) main.data[i] = static_cast<int8_t>(i % 2 == 0 ? 100 : -100);
    window->drawWave();
    const QImage& wave = window->layers().waveLayer;
    // The mask drops the alpha byte, so only the colour is compared.
    const QRgb signal = colorFromSetting(state.settings.WaveSignal) & 0xffffff;
    EXPECT_EQ(wave.pixel(100, sampleRow(100)) & 0xffffff, signal);  // every dot falls on an even sample
    EXPECT_NE(wave.pixel(100, sampleRow(-100)) & 0xffffff, signal);
    EXPECT_NE(wave.pixel(100, viewMiddleRow) & 0xffffff, signal);

    whenOptionsOpen([](COptionsDlg& d) {
        child<QCheckBox>(d, Envelope)->setChecked(true);
        press(d, Ok);
    });
    trigger(Cmd::Options);
    // The same tone, redrawn with the envelope back on, must light the column from -100 to +100.
    for (int32_t i = 0; i < main.length; ++i) main.data[i] = static_cast<int8_t>(i % 2 == 0 ? 100 : -100);
    window->drawWave();
    EXPECT_EQ(wave.pixel(100, sampleRow(-100)) & 0xffffff, signal);
    EXPECT_EQ(wave.pixel(100, viewMiddleRow) & 0xffffff, signal);  // a whole line through the column
    EXPECT_EQ(wave.pixel(100, sampleRow(100)) & 0xffffff, signal);
}
