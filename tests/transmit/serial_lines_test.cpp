/*
 * Tests the serial PTT layer in four parts. The first maps port names onto device paths. The
 * second has the termios driver refuse anything that is not a serial port, giving a reason the
 * operator can read. The third checks the retry loop of raiseWithRetries against a scripted
 * failing stub. The fourth checks the call log that the fake keeps for the window tests.
 * FlakyLines counts every raise and fails the first `failures` of them. The retry test hands
 * raiseWithRetries a lambda that records each requested wait instead of sleeping.
 */
#include "transmit/serial_lines.h"
#include "support/pseudo_terminal.h"
#include "support/temp_dir.h"
#include "transmit/fake_serial_lines.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <vector>

namespace {

// Fails its first `failures` raises, each with its number as the reason.
struct FlakyLines : SerialLines {
    int failures = 0;
    int raises = 0;
    RaiseResult raise(const std::string&) override {
        ++raises;
        // The raise whose number first exceeds `failures` succeeds: with failures 3, raises 1 to 3
        // fail and raise 4 succeeds.
        if (raises > failures) return {true, {}};
        return {false, "attempt " + std::to_string(raises)};
    }
    void lower() override {}
    // `raises` only grows, so once a raise has succeeded the stub stays held; lower() does not
    // change that.
    bool held() const override { return raises > failures; }
};

}  // namespace

TEST(SerialLines, PortNamesMapIntoDev) {
    struct Case {
        const char* port;
        const char* path;
    };
    // COM numbers shift down by one (COM1 to ttyS0, COM4 to ttyS3), while COM5 and lowercase com1
    // pass through unchanged under /dev. An empty expected path means the name is rejected.
    for (const Case c : {Case{"COM1", "/dev/ttyS0"}, Case{"COM4", "/dev/ttyS3"}, Case{"COM5", "/dev/COM5"},
                         Case{"ttyUSB0", "/dev/ttyUSB0"}, Case{"ttyACM1", "/dev/ttyACM1"},
                         Case{"rfcomm0", "/dev/rfcomm0"}, Case{"com1", "/dev/com1"},
                         // Names that would leave /dev reach no port at all.
                         Case{"../etc/passwd", ""}, Case{"pts/3", ""}, Case{"..", ""}, Case{"a..b", ""},
                         Case{"/dev/ttyS0", ""}, Case{"", ""}}) {
        EXPECT_EQ(serialDevicePath(c.port), c.path) << c.port;
    }
}

TEST(SerialLines, DriverKeysNothingThatIsNotASerialPort) {
    TempDir dir;
    std::filesystem::create_directory(dir / "dir");
    writeFile(dir / "file", "keep");
    PseudoTerminal pty;
    ASSERT_FALSE(pty.path.empty());
    // The symlinks check that a link is judged by what it points at: the pty link reaches the
    // modem-line ioctl, and the directory link is refused as a directory.
    std::filesystem::create_symlink(pty.path, dir / "pty");
    std::filesystem::create_symlink(dir / "dir", dir / "dirlink");

    // The driver is rooted at the temporary folder, so port names resolve inside it rather than in
    // /dev.
    const std::unique_ptr<SerialLines> lines = makeTermiosSerialLines(dir.path());
    struct Case {
        const char* port;
        const char* reason;  // as the operator reads it under the port message
    };
    // A pseudo-terminal is a terminal without modem lines: it cannot key a radio.
    for (const Case c :
         {Case{"missing", "No such file or directory"}, Case{"dir", "Is a directory"},
          Case{"dirlink", "Is a directory"}, Case{"file", "Not a serial port"},
          Case{"pty", "RTS and DTR cannot be set: Inappropriate ioctl for device"},
          Case{"../file", "Not the name of a serial port"}, Case{"", "Not the name of a serial port"}}) {
        const RaiseResult r = lines->raise(c.port);
        EXPECT_FALSE(r.raised) << c.port;
        EXPECT_EQ(r.reason, c.reason) << c.port;
        EXPECT_FALSE(lines->held()) << c.port;
    }
    // A lower with nothing held must be harmless.
    lines->lower();
    EXPECT_FALSE(lines->held());
    // The refused regular file keeps its contents, so no attempt wrote to it.
    EXPECT_EQ(readFile(dir / "file"), "keep");
}

TEST(SerialLines, RaiseIsTriedTenTimesTenMillisecondsApart) {
    struct Case {
        int failures;
        bool raised;
        int raises;
        std::vector<int> sleeps;
        std::string reason;  // the last attempt's
    };
    // With failures 0 there is one raise and no wait. With 3 there are four raises and three 10 ms
    // waits. With 9 the tenth raise succeeds after nine waits. With 100 the loop gives up after
    // ten raises, waits ten times (after the last attempt as well) and reports the last attempt's
    // reason.
    for (const Case& c : {Case{0, true, 1, {}, ""}, Case{3, true, 4, {10, 10, 10}, ""},
                          Case{9, true, 10, std::vector<int>(9, 10), ""},
                          Case{100, false, 10, std::vector<int>(10, 10), "attempt 10"}}) {
        FlakyLines lines;
        lines.failures = c.failures;
        std::vector<int> sleeps;
        const RaiseResult r = raiseWithRetries(lines, "COM1", [&](int ms) { sleeps.push_back(ms); });
        EXPECT_EQ(r.raised, c.raised) << c.failures;
        EXPECT_EQ(r.reason, c.reason) << c.failures;
        EXPECT_EQ(lines.raises, c.raises) << c.failures;
        EXPECT_EQ(sleeps, c.sleeps) << c.failures;
    }
}

// A second raise of the port already held records a call but opens nothing, so opens stays 1. A
// failing port reports its reason and leaves nothing held. Raising ttyUSB0 then opens again,
// giving two opens in all. Each recorded lower carries the port held at that moment, or an empty
// port when nothing was held.
TEST(SerialLines, FakeRecordsRaisesAndLowers) {
    FakeSerialLines fake;
    fake.failingPorts = {{"COM3", "busy"}};
    fake.lower();  // nothing held: nothing opened
    EXPECT_EQ(fake.opens, 0);
    EXPECT_TRUE(fake.raise("COM1"));
    EXPECT_TRUE(fake.linesUp());
    EXPECT_TRUE(fake.raise("COM1"));
    EXPECT_EQ(fake.opens, 1);
    EXPECT_EQ(fake.raise("COM3").reason, "busy");
    EXPECT_FALSE(fake.held());
    EXPECT_TRUE(fake.raise("ttyUSB0"));
    fake.lower();
    using C = FakeSerialLines::Call;
    const std::vector<std::tuple<C::Kind, std::string, bool>> want = {
        {C::Lower, "", false},     {C::Raise, "COM1", true},    {C::Raise, "COM1", true},
        {C::Raise, "COM3", false}, {C::Raise, "ttyUSB0", true}, {C::Lower, "ttyUSB0", false}};
    ASSERT_EQ(fake.calls.size(), want.size());
    for (size_t i = 0; i < want.size(); ++i) {
        EXPECT_EQ(std::tie(fake.calls[i].kind, fake.calls[i].port, fake.calls[i].linesUp), want[i]) << i;
    }
    EXPECT_EQ(fake.opens, 2);
}
