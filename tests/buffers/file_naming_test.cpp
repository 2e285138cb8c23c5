/*
 * Checks the suggested recording name, call_YYMMDD_ plus a running number, and the folder taken
 * from a chosen file's path.
 */
#include "buffers/file_naming.h"
#include "support/temp_dir.h"

#include <gtest/gtest.h>

// The number is one above the highest three-digit one already used that day, ignoring letter case;
// other days and four-digit numbers do not count, 999 is followed by 1000, and a name already
// given comes back unchanged.
TEST(FileNaming, RunningNumberOfTheDay) {
    TempDir dir;
    const FileDate day{2026, 12, 5};
    EXPECT_EQ(suggestedFileName(dir.path(), "QZ3RTW", day, ""), "QZ3RTW_261205_001");
    writeFile(dir / "QZ3RTW_261205_001.wav", "");
    EXPECT_EQ(suggestedFileName(dir.path(), "QZ3RTW", day, ""), "QZ3RTW_261205_002");
    writeFile(dir / "qz3rtw_261205_017.WAV", "");   // letter case is ignored
    writeFile(dir / "QZ3RTW_261204_500.wav", "");   // another day
    writeFile(dir / "QZ3RTW_261205_0999.wav", "");  // four characters
    EXPECT_EQ(suggestedFileName(dir.path(), "QZ3RTW", day, ""), "QZ3RTW_261205_018");
    writeFile(dir / "QZ3RTW_261205_999.wav", "");
    EXPECT_EQ(suggestedFileName(dir.path(), "QZ3RTW", day, ""), "QZ3RTW_261205_1000");
    EXPECT_EQ(suggestedFileName(dir.path(), "QZ3RTW", day, "mine.wav"), "mine.wav");
}

// A slash or backslash in the call becomes a hyphen.
TEST(FileNaming, PortableCallStaysOneName) {
    TempDir dir;
    EXPECT_EQ(suggestedFileName(dir.path(), "QZ3RTW/P", {2027, 1, 9}, ""), "QZ3RTW-P_270109_001");
    writeFile(dir / "QZ3RTW-P_270109_001.wav", "");
    EXPECT_EQ(suggestedFileName(dir.path(), "QZ3RTW/P", {2027, 1, 9}, ""), "QZ3RTW-P_270109_002");
    EXPECT_EQ(suggestedFileName(dir.path(), "A\\B", {2027, 1, 9}, ""), "A-B_270109_001");
}

TEST(FileNaming, FolderOfTheChosenFile) {
    EXPECT_EQ(folderOfChosenFile("/home/op/wav/ping.wav"), "/home/op/wav");
    // A folder of 601 characters comes back as 499.
    EXPECT_EQ(folderOfChosenFile("/" + std::string(600, 'a') + "/x.wav").size(), 499u);
}
