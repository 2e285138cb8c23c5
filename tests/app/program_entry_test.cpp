/*
 * Runs the program's entry driver as a child process in a temporary directory, with Qt's offscreen
 * platform, and checks its exit status, what it printed and the files it left behind. spawnDriver
 * forks, redirects the child's standard output into a pipe and execs ENTRY_DRIVER with at most one
 * argument. startProgram reads that pipe to its end and then waits for the child, while the signal
 * test reads only up to the driver's "ready" line before it sends the signal.
 */
#include "app/instance_lock.h"
#include "app/settings_file.h"
#include "support/temp_dir.h"

#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>
#include <csignal>
#include <mutex>
#include <string>

namespace {

struct ProgramRun {
    // Stays -1 when the child could not be spawned or did not exit normally.
    int status = -1;
    std::string out;
};

// The entry driver started in `dir`, offscreen; `output` is the read end of
// its standard output.
pid_t spawnDriver(const TempDir& dir, const char* argument, int& output) {
    int out[2];
    if (pipe(out) != 0) return -1;
    const pid_t child = fork();
    if (child == 0) {
        // Only standard output is redirected; the child closes the read end, and failures before
        // exec exit with 126 or 127, distinct from the program's own status of 1.
        dup2(out[1], 1);
        close(out[0]);
        if (chdir(dir.path().c_str()) != 0) _exit(126);
        setenv("QT_QPA_PLATFORM", "offscreen", 1);
        // A null argument ends the execl list early, so the driver then runs with no argument.
        execl(ENTRY_DRIVER, ENTRY_DRIVER, argument, static_cast<char*>(nullptr));
        _exit(127);
    }
    // The parent must close its copy of the write end, or read would never see end of file after
    // the child exits.
    close(out[1]);
    output = out[0];
    return child;
}

// The entry driver run in `dir` to its end.
ProgramRun startProgram(const TempDir& dir, const char* argument = nullptr) {
    int out = -1;
    const pid_t child = spawnDriver(dir, argument, out);
    if (child < 0) return {};
    ProgramRun run;
    char chunk[4096];
    ssize_t n;
    while ((n = read(out, chunk, sizeof chunk)) > 0) run.out.append(chunk, static_cast<size_t>(n));
    close(out);
    int status = 0;
    waitpid(child, &status, 0);
    run.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return run;
}

}  // namespace

TEST(ProgramEntry, ARefusedSecondCopyEndsWithAFailureStatus) {
    TempDir dir;
    // The lock is held by this test process in the same directory, so the driver's start is
    // refused.
    InstanceLock first(dir.path());
    ASSERT_TRUE(first.acquired());
    const ProgramRun run = startProgram(dir);
    EXPECT_EQ(run.status, 1);
    EXPECT_EQ(run.out, "Only one instance of Pingvale allowed !|\n");
}

TEST(ProgramEntry, AStartUpThatEndsOnAFailureEndsWithAFailureStatus) {
    TempDir dir;
    const ProgramRun run = startProgram(dir, "no-capture");
    EXPECT_EQ(run.status, 1);
    EXPECT_NE(run.out.find("or start the sound server.|no capture device here"), std::string::npos) << run.out;
    // A start that fails leaves no lock file behind.
    EXPECT_FALSE(std::filesystem::exists(dir / "lock.bin"));
}

// A logout or Ctrl+C: the settings are saved, the lock file goes, and the
// status tells which signal ended the program.
TEST(ProgramEntry, ATerminationSignalEndsTheProgramInOrder) {
    for (const int signal : {SIGTERM, SIGHUP, SIGINT}) {
        SCOPED_TRACE(signal);
        TempDir dir;
        Settings s;
        setDefaultSettingValues(s, dir.path().string());
        for (auto& t : s.TX) t = "CQ <";
        s.NewCall = "SP5XYZ";
        writeFile(dir / "pingvale.ini", formatSettingsFile(s));

        int out = -1;
        const pid_t child = spawnDriver(dir, "ready", out);
        ASSERT_GT(child, 0);
        std::string said;
        char c = 0;
        while (said.find("ready\n") == std::string::npos && read(out, &c, 1) == 1) said += c;
        ASSERT_NE(said.find("ready\n"), std::string::npos) << said;
        std::filesystem::remove(dir / "pingvale.ini");  // so the end's own save shows
        kill(child, signal);
        while (read(out, &c, 1) == 1) said += c;
        close(out);
        int status = 0;
        waitpid(child, &status, 0);
        // A normal exit shows the driver caught the signal; the status is 128 plus the signal
        // number, so SIGTERM (15) gives 143.
        ASSERT_TRUE(WIFEXITED(status)) << "ended by the signal itself";
        EXPECT_EQ(WEXITSTATUS(status), 128 + signal);
        EXPECT_FALSE(std::filesystem::exists(dir / "lock.bin"));
        Settings saved;
        std::mutex lock;
        ASSERT_EQ(loadSettingsFile(dir.path(), saved, lock), SettingsLoad::Read);
        EXPECT_EQ(saved.NewCall, "SP5XYZ");
    }
}
