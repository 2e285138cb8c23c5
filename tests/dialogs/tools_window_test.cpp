// The Tools and Help commands hand their programs to the launcher.
#include "dialogs/tool_launcher.h"
#include "settings_on_disk.h"
#include "support/main_window_fixture.h"

#include <cstdlib>

namespace {

// The launcher only records the commands it is handed, and it is given the program names it
// reports as installed. The settings file is written before any test calls start().
class ToolsWindowTest : public MainWindowTest {
protected:
    ToolsWindowTest() {
        window->setToolLauncher(launcher);
        // Starts out with only xdg-open; each test replaces this list with the case it needs.
        launcher.installed = {"xdg-open"};
        writeSettingsFile(dir);
    }
    RecordingToolLauncher launcher;
};

// Each command starts the control again, repeats included, with the tab for its direction. No
// message is shown when the start succeeds.
TEST_F(ToolsWindowTest, MixerCommandsStartTheVolumeControlEachTime) {
    ASSERT_TRUE(start());
    // Only messages added after start() are counted, so anything shown while starting is ignored.
    const size_t shown = prompts.messages.size();
    launcher.installed = {"pavucontrol"};
    trigger(Cmd::PlaybackMixer);
    trigger(Cmd::RecordingMixer);
    trigger(Cmd::RecordingMixer);
    const std::vector<ToolCommand> expected = {
        {"pavucontrol", {"--tab=3"}}, {"pavucontrol", {"--tab=4"}}, {"pavucontrol", {"--tab=4"}}};
    EXPECT_EQ(launcher.started, expected);
    EXPECT_EQ(prompts.messages.size(), shown);
}

// When no manual exists, nothing is launched and nothing is said. Once the working directory holds
// manual/index.html, its full path goes to xdg-open.
TEST_F(ToolsWindowTest, ManualOpensTheWorkingDirectorysCopyOrTheInstalledOne) {
    ASSERT_TRUE(start());
    const size_t shown = prompts.messages.size();
    launcher.installed = {"xdg-open"};
    trigger(Cmd::Manual);
    EXPECT_TRUE(launcher.started.empty());
    EXPECT_EQ(prompts.messages.size(), shown) << "a missing manual gives no message";

    std::filesystem::create_directories(dir / "manual");
    writeFile(dir / "manual" / "index.html", "<html></html>");
    trigger(Cmd::Manual);
    const std::vector<ToolCommand> expected = {{"xdg-open", {(dir / "manual" / "index.html").string()}}};
    EXPECT_EQ(launcher.started, expected);
    EXPECT_EQ(prompts.messages.size(), shown);
}

// Nothing happening is no answer: the operator learns what is missing and
// which package brings it, or that the program would not start.
TEST_F(ToolsWindowTest, AMissingOrFailingToolIsNamed) {
    // The manual is created before start(), so the two Manual cases reach the browser step.
    std::filesystem::create_directories(dir / "manual");
    writeFile(dir / "manual" / "index.html", "<html></html>");
    ASSERT_TRUE(start());
    const struct {
        Cmd command;
        std::vector<std::string> installed;
        bool starts;
        std::string said;
    } cases[] = {
        {Cmd::PlaybackMixer, {}, true, "No volume control program found: install pavucontrol or alsa-utils."},
        {Cmd::RecordingMixer,
         {"alsamixer"},
         true,
         "alsamixer needs a terminal: install pavucontrol or xterm."},
        {Cmd::Manual, {}, true, "No web browser found: install a web browser or xdg-utils."},
        {Cmd::PlaybackMixer, {"pavucontrol"}, false, "Cannot start pavucontrol."},
        {Cmd::Manual, {"xdg-open"}, false, "Cannot start xdg-open."},
    };
    // The message list is emptied on each pass, so each case must give exactly one message of its
    // own. `starts` set to false makes the launcher report that a program present on the machine
    // did not start.
    for (const auto& c : cases) {
        launcher.installed = c.installed;
        launcher.starts = c.starts;
        prompts.messages.clear();
        trigger(c.command);
        ASSERT_EQ(prompts.messages.size(), 1u) << c.said;
        EXPECT_EQ(prompts.messages[0].text, c.said);
        EXPECT_EQ(prompts.messages[0].caption, "Pingvale");
    }
}

// Run by ctest after installing into a temporary prefix: the program file's
// folder there leads to the installed manual.
TEST_F(ToolsWindowTest, InstalledProgramFindsItsInstalledManual) {
    // The test is skipped unless the environment names an install prefix.
    const char* prefix = std::getenv("PINGVALE_INSTALL_PREFIX");
    if (!prefix) GTEST_SKIP() << "needs the install test's prefix";
    const std::filesystem::path bin = std::filesystem::path(prefix) / "bin";
    ASSERT_TRUE(std::filesystem::exists(bin / "pingvale"));
    // The window is pointed at the installed program's folder, so the manual is looked up from
    // there.
    window->setProgramDir(bin);
    ASSERT_TRUE(start());
    trigger(Cmd::Manual);
    const std::filesystem::path manual =
        std::filesystem::path(prefix) / "share/doc/pingvale/manual/index.html";
    const std::vector<ToolCommand> expected = {{"xdg-open", {manual.string()}}};
    EXPECT_EQ(launcher.started, expected);
    // The file must really exist under the prefix, not just be named by the command.
    EXPECT_TRUE(std::filesystem::is_regular_file(manual));
}

}  // namespace
