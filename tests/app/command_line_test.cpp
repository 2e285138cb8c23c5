/*
 * Tests how the command line becomes a ProgramCommand with its kind, working directory, fault and
 * left-over arguments, and the message each left-over argument gets. It also checks what the help
 * text contains. It checks that enterWorkingDirectory creates and enters a directory, expanding a
 * leading ~ from the home it is given, and leaves the current directory alone when it fails.
 */
#include "app/command_line.h"
#include "support/temp_dir.h"

#include <gtest/gtest.h>

#include <filesystem>

namespace {

// readCommandLine is handed a full argv, so the program name goes first; args is a copy, so the
// case's own vector stays as it was.
ProgramCommand read(std::vector<const char*> args) {
    args.insert(args.begin(), "pingvale");
    return readCommandLine(static_cast<int>(args.size()), args.data());
}

// Puts the test's own working directory back, whatever a case entered.
class CurrentDirectoryKept {
public:
    // Restores the directory captured when the object was made, also when an ASSERT or an
    // exception leaves the test early.
    ~CurrentDirectoryKept() { std::filesystem::current_path(before_); }

private:
    std::filesystem::path before_ = std::filesystem::current_path();
};

}  // namespace

// From the cases: the last --workdir wins, a missing or empty value sets the fault, and unknown
// arguments are kept in order. With --version present, a dangling --workdir gives no fault.
TEST(CommandLineTest, ReadsPingvalesOwnOptionsAndCollectsTheRest) {
    using Kind = ProgramCommand::Kind;
    struct Case {
        std::vector<const char*> args;
        Kind kind;
        std::string workDir;
        std::string fault;
        std::vector<std::string> unknown;
    };
    for (const Case& c : std::initializer_list<Case>{
             {{}, Kind::Run, "", "", {}},
             {{"--help"}, Kind::Help, "", "", {}},
             {{"-h"}, Kind::Help, "", "", {}},
             {{"--version"}, Kind::Version, "", "", {}},
             // Help and version answer whatever else is wrong.
             {{"--bogus", "--version", "--workdir"}, Kind::Version, "", "", {"--bogus"}},
             {{"--workdir", "/tmp/ms"}, Kind::Run, "/tmp/ms", "", {}},
             {{"--workdir=~/Pingvale"}, Kind::Run, "~/Pingvale", "", {}},
             {{"--workdir", "a b", "--workdir", "c"}, Kind::Run, "c", "", {}},
             {{"--workdir"}, Kind::Run, "", "--workdir needs a directory", {}},
             {{"--workdir="}, Kind::Run, "", "--workdir needs a directory", {}},
             {{"--workdir", ""}, Kind::Run, "", "--workdir needs a directory", {}},
             // Qt's own options are taken out later by QApplication.
             {{"-platform", "offscreen", "--workdir", "w"}, Kind::Run, "w", "", {"-platform", "offscreen"}},
             {{"somewhere"}, Kind::Run, "", "", {"somewhere"}},
         }) {
        SCOPED_TRACE(testing::PrintToString(c.args));
        const ProgramCommand got = read(c.args);
        EXPECT_EQ(got.kind, c.kind);
        EXPECT_EQ(got.workDir, c.workDir);
        EXPECT_EQ(got.fault, c.fault);
        EXPECT_EQ(got.unknown, c.unknown);
    }
    // An argument that starts with - and is longer than one character is an unknown option; a lone
    // - or a bare word gets the hint about --workdir.
    EXPECT_EQ(leftOverArgumentFault("-x"), "unknown option -x");
    EXPECT_EQ(leftOverArgumentFault("--colour"), "unknown option --colour");
    EXPECT_EQ(leftOverArgumentFault("-"), "unexpected argument - (a directory is given with --workdir)");
    EXPECT_EQ(leftOverArgumentFault("ms"), "unexpected argument ms (a directory is given with --workdir)");
}

TEST(CommandLineTest, HelpNamesEveryOption) {
    const std::string help = pingvaleHelp;
    // rfind from position 0 can only match at the start, so this checks that the text begins with
    // the usage line.
    EXPECT_EQ(help.rfind("Usage: pingvale ", 0), 0u);
    for (const char* option : {"--workdir DIR", "--help", "--version", "Exit status"}) {
        EXPECT_NE(help.find(option), std::string::npos) << option;
    }
}

// The man page is made from this text: both name every way of keying.
TEST(CommandLineTest, HelpNamesEveryWayOfKeyingAndTheRadioDialog) {
    const std::string help = pingvaleHelp;
    for (const char* words : {"RTS and DTR", "CAT command", "Hamlib", "rigctld", "CM108", "VOX", "Radio dialog"}) {
        EXPECT_NE(help.find(words), std::string::npos) << words;
    }
}

// The home is passed as the second argument, so the real HOME is never consulted. Each case leaves
// the process inside the directory it entered.
TEST(CommandLineTest, TheWorkingDirectoryIsMadeWhenMissingAndEntered) {
    CurrentDirectoryKept kept;
    TempDir dir;
    const std::filesystem::path home = dir / "home";
    std::filesystem::create_directories(home / "Pingvale");
    struct Case {
        std::string given;
        std::filesystem::path entered;
    };
    for (const Case& c : std::initializer_list<Case>{
             {(dir / "new" / "nested").string(), dir / "new" / "nested"},
             {"~/Pingvale", home / "Pingvale"},  // there already
             {"~/contest/2026", home / "contest" / "2026"},
             {"~", home},
         }) {
        SCOPED_TRACE(c.given);
        EXPECT_EQ(enterWorkingDirectory(c.given, home.string()), "");
        // equivalent compares the directories themselves, so two spellings of the same directory
        // count as equal.
        EXPECT_TRUE(std::filesystem::equivalent(std::filesystem::current_path(), c.entered));
    }
    // Relative to the directory it is started in.
    std::filesystem::current_path(dir.path());
    EXPECT_EQ(enterWorkingDirectory("relative", home.string()), "");
    EXPECT_TRUE(std::filesystem::equivalent(std::filesystem::current_path(), dir / "relative"));
    // A "~" that does not begin a home path is a name like any other.
    EXPECT_EQ(enterWorkingDirectory("~user", home.string()), "");
    // The literal ~user directory is made under relative, where the previous call left the
    // process.
    EXPECT_TRUE(std::filesystem::equivalent(std::filesystem::current_path(), dir / "relative" / "~user"));
}

TEST(CommandLineTest, AWorkingDirectoryThatCannotBeHadSaysWhyAndStaysPut) {
    CurrentDirectoryKept kept;
    TempDir dir;
    writeFile(dir / "file", "not a directory");
    std::filesystem::current_path(dir.path());
    // A regular file in the way, as the directory itself or as a parent, must give a non-empty
    // message.
    for (const std::string& given : {(dir / "file").string(), (dir / "file" / "below").string()}) {
        SCOPED_TRACE(given);
        EXPECT_NE(enterWorkingDirectory(given, "/home/none"), "");
        EXPECT_TRUE(std::filesystem::equivalent(std::filesystem::current_path(), dir.path()));
    }
    // An empty home leaves ~/Pingvale unresolved, and the message names HOME.
    EXPECT_EQ(enterWorkingDirectory("~/Pingvale", ""), "HOME is not set, so ~/Pingvale names no directory");
    EXPECT_TRUE(std::filesystem::equivalent(std::filesystem::current_path(), dir.path()));
}
