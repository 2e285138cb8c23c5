/*
 * Tests three list helpers: rigNameMatches, which checks a typed filter against a rig's name;
 * sortedRigModels with rigDisplayName, which order and label the rig models; and hidrawDevices,
 * which reads a hidraw class folder into named devices.
 */
#include "dialogs/hidraw_list.h"
#include "dialogs/rig_list.h"
#include "support/temp_dir.h"

#include <gtest/gtest.h>

// Every word must appear somewhere in the name, in any letter case and any order. Spaces around
// the words are ignored, and an empty filter matches everything. Hyphens are not ignored: "ft991"
// fails against "FT-991".
TEST(RigList, EveryWordOfTheFilterIsFoundInAnyLetterCase) {
    struct Case {
        const char* name;
        const char* filter;
        bool matches;
    };
    for (const Case c : {Case{"Icom IC-7300", "", true}, Case{"Icom IC-7300", "icom", true},
                         Case{"Icom IC-7300", "7300 ICOM", true}, Case{"Icom IC-7300", "  ic-73  ", true},
                         Case{"Icom IC-7300", "icom 9700", false}, Case{"Yaesu FT-991", "ft991", false},
                         Case{"Hamlib NET rigctl", "net rigctl", true}}) {
        EXPECT_EQ(rigNameMatches(c.name, c.filter), c.matches) << c.name << " / " << c.filter;
    }
}

// The expected order is plain text order within each group. "IC-705" comes before "IC-7300"
// because '0' sorts before '3' at the fifth character, and "Dummy" comes before "NET rigctl" among
// the Hamlib entries.
TEST(RigList, HamlibsOwnRigsComeFirstThenByManufacturerAndModel) {
    const std::vector<RigModelEntry> sorted = sortedRigModels({{3073, "Icom", "IC-7300", RigPortKind::Serial},
                                                                {1035, "Yaesu", "FT-991", RigPortKind::Serial},
                                                                {2, "Hamlib", "NET rigctl", RigPortKind::Network},
                                                                {3070, "Icom", "IC-705", RigPortKind::Serial},
                                                                {1, "Hamlib", "Dummy", RigPortKind::Other},
                                                                {2014, "Elecraft", "K3", RigPortKind::Serial}});
    std::vector<std::string> names;
    for (const auto& m : sorted) names.push_back(rigDisplayName(m));
    EXPECT_EQ(names, (std::vector<std::string>{"Hamlib Dummy", "Hamlib NET rigctl", "Elecraft K3", "Icom IC-705",
                                               "Icom IC-7300", "Yaesu FT-991"}));
}

// hidraw10 must come after hidraw2, which text order would not give, so the number is compared.
// The file "stray" is not a folder and must not be listed. HID_NAME is picked out from among the
// other uevent lines, and a device without a uevent file gets an empty product name.
TEST(HidrawList, DevicesComeInNumberOrderWithTheirCardsName) {
    TempDir root;
    for (const char* name : {"hidraw10", "hidraw2", "hidraw0"}) std::filesystem::create_directories(root / name);
    std::filesystem::create_directories(root / "hidraw2" / "device");
    writeFile(root / "hidraw2" / "device" / "uevent",
              "DRIVER=hid-generic\nHID_ID=0003:00000D8C:0000013C\nHID_NAME=C-Media USB Audio Device\n");
    writeFile(root / "stray", "");
    const std::vector<HidrawDevice> devices = hidrawDevices(root.path());
    ASSERT_EQ(devices.size(), 3u);
    EXPECT_EQ(devices[0].name, "hidraw0");
    EXPECT_EQ(devices[1].name, "hidraw2");
    EXPECT_EQ(devices[1].product, "C-Media USB Audio Device");
    EXPECT_EQ(devices[2].name, "hidraw10");
    EXPECT_EQ(devices[2].product, "");
    // A root folder that does not exist gives an empty list rather than an error.
    EXPECT_TRUE(hidrawDevices(root / "missing").empty());
}
