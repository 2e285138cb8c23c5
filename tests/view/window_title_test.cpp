/*
 * Checks the main window title: the fixed text alone for an empty name, the name in square
 * brackets otherwise, and a cut to 255 characters that keeps the closing bracket and space.
 */
#include "view/window_title.h"

#include <gtest/gtest.h>

TEST(WindowTitle, ShowsTheBufferNameWhenThereIsOne) {
    EXPECT_EQ(mainWindowTitle(""), "Pingvale 2000 (01.07.2000) by QZ7XK ");
    EXPECT_EQ(mainWindowTitle("QZ3RTW_261212_001.wav"),
              "Pingvale 2000 (01.07.2000) by QZ7XK [QZ3RTW_261212_001.wav] ");
}

TEST(WindowTitle, ALongNameIsShortenedToFit) {
    const std::string title = mainWindowTitle(std::string(400, 'n'));
    EXPECT_EQ(title.size(), 255u);
    EXPECT_EQ(title.substr(title.size() - 3), "n] ");
}
