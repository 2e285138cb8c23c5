// The Tools and Help commands hand their programs to the launcher.
#include "dialogs/tool_launcher.h"
#include "settings_on_disk.h"
#include "support/main_window_fixture.h"

#include <cstdlib>

namespace {

class ToolsWindowTest : public MainWindowTest {
protected:
    ToolsWindowTest() {
        window->setToolLauncher(launcher);
        writeSettingsFile(dir);
    }
    RecordingToolLauncher launcher;
};

TEST_F(ToolsWindowTest, MixerCommandsStartTheVolumeControlEachTime) {
    ASSERT_TRUE(start());
    const size_t shown = prompts.messages.size();
    trigger(Cmd::PlaybackMixer);
    EXPECT_TRUE(launcher.started.empty()) << "nothing installed, nothing said";

    launcher.installed = {"pavucontrol"};
    trigger(Cmd::PlaybackMixer);
    trigger(Cmd::RecordingMixer);
    trigger(Cmd::RecordingMixer);
    const std::vector<ToolCommand> expected = {
        {"pavucontrol", {"--tab=3"}}, {"pavucontrol", {"--tab=4"}}, {"pavucontrol", {"--tab=4"}}};
    EXPECT_EQ(launcher.started, expected);
    EXPECT_EQ(prompts.messages.size(), shown);
}

TEST_F(ToolsWindowTest, ManualOpensTheWorkingDirectorysCopyOrTheInstalledOne) {
    ASSERT_TRUE(start());
    const size_t shown = prompts.messages.size();
    trigger(Cmd::Manual);
    EXPECT_TRUE(launcher.opened.empty());
    EXPECT_EQ(prompts.messages.size(), shown) << "a missing manual gives no message";

    std::filesystem::create_directories(dir / "manual");
    writeFile(dir / "manual" / "index.html", "<html></html>");
    trigger(Cmd::Manual);
    ASSERT_EQ(launcher.opened.size(), 1u);
    EXPECT_EQ(launcher.opened[0], dir / "manual" / "index.html");
}

// Run by ctest after installing into a temporary prefix: the program file's
// folder there leads to the installed manual.
TEST_F(ToolsWindowTest, InstalledProgramFindsItsInstalledManual) {
    const char* prefix = std::getenv("PINGVALE_INSTALL_PREFIX");
    if (!prefix) GTEST_SKIP() << "needs the install test's prefix";
    const std::filesystem::path bin = std::filesystem::path(prefix) / "bin";
    ASSERT_TRUE(std::filesystem::exists(bin / "pingvale"));
    window->setProgramDir(bin);
    ASSERT_TRUE(start());
    trigger(Cmd::Manual);
    ASSERT_EQ(launcher.opened.size(), 1u);
    EXPECT_EQ(launcher.opened[0], std::filesystem::path(prefix) / "share/doc/pingvale/manual/index.html");
    EXPECT_TRUE(std::filesystem::is_regular_file(launcher.opened[0]));
}

}  // namespace
