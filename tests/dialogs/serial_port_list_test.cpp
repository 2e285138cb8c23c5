#include "dialogs/serial_port_list.h"
#include "support/temp_dir.h"

#include <gtest/gtest.h>

namespace fs = std::filesystem;

namespace {

// A tty class folder as the kernel shows it, with only what the list reads.
void addTty(const TempDir& root, const std::string& name, const char* uartType = nullptr) {
    fs::create_directories(root / name);
    if (uartType) writeFile(root / name / "type", std::string(uartType) + "\n");
}

}  // namespace

// None of these ports exist on the machine that runs the test: they are
// listed from the tree alone, with no device opened or even looked up.
TEST(SerialPortList, OffersUartsAsComPortsThenUsbPortsInOrder) {
    TempDir root;
    addTty(root, "ttyS0", "4");
    addTty(root, "ttyS1", "0");
    addTty(root, "ttyS3", "4");
    addTty(root, "ttyS4", "4");  // beyond COM4
    addTty(root, "ttyUSB10");
    addTty(root, "ttyUSB0");
    addTty(root, "ttyACM0");
    addTty(root, "ttyUSB2");
    addTty(root, "ttyUSB123");  // 9 characters: more than TXPort holds
    addTty(root, "tty0");
    addTty(root, "console");
    EXPECT_EQ(serialPortList(root.path()), (std::vector<std::string>{"None", "COM1", "COM4", "ttyACM0",
                                                                     "ttyUSB0", "ttyUSB2", "ttyUSB10"}));
}

TEST(SerialPortList, TtySWithoutTypeCountsWhenADriverIsBound) {
    TempDir root;
    fs::create_directories(root / "ttyS1" / "device" / "driver");
    fs::create_directories(root / "ttyS2");
    EXPECT_EQ(serialPortList(root.path()), (std::vector<std::string>{"None", "COM2"}));
}

TEST(SerialPortList, MissingFolderOffersOnlyNone) {
    TempDir root;
    EXPECT_EQ(serialPortList(root / "absent"), std::vector<std::string>{"None"});
}

TEST(SerialPortList, SelectsTheMatchingEntryElseTheFirstBeginningWithIt) {
    const std::vector<std::string> ports{"None", "COM1", "COM2", "ttyUSB10"};
    struct Case {
        const char* txPort;
        int index;
    };
    for (const Case& c : std::initializer_list<Case>{
             {"None", 0}, {"COM2", 2}, {"com1", 1}, {"COM3", 0}, {"COM", 1}, {"ttyUSB1", 3}, {"", 0}}) {
        EXPECT_EQ(serialPortIndex(ports, c.txPort), c.index) << c.txPort;
    }
}
