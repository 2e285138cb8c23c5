// The line-in level a transmission holds aside while it mutes the line: it
// is the operator's level for the settings file, for dialogs cancelled
// meanwhile, for every end of the program, and for the next start.
#include "app/instance_lock.h"
#include "transmit/line_in_hold.h"
#include "transmit/transmit_window_fixture.h"

#include <QDialog>

void PrintTo(Cmd c, std::ostream* os) { *os << cmd(c); }

namespace {

class LineInHoldTest : public TransmitWindowTest {
protected:
    bool startHolding(int32_t level) {
        return startWith([level](Settings& s) {
            s.MixerLineIn = 1;
            s.PlayVol = level;
        });
    }

    Settings saved() {
        Settings s;
        loadSettingsFile(dir.path(), s, state.settingsLock);
        return s;
    }
};

}  // namespace

// The scheduler may end the transmission while a settings dialog is open;
// the dialog's Cancel then reads back the file written when it opened.
class LineInHoldCancelTest : public LineInHoldTest, public ::testing::WithParamInterface<Cmd> {};

TEST_P(LineInHoldCancelTest, ADialogCancelledAfterTheTransmissionEndedKeepsTheOperatorsLevel) {
    ASSERT_TRUE(startHolding(6500));
    click(sendButton(1));
    ASSERT_EQ(state.settings.PlayVol, 0);
    window->setModalRunner([this](QDialog&) {
        window->OnSendStop();
        return int(QDialog::Rejected);
    });
    trigger(GetParam());
    EXPECT_EQ(state.settings.PlayVol, 6500);
    EXPECT_EQ(state.savedLineInLevel, -1);
}

INSTANTIATE_TEST_SUITE_P(Dialogs, LineInHoldCancelTest, ::testing::Values(Cmd::Options, Cmd::Colors),
                         [](const auto& info) { return info.param == Cmd::Options ? "Options" : "Colors"; });

TEST_F(LineInHoldTest, ADialogCancelledWhileSendingKeepsTheLineMutedUntilTheEnd) {
    ASSERT_TRUE(startHolding(6500));
    click(sendButton(1));
    window->setModalRunner([](QDialog&) { return int(QDialog::Rejected); });
    trigger(Cmd::Colors);
    EXPECT_EQ(state.settings.PlayVol, 0);
    EXPECT_EQ(state.savedLineInLevel, 6500);
    EXPECT_EQ(saved().PlayVol, 6500);  // the file keeps the operator's level, not the mute
    click(Ctl::SendStop);
    EXPECT_EQ(state.settings.PlayVol, 6500);
}

// The line can be given up while it is muted (the Mixer setting dialog, or a
// failing mixer call that ends the program): its level still comes back.
TEST_F(LineInHoldTest, TheLevelComesBackEvenWhenTheLineWasGivenUpMeanwhile) {
    ASSERT_TRUE(startHolding(6500));
    click(sendButton(1));
    state.settings.MixerLineIn = 0;
    window->shutdown(1);
    EXPECT_EQ(saved().PlayVol, 6500);
}

// A run killed while sending leaves the level in its lock file.
TEST_F(LineInHoldTest, TheHeldLevelIsNotedInTheLockFileWhileItIsHeld) {
    InstanceLock lock(dir.path());
    ASSERT_TRUE(lock.acquired());
    state.instanceLock = &lock;
    ASSERT_TRUE(startHolding(6500));
    EXPECT_EQ(readFile(dir / "lock.bin"), "");
    click(sendButton(1));
    EXPECT_EQ(readFile(dir / "lock.bin"), "savedLineInLevel=6500\r\n");
    EXPECT_EQ(heldLineInLevelOf(readFile(dir / "lock.bin")), 6500);
    click(sendButton(2));
    EXPECT_EQ(readFile(dir / "lock.bin"), "savedLineInLevel=6500\r\n");
    click(Ctl::SendStop);
    EXPECT_EQ(readFile(dir / "lock.bin"), "");
    window->shutdown(1);
    state.instanceLock = nullptr;
}

TEST(LineInHoldNote, NamesALevelOnlyWhenItIsOne) {
    struct Case {
        std::string note;
        int32_t level;
    };
    for (const Case& c : std::initializer_list<Case>{
             {heldLineInNote(0), 0},
             {heldLineInNote(10000), 10000},
             {heldLineInNote(-1), -1},
             {"", -1},
             {"savedLineInLevel=abc\r\n", 0},
             {"savedLineInLevel=10001\r\n", -1},
             {"savedLineInLevel=-5\r\n", -1},
             {"something else=5000", -1},
             {std::string("\0\xff", 2), -1},
         }) {
        EXPECT_EQ(heldLineInLevelOf(c.note), c.level) << c.note;
    }
}
