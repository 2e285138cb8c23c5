// The Radio dialog, opened from Options as the operator opens it, against a
// fake rig, fake serial lines and made-up tty and hidraw folders.
#include "dialogs/dialog_driving.h"
#include "dialogs/options_dialog.h"
#include "dialogs/radio_dialog.h"
#include "support/fake_rig.h"
#include "support/hidraw_stand_in.h"
#include "transmit/fake_rig_control.h"
#include "transmit/fake_serial_lines.h"
#include "transmit/rig_controller.h"

#include <QApplication>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>

namespace {

// Each test gets a fake rig fitted into the window, made-up tty and hidraw class folders, a device
// folder and fake serial lines. All of these are set before startWith opens the window.
class RadioWindowTest : public DialogWindowTest {
protected:
    RadioWindowTest() {
        // The fake rig is kept so the tests can read the calls the dialog makes on it.
        rig = fitFakeRig(window->rig());
        std::filesystem::create_directories(dir / "tty" / "ttyUSB0");
        std::filesystem::create_directories(dir / "tty" / "ttyACM0");
        // hidraw0 gets a uevent file with a product name and hidraw3 gets none, so the device list
        // shows both a named entry and a bare one.
        std::filesystem::create_directories(dir / "hidraw" / "hidraw0" / "device");
        writeFile(dir / "hidraw" / "hidraw0" / "device" / "uevent",
                  "HID_NAME=C-Media Electronics Inc. USB PnP Sound Device\n");
        std::filesystem::create_directories(dir / "hidraw" / "hidraw3");
        window->setSerialPortRoot(dir / "tty");
        window->rig().setHidrawClassRoot(dir / "hidraw");
        std::filesystem::create_directories(dir / "dev");
        window->rig().setDeviceFolder(dir / "dev");
        // The serial lines are handed over by reference, so `serial.calls` later shows what Test
        // PTT did on the TX port.
        window->setSerialLines(serial);
    }
    // The window is shut down only if the test has not already shut it down, and this happens
    // before the fake rig is released.
    ~RadioWindowTest() override {
        if (window && !window->hasShutDown()) window->shutdown(0);
        rig->release();
    }

    // Options opens; its "Radio..." opens the Radio dialog, driven by
    // `drive`; then Options closes with `optionsButton`.
    void throughOptions(const std::function<void(CRadioDlg&)>& drive, int optionsButton = 1,
                        const std::function<void(COptionsDlg&)>& beforeRadio = {}) {
        // Both dialogs go through this one runner. Pressing Options' Radio button re-enters it for
        // the Radio dialog, and Options' own button is pressed only after Radio has returned.
        window->setModalRunner([&, drive, optionsButton, beforeRadio](QDialog& d) {
            // Options and Radio each count once, so one full pass leaves this at 2.
            ++dialogsShown;
            if (auto* radio = qobject_cast<CRadioDlg*>(&d)) {
                drive(*radio);
                return radio->result();
            }
            // Any dialog that is not Radio is taken to be Options. A dynamic_cast on a reference
            // throws if it is neither.
            auto& options = dynamic_cast<COptionsDlg&>(d);
            if (beforeRadio) beforeRadio(options);
            press(options, ctl(RadioCtl::OpenRadio));
            // Button 1 is OK and 2 is Cancel, as the tests below use them.
            press(options, optionsButton);
            return options.result();
        });
        trigger(Cmd::Options);
    }

    static QListWidget* rigList(CRadioDlg& d) { return child<QListWidget>(d, ctl(RadioCtl::RigList)); }
    static QComboBox* combo(CRadioDlg& d, RadioCtl id) { return child<QComboBox>(d, ctl(id)); }
    static QString answer(CRadioDlg& d) { return child<QLabel>(d, ctl(RadioCtl::Answer))->text(); }
    // The filter hides list items rather than removing them, so only the items still visible are
    // collected.
    static QStringList shownRigs(CRadioDlg& d) {
        QStringList out;
        for (int i = 0; i < rigList(d)->count(); ++i)
            if (!rigList(d)->item(i)->isHidden()) out << rigList(d)->item(i)->text();
        return out;
    }
    static QStringList items(QComboBox* box) {
        QStringList out;
        for (int i = 0; i < box->count(); ++i) out << box->itemText(i);
        return out;
    }
    static void filter(CRadioDlg& d, const QString& words) {
        child<QLineEdit>(d, ctl(RadioCtl::Filter))->setText(words);
    }
    // This is the same file that writeSettingsFile writes, so a test can compare its bytes before
    // and after.
    std::string savedFile() const { return readFile(dir / "pingvale.ini"); }

    FakeRigControl* rig = nullptr;
    FakeSerialLines serial;
};

TEST_F(RadioWindowTest, OptionsRadioChoosesACatRigThatOkKeepsInTheSettingsFile) {
    ASSERT_TRUE(startWith([](Settings&) {}));
    throughOptions([](CRadioDlg& d) {
        EXPECT_EQ(d.windowTitle(), "Radio");
        // With the default settings no rig is chosen and keying is by RTS+DTR.
        EXPECT_EQ(rigList(d)->currentItem()->text(), "None");
        EXPECT_EQ(combo(d, RadioCtl::Keying)->currentText(), "RTS+DTR of TX port");
        EXPECT_EQ(items(combo(d, RadioCtl::Keying)),
                  (QStringList{"RTS+DTR of TX port", "CAT command", "CM108 GPIO", "None (VOX)"}));
        // The filter is typed in mixed case. When it leaves a single rig besides None, that rig
        // becomes the current choice and its default network address fills the port.
        filter(d, "net RIG");
        EXPECT_EQ(shownRigs(d), (QStringList{"None", "Hamlib NET rigctl"}));
        EXPECT_EQ(rigList(d)->currentItem()->text(), "Hamlib NET rigctl");
        EXPECT_EQ(combo(d, RadioCtl::Port)->currentText(), "localhost:4532");
        // A network rig has no serial speed, so the speed box is disabled.
        EXPECT_FALSE(combo(d, RadioCtl::Speed)->isEnabled());
        combo(d, RadioCtl::Port)->setEditText("127.0.0.1:4533");
        // Index 1 is "CAT command", following the item order checked above.
        combo(d, RadioCtl::Keying)->setCurrentIndex(1);
        press(d, 1);
    });
    EXPECT_EQ(dialogsShown, 2);
    EXPECT_EQ(state.settings.RigModel, netRigctlModel);
    EXPECT_EQ(state.settings.RigPort, "127.0.0.1:4533");
    EXPECT_EQ(state.settings.PttMethod, 1);
    // Each setting is expected as its own line ending in "\r\n".
    const std::string saved = savedFile();
    for (const char* line : {"RigModel=2\r\n", "RigPort=127.0.0.1:4533\r\n", "RigSpeed=0\r\n", "PttMethod=1\r\n"})
        EXPECT_NE(saved.find(line), std::string::npos) << line;
    EXPECT_EQ(caption(Ctl::PttActive), "PTT Acti&ve is OFF (CAT)");
    // The rig now in use is the one chosen.
    ASSERT_TRUE(waitFor([&] {
        // Once the newest call is a Read, the rig must already have been reopened with the new
        // settings, so the scan below can then look for the Open.
        const auto calls = rig->calls();
        return !calls.empty() && calls.back().kind == FakeRigControl::Call::Read;
    }));
    bool opened = false;
    for (const auto& c : rig->calls())
        opened = opened || (c.kind == FakeRigControl::Call::Open && c.config == RigConfig{2, "127.0.0.1:4533", 0});
    EXPECT_TRUE(opened);
    // The window title ends with the rig's dial reading once the new rig is in use.
    ASSERT_TRUE(waitFor([&] { return window->windowTitle().endsWith("QZ7XK 144.360.000 USB"); }));
}

TEST_F(RadioWindowTest, CancelInOptionsUndoesWhatRadioChose) {
    ASSERT_TRUE(startWith([](Settings& s) { s.TXPort = "ttyUSB0"; }));
    // Kept so that Cancel can be checked byte for byte against the file on disk.
    const std::string before = savedFile();
    // Radio's choices are accepted with OK, but Options is then closed with Cancel (2).
    throughOptions(
        [](CRadioDlg& d) {
            filter(d, "ic-73");
            combo(d, RadioCtl::Keying)->setCurrentIndex(3);
            press(d, 1);
        },
        2);
    EXPECT_EQ(state.settings.RigModel, 0);
    EXPECT_EQ(state.settings.PttMethod, 0);
    EXPECT_EQ(savedFile(), before);
    // The PTT caption still names the TX port of the RTS+DTR keying.
    EXPECT_EQ(caption(Ctl::PttActive), "PTT Acti&ve is OFF (ttyUSB0)");

    // Radio's own Cancel changes nothing either.
    throughOptions([](CRadioDlg& d) {
        filter(d, "ic-73");
        press(d, 2);
    });
    EXPECT_EQ(state.settings.RigModel, 0);
}

// The filter cases run first. An empty filter brings back all seven entries in their sorted order.
TEST_F(RadioWindowTest, TheListFiltersByManufacturerAndModelAndTheFieldsFollowTheRig) {
    ASSERT_TRUE(startWith([](Settings&) {}));
    throughOptions(
        [&](CRadioDlg& d) {
            struct Case {
                const char* words;
                QStringList shown;
            };
            for (const Case& c : std::initializer_list<Case>{
                     {"icom", {"None", "Icom IC-7300", "Icom IC-9700"}},
                     {"ICOM 97", {"None", "Icom IC-9700"}},
                     {"ts-2000", {"None", "Kenwood TS-2000"}},
                     {"nothing like it", {"None"}},
                     {"", {"None", "Hamlib Dummy", "Hamlib NET rigctl", "Icom IC-7300", "Icom IC-9700",
                           "Kenwood TS-2000", "Yaesu FT-991"}}}) {
                filter(d, c.words);
                EXPECT_EQ(shownRigs(d), c.shown) << c.words;
            }
            filter(d, "ft-991");
            EXPECT_EQ(rigList(d)->currentItem()->text(), "Yaesu FT-991");
            // A serial rig: the serial ports as Options lists them, and a speed.
            EXPECT_EQ(items(combo(d, RadioCtl::Port)), (QStringList{"ttyACM0", "ttyUSB0"}));
            // A serial rig enables the speed box. The port list comes from the made-up tty folder.
            EXPECT_TRUE(combo(d, RadioCtl::Speed)->isEnabled());
            // Opening a port raises its lines: no port is opened that the
            // operator has not named.
            EXPECT_EQ(answer(d), "Choose the rig's port to ask it");
            // The speed is set before the port is named, so the single Open already carries 38400.
            combo(d, RadioCtl::Speed)->setCurrentText("38400");
            combo(d, RadioCtl::Port)->setEditText("ttyUSB0");
            // The rig is only asked once editing of the port field finishes.
            combo(d, RadioCtl::Port)->lineEdit()->editingFinished();
            EXPECT_TRUE(waitFor([&] { return answer(d) == "144.360.000 USB"; })) << answer(d).toStdString();
            std::vector<RigConfig> opened;
            for (const auto& c : rig->calls())
                if (c.kind == FakeRigControl::Call::Open) opened.push_back(c.config);
            // Exactly one Open is expected, with the model, port and speed of the choice.
            EXPECT_EQ(opened.size(), 1u);
            EXPECT_TRUE(!opened.empty() && opened.back() == (RigConfig{1035, "ttyUSB0", 38400}));
            // The hidraw devices, named by their card, only for CM108.
            EXPECT_FALSE(combo(d, RadioCtl::Device)->isEnabled());
            // Index 2 is "CM108 GPIO", the only keying that enables the device box.
            combo(d, RadioCtl::Keying)->setCurrentIndex(2);
            EXPECT_TRUE(combo(d, RadioCtl::Device)->isEnabled());
            // hidraw0 is shown with its product name after two spaces, and hidraw3 is shown bare
            // because it has no uevent file.
            EXPECT_EQ(items(combo(d, RadioCtl::Device)),
                      (QStringList{"hidraw0  C-Media Electronics Inc. USB PnP Sound Device", "hidraw3"}));
            combo(d, RadioCtl::Device)->setCurrentIndex(1);
            press(d, 1);
        },
        1);
    EXPECT_EQ(state.settings.RigModel, 1035);
    EXPECT_EQ(state.settings.RigPort, "ttyUSB0");
    EXPECT_EQ(state.settings.RigSpeed, 38400);
    EXPECT_EQ(state.settings.PttMethod, 2);
    EXPECT_EQ(state.settings.PttDevice, "hidraw3");

    // Opened again, it shows what is kept.
    throughOptions([](CRadioDlg& d) {
        // Reopening the dialog must show every kept choice again, Device included.
        EXPECT_EQ(rigList(d)->currentItem()->text(), "Yaesu FT-991");
        EXPECT_EQ(combo(d, RadioCtl::Port)->currentText(), "ttyUSB0");
        EXPECT_EQ(combo(d, RadioCtl::Speed)->currentText(), "38400");
        EXPECT_EQ(combo(d, RadioCtl::Keying)->currentText(), "CM108 GPIO");
        EXPECT_EQ(combo(d, RadioCtl::Device)->currentText(), "hidraw3");
        press(d, 2);
    });
}

// After each refused OK the dialog stays open with result 0, and one prompt says why. The last
// press is Cancel, so nothing is kept.
TEST_F(RadioWindowTest, OkRefusesChoicesThatCannotKey) {
    ASSERT_TRUE(startWith([](Settings&) {}));
    throughOptions([&](CRadioDlg& d) {
        combo(d, RadioCtl::Keying)->setCurrentIndex(1);  // CAT without a rig
        press(d, 1);
        EXPECT_EQ(d.result(), 0);
        filter(d, "net rigctl");
        // An address that is not in host:port form, such as this one with a semicolon, is refused.
        combo(d, RadioCtl::Port)->setEditText("localhost;reboot");
        press(d, 1);
        EXPECT_EQ(d.result(), 0);
        combo(d, RadioCtl::Port)->setEditText("localhost:4532");
        combo(d, RadioCtl::Keying)->setCurrentIndex(2);  // CM108 without a device
        // An emptied device list stands for a CM108 choice with no device.
        child<QComboBox>(d, ctl(RadioCtl::Device))->clear();
        press(d, 1);
        EXPECT_EQ(d.result(), 0);
        press(d, 2);
    });
    // The prompts come in the same order as the three refused presses.
    EXPECT_EQ(prompts.texts(), (std::vector<std::string>{"Choose a rig to key by CAT command",
                                                         "The rig's address must be host:port",
                                                         "Choose the hidraw device of the CM108 sound card"}));
    EXPECT_EQ(state.settings.PttMethod, 0);
}

TEST_F(RadioWindowTest, TheAnswerLineShowsTheRigsDialOrWhyNot) {
    ASSERT_TRUE(startWith([](Settings&) {}));
    throughOptions([&](CRadioDlg& d) {
        // With no rig chosen the line says so, and nothing is asked.
        EXPECT_EQ(answer(d), "No rig is chosen");
        // Choosing the network rig asks it straight away at its default address.
        filter(d, "net rigctl");
        EXPECT_TRUE(waitFor([&] { return answer(d) == "144.360.000 USB"; })) << answer(d).toStdString();
        // The next Open fails with this text, which the answer line then shows after "No answer:
        // ".
        rig->failOpen("IO error");
        combo(d, RadioCtl::Port)->setEditText("localhost:4999");
        combo(d, RadioCtl::Port)->lineEdit()->editingFinished();
        EXPECT_TRUE(waitFor([&] { return answer(d) == "No answer: IO error"; })) << answer(d).toStdString();
        press(d, 2);
    });
}

TEST_F(RadioWindowTest, TestPttKeysForOneSecondWithTheChoicesShown) {
    HidrawStandIn device(dir / "hidraw", "hidraw9");
    ASSERT_TRUE(device.ready());
    window->rig().setDeviceFolder(device.folder);
    ASSERT_TRUE(startWith([&](Settings& s) { s.PttDevice = device.name; }));
    throughOptions(
        [&](CRadioDlg& d) {
            struct Case {
                int keying;
                std::string done;
            };
            filter(d, "net rigctl");
            // Index 0 uses the TX port chosen in Options but not yet kept, and VOX (index 3) keys
            // nothing.
            for (const Case& c : {Case{1, "Keyed for one second by CAT command"},
                                  Case{0, "Keyed for one second by RTS+DTR of ttyACM0"},
                                  Case{2, "Keyed for one second by the GPIO of " + device.name},
                                  Case{3, "Nothing to key: the transmitter keys itself (VOX)"}}) {
                combo(d, RadioCtl::Keying)->setCurrentIndex(c.keying);
                press(d, ctl(RadioCtl::TestPtt));
                EXPECT_TRUE(waitFor([&] { return answer(d).toStdString() == c.done; })) << answer(d).toStdString();
                // The Test PTT button is enabled again after every test.
                EXPECT_TRUE(child<QWidget>(d, ctl(RadioCtl::TestPtt))->isEnabled());
            }
            press(d, 2);
        },
        2, [](COptionsDlg& options) {
            // The TX port shown in Options, not yet kept, is the one tested.
            child<QComboBox>(options, 1083)->setCurrentText("ttyACM0");
        });
    // Only the CAT case keys the rig, once on and once off.
    EXPECT_EQ(rig->pttCalls(), (std::vector<bool>{true, false}));
    // Exactly two calls on the serial lines, starting with ttyACM0, and no line is left held
    // afterwards.
    ASSERT_EQ(serial.calls.size(), 2u);
    EXPECT_EQ(serial.calls[0].port, "ttyACM0");
    EXPECT_FALSE(serial.held());
    // The exact ten bytes the GPIO case wrote to the device.
    EXPECT_EQ(device.written(), std::string("\0\0\4\4\0\0\0\0\4\0", 10));
    // Options was cancelled, so the TX port chosen there is not kept.
    EXPECT_EQ(state.settings.TXPort, "None");
}

// The dial is read every second; the test's outcome must not give way to it.
TEST_F(RadioWindowTest, TheOutcomeOfTestPttStaysUntilTheNextTest) {
    // The CAT rig is kept in the settings, so Test PTT can run without choosing anything first.
    ASSERT_TRUE(startWith([](Settings& s) {
        s.RigModel = netRigctlModel;
        s.PttMethod = 1;
    }));
    throughOptions(
        [&](CRadioDlg& d) {
            press(d, ctl(RadioCtl::TestPtt));
            ASSERT_TRUE(waitFor([&] { return answer(d) == "Keyed for one second by CAT command"; }))
                << answer(d).toStdString();
            // The test waits for two more dial reads after the outcome, then processes any pending
            // events, and the outcome must still be on the line.
            const int readsBefore = rig->count(FakeRigControl::Call::Read);
            ASSERT_TRUE(waitFor([&] { return rig->count(FakeRigControl::Call::Read) >= readsBefore + 2; }));
            QApplication::processEvents();
            EXPECT_EQ(answer(d).toStdString(), "Keyed for one second by CAT command");
            press(d, ctl(RadioCtl::TestPtt));
            // Right after the second press the line shows either that keying is under way or that
            // the rig is keyed.
            EXPECT_TRUE(answer(d) == "Keying..." || answer(d) == "Keyed by CAT command") << answer(d).toStdString();
            ASSERT_TRUE(waitFor([&] { return answer(d) == "Keyed for one second by CAT command"; }));
            // Another rig asked is answered at once.
            combo(d, RadioCtl::Port)->setEditText("127.0.0.1:4533");
            // Naming another port asks that rig, and its answer replaces the outcome without
            // waiting.
            combo(d, RadioCtl::Port)->lineEdit()->editingFinished();
            EXPECT_NE(answer(d).toStdString(), "Keyed for one second by CAT command");
            press(d, 2);
        },
        2);
}

TEST_F(RadioWindowTest, TestPttWaitsForNoTransmissionAndChangingTheKeyingEndsOne) {
    ASSERT_TRUE(startWith([](Settings& s) {
        s.RigModel = netRigctlModel;
        s.PttMethod = 1;
    }));
    // Send1 starts a transmission that keys the rig before Options is opened.
    click(Ctl::Send1);
    ASSERT_TRUE(rig->keyed());
    throughOptions([&](CRadioDlg& d) {
        press(d, ctl(RadioCtl::TestPtt));
        // Test PTT refuses while sending is in progress.
        EXPECT_EQ(answer(d), "Not while sending: stop it first");
        // Choosing VOX and pressing OK in Radio, with Options then OK by default, ends the
        // transmission that was keyed by CAT.
        combo(d, RadioCtl::Keying)->setCurrentIndex(3);
        press(d, 1);
    });
    EXPECT_EQ(state.TxState, 0);
    EXPECT_FALSE(rig->keyed());
    // The caption reads "None" for VOX, and the rig is no longer keyed.
    EXPECT_EQ(caption(Ctl::PttActive), "PTT Acti&ve is OFF (None)");
}

}  // namespace
