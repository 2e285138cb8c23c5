// The real termios driver keying a pseudo-terminal, watched through the
// modem-line shim (a pseudo-terminal has no RTS or DTR of its own), and a
// port that another program holds.
#include "support/pseudo_terminal.h"
#include "support/temp_dir.h"
#include "transmit/serial_lines.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

namespace {

// A program run beside the test: its input is a pipe the test closes, its
// output read line by line.
class Child {
public:
    Child(const std::vector<std::string>& argv, const std::vector<std::string>& environment) {
        int in[2], out[2];
        if (pipe2(in, O_CLOEXEC) != 0 || pipe2(out, O_CLOEXEC) != 0) return;
        pid_ = fork();
        if (pid_ == 0) {
            dup2(in[0], 0);
            dup2(out[1], 1);
            for (const std::string& e : environment) putenv(const_cast<char*>(e.c_str()));
            std::vector<char*> args;
            for (const std::string& a : argv) args.push_back(const_cast<char*>(a.c_str()));
            args.push_back(nullptr);
            execv(args[0], args.data());
            _exit(127);
        }
        close(in[0]);
        close(out[1]);
        input_ = in[1];
        output_ = out[0];
    }
    ~Child() {
        endInput();
        if (pid_ > 0 && exitCode() == -1) {
            kill(pid_, SIGKILL);
            waitpid(pid_, nullptr, 0);
        }
        if (output_ >= 0) close(output_);
    }

    // The next line it prints; empty when none comes within ten seconds.
    std::string readLine() {
        std::string line;
        char c = 0;
        pollfd p{output_, POLLIN, 0};
        while (poll(&p, 1, 10000) == 1 && read(output_, &c, 1) == 1) {
            if (c == '\n') return line;
            line += c;
        }
        return line;
    }
    void endInput() {
        if (input_ >= 0) close(input_);
        input_ = -1;
    }
    // Waits up to ten seconds for it to end: its exit code, or -1.
    int exitCode() {
        for (int i = 0; i < 1000; ++i) {
            int status = 0;
            if (waitpid(pid_, &status, WNOHANG) == pid_) {
                pid_ = -1;
                return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        return -1;
    }

private:
    pid_t pid_ = -1;
    int input_ = -1;
    int output_ = -1;
};

struct LineChange {
    long long ns;
    std::string what;  // "raise" or "lower"
    int rts, dtr;
};

class TermiosLinesTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_FALSE(pty.path.empty());
        std::filesystem::create_symlink(pty.path, dir / "ttyUSB0");
    }

    // The driver keying ttyUSB0 of the test's folder, under the shim.
    std::unique_ptr<Child> key() {
        return std::make_unique<Child>(
            std::vector<std::string>{SERIAL_KEY_DRIVER, dir.path().string(), "ttyUSB0"},
            std::vector<std::string>{"LD_PRELOAD=" MODEM_LINES_SHIM, "PINGVALE_MODEM_LOG=" + log.string()});
    }

    std::vector<LineChange> changes() const {
        std::vector<LineChange> out;
        std::ifstream in(log);
        LineChange c;
        while (in >> c.ns >> c.what >> c.rts >> c.dtr) out.push_back(c);
        return out;
    }

    TempDir dir;
    PseudoTerminal pty;
    std::filesystem::path log = dir / "modem.log";
};

TEST_F(TermiosLinesTest, KeysBothLinesUntilLoweredThenUnkeys) {
    const auto driver = key();
    ASSERT_EQ(driver->readLine(), "raised");
    const auto raisedAt = std::chrono::steady_clock::now();
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
    ASSERT_EQ(changes().size(), 1u) << "the lines moved while held";
    driver->endInput();
    EXPECT_EQ(driver->readLine(), "lowered");
    EXPECT_EQ(driver->exitCode(), 0);
    EXPECT_GE(std::chrono::steady_clock::now() - raisedAt, std::chrono::milliseconds(200));

    const std::vector<LineChange> c = changes();
    ASSERT_EQ(c.size(), 2u);
    EXPECT_EQ(std::tie(c[0].what, c[0].rts, c[0].dtr), std::make_tuple(std::string("raise"), 1, 1));
    EXPECT_EQ(std::tie(c[1].what, c[1].rts, c[1].dtr), std::make_tuple(std::string("lower"), 0, 0));
    EXPECT_GE(c[1].ns - c[0].ns, 200'000'000LL);  // held for as long as it was keyed
}

// A rig-control program on the same port: its lines are not touched under it.
TEST_F(TermiosLinesTest, APortAnotherProgramHoldsIsRefusedWithTheReason) {
    {
        Child holder({"/usr/bin/flock", "--exclusive", pty.path, "/bin/sh", "-c", "echo held; exec cat"}, {});
        ASSERT_EQ(holder.readLine(), "held");
        const auto driver = key();
        EXPECT_EQ(driver->readLine(), std::string("refused: ") + portInUseReason);
        EXPECT_EQ(driver->exitCode(), 0);
        EXPECT_TRUE(changes().empty());
        holder.endInput();
        ASSERT_EQ(holder.exitCode(), 0);
    }
    // Let go, the port keys.
    const auto driver = key();
    EXPECT_EQ(driver->readLine(), "raised");
    driver->endInput();
    EXPECT_EQ(driver->readLine(), "lowered");
    EXPECT_EQ(changes().size(), 2u);
}

TEST_F(TermiosLinesTest, WhileKeyedThePortIsHeldForThisProgramAlone) {
    const auto first = key();
    ASSERT_EQ(first->readLine(), "raised");
    const auto second = key();
    EXPECT_EQ(second->readLine(), std::string("refused: ") + portInUseReason);
    first->endInput();
    EXPECT_EQ(first->readLine(), "lowered");
    const auto third = key();
    EXPECT_EQ(third->readLine(), "raised");
    third->endInput();
    EXPECT_EQ(third->readLine(), "lowered");
}

}  // namespace
