/*
 * Runs Hamlib's rigctld on a loopback port with rig model 1 and PTT by RIG, and runs rigctl
 * against it with model 2. `start` lets the kernel pick a free port, and `restart` kills the
 * server and brings it back on the same `port_`. `kill` and the destructor reset `pid_` to -1,
 * which `startOn` uses both as its success test and as its retry condition.
 */
#include "rigctld_server.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/prctl.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <csignal>
#include <thread>

extern char** environ;

namespace {

// When either program is missing or not executable, `startOn` returns false before any fork.
constexpr const char* rigctldProgram = "/usr/bin/rigctld";
constexpr const char* rigctlProgram = "/usr/bin/rigctl";

sockaddr_in localhost(int port) {
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_port = htons(static_cast<uint16_t>(port));
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    return a;
}

// A port nobody listens on now; the kernel picks it.
int freePort() {
    // Binding port 0 makes the kernel assign one, which getsockname reads back; 0 comes back when
    // either call fails. The socket is closed at once, so another program may take the port before
    // rigctld binds it.
    const int fd = socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in a = localhost(0);
    socklen_t size = sizeof a;
    int port = 0;
    if (bind(fd, reinterpret_cast<sockaddr*>(&a), sizeof a) == 0 &&
        getsockname(fd, reinterpret_cast<sockaddr*>(&a), &size) == 0)
        port = ntohs(a.sin_port);
    close(fd);
    return port;
}

// True when a TCP connect to the loopback port succeeds.
bool answers(int port) {
    const int fd = socket(AF_INET, SOCK_STREAM, 0);
    const sockaddr_in a = localhost(port);
    const bool ok = connect(fd, reinterpret_cast<const sockaddr*>(&a), sizeof a) == 0;
    close(fd);
    return ok;
}

}  // namespace

RigctldServer::~RigctldServer() { kill(); }

bool RigctldServer::start() { return startOn(0); }

bool RigctldServer::restart() {
    kill();
    // Reusing `port_` keeps an address already given to the program valid.
    return startOn(port_);
}

bool RigctldServer::startOn(int port) {
    if (access(rigctldProgram, X_OK) != 0 || access(rigctlProgram, X_OK) != 0) return false;
    // Another program may take the free port first: then try another.
    for (int attempt = 0; attempt < 5 && pid_ < 0; ++attempt) {
        // With a fixed port, every attempt reuses it; with 0, each attempt asks for a new one.
        port_ = port != 0 ? port : freePort();
        std::vector<std::string> args = {"rigctld", "-m", "1", "-P", "RIG", "-T", "127.0.0.1",
                                         "-t",      std::to_string(port_)};
        std::vector<char*> argv;
        for (std::string& a : args) argv.push_back(a.data());
        argv.push_back(nullptr);
        // Taken before the fork, so the child can tell whether its parent is still the one that
        // forked it.
        const pid_t parent = getpid();
        pid_ = fork();
        if (pid_ == 0) {
            // The server goes with the test, also when a sanitizer or a
            // signal ends the test without its destructors.
            prctl(PR_SET_PDEATHSIG, SIGKILL);
            // A parent that died before `prctl` took effect leaves the child reparented, and it
            // exits instead of outliving the test.
            if (getppid() != parent) _exit(127);
            execve(rigctldProgram, argv.data(), environ);
            _exit(127);
        }
        if (pid_ < 0) {
            pid_ = -1;
            return false;
        }
        const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(10);
        while (!answers(port_)) {
            // A server that exited or still does not answer after 10 s is killed; `kill` sets
            // `pid_` to -1, so the loop makes another attempt.
            if (waitpid(pid_, nullptr, WNOHANG) == pid_ || std::chrono::steady_clock::now() > end) {
                kill();
                break;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
    }
    return pid_ > 0;
}

void RigctldServer::kill() {
    if (pid_ <= 0) return;
    ::kill(pid_, SIGKILL);
    waitpid(pid_, nullptr, 0);
    pid_ = -1;
}

ToolRun RigctldServer::rigctl(const std::vector<std::string>& commands) const {
    // Each command and its arguments follow as separate elements, for example "F" and "144360000".
    std::vector<std::string> args = {"-m", "2", "-r", address()};
    args.insert(args.end(), commands.begin(), commands.end());
    return runTool(rigctlProgram, args);
}
