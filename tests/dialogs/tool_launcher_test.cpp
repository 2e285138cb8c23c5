/*
 * Tests the launcher's pure choices. Each takes an `installed` predicate, built here from a set of
 * program names, so the choice can be checked without looking at the machine. Checked choices: the
 * volume control command with its tab or view for playback or recording, the message shown when
 * none is available, the browser command, and where the manual is found.
 */
#include "dialogs/tool_launcher.h"
#include "support/temp_dir.h"

#include <gtest/gtest.h>

#include <set>

namespace {

// pavucontrol wins whenever it is present, with tab 3 for playback and tab 4 for recording.
// alsamixer is only offered together with a terminal to run it in, so alsamixer on its own gives
// no command.
TEST(VolumeControlCommand, PrefersPavucontrolThenAlsamixerInATerminal) {
    struct Case {
        std::set<std::string> installed;
        bool recording;
        std::optional<ToolCommand> expected;
    };
    const Case cases[] = {
        {{"pavucontrol", "alsamixer", "x-terminal-emulator"}, false, ToolCommand{"pavucontrol", {"--tab=3"}}},
        {{"pavucontrol"}, true, ToolCommand{"pavucontrol", {"--tab=4"}}},
        {{"alsamixer", "x-terminal-emulator"},
         false,
         ToolCommand{"x-terminal-emulator", {"-e", "alsamixer", "-V", "playback"}}},
        {{"alsamixer", "x-terminal-emulator"},
         true,
         ToolCommand{"x-terminal-emulator", {"-e", "alsamixer", "-V", "capture"}}},
        {{"alsamixer"}, true, std::nullopt},
        {{}, false, std::nullopt},
    };
    for (const Case& c : cases) {
        const auto installed = [&](const std::string& p) { return c.installed.count(p) > 0; };
        EXPECT_EQ(volumeControlCommand(c.recording, installed), c.expected);
    }
}

// Having a terminal alone reads the same as having nothing. alsamixer without a terminal gets its
// own message, which names the missing piece.
TEST(VolumeControlCommand, WithoutOneSaysWhatIsMissingAndWhereItComesFrom) {
    const struct {
        std::set<std::string> installed;
        std::string said;
    } cases[] = {
        {{}, "No volume control program found: install pavucontrol or alsa-utils."},
        {{"x-terminal-emulator"}, "No volume control program found: install pavucontrol or alsa-utils."},
        {{"alsamixer"}, "alsamixer needs a terminal: install pavucontrol or xterm."},
    };
    for (const auto& c : cases) {
        const auto installed = [&](const std::string& p) { return c.installed.count(p) > 0; };
        ASSERT_EQ(volumeControlCommand(true, installed), std::nullopt);
        EXPECT_EQ(volumeControlMissing(installed), c.said);
    }
}

// xdg-open is preferred over x-www-browser when both are present. Either one receives the page
// path as its only argument.
TEST(BrowserCommand, DesktopsOpenerFirstThenTheSystemsBrowser) {
    const std::filesystem::path page = "/usr/share/doc/pingvale/manual/index.html";
    const struct {
        std::set<std::string> installed;
        std::optional<ToolCommand> expected;
    } cases[] = {
        {{"xdg-open", "x-www-browser"}, ToolCommand{"xdg-open", {page.string()}}},
        {{"x-www-browser"}, ToolCommand{"x-www-browser", {page.string()}}},
        {{}, std::nullopt},
    };
    for (const auto& c : cases) {
        const auto installed = [&](const std::string& p) { return c.installed.count(p) > 0; };
        EXPECT_EQ(browserCommand(page, installed), c.expected);
    }
    EXPECT_EQ(std::string(noBrowserMessage), "No web browser found: install a web browser or xdg-utils.");
}

// The copy in the working directory wins once it exists. The installed copy is found from the
// program folder's prefix, here `bin`, joined with installedManualDir.
TEST(ManualPath, WorkingDirectoryFirstThenTheInstalledOne) {
    TempDir work;
    TempDir prefix;
    const auto installed = prefix.path() / installedManualDir / "index.html";
    const auto bin = prefix.path() / "bin";

    // Nothing exists yet under either root, so neither lookup finds a manual.
    EXPECT_EQ(manualPath(work.path(), bin), std::nullopt);
    EXPECT_EQ(manualPath(work.path(), {}), std::nullopt);

    std::filesystem::create_directories(installed.parent_path());
    writeFile(installed, "<html></html>");
    EXPECT_EQ(manualPath(work.path(), bin), installed);
    // Without a program folder, the installed copy cannot be reached even though it now exists.
    EXPECT_EQ(manualPath(work.path(), {}), std::nullopt);

    std::filesystem::create_directories(work / "manual");
    writeFile(work / "manual" / "index.html", "<html></html>");
    EXPECT_EQ(manualPath(work.path(), bin), work / "manual" / "index.html");
}

}  // namespace
