/*
 * Runs a PulseAudio server of the test's own, with a null sink named radio and a native-protocol
 * socket inside the given folder, and controls it by signals. `start` spawns the daemon with a
 * rewritten environment and polls the socket until a connection succeeds; `pactl` runs a client
 * against the same socket. `freeze`, `thaw` and `kill` all act on `pid_`, which is -1 whenever no
 * server is known to be running, so each of them and a second `start` can be called in any order.
 */
#include "private_sound_server.h"

#include <fcntl.h>
#include <spawn.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <csignal>
#include <cstring>
#include <thread>
#include <vector>

extern char** environ;

namespace {

// True only when a stream connect to the socket succeeds; the path is cut to fit `sun_path`, and
// its last byte stays zero from the value initialisation.
bool socketAnswers(const std::filesystem::path& path) {
    const int fd = socket(AF_UNIX, SOCK_STREAM, 0);
    if (fd < 0) return false;
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    std::strncpy(address.sun_path, path.c_str(), sizeof address.sun_path - 1);
    const bool ok = connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0;
    close(fd);
    return ok;
}

}  // namespace

PrivateSoundServer::PrivateSoundServer(std::filesystem::path folder)
    : folder_(std::move(folder)), socket_(folder_ / "native") {
    std::filesystem::create_directories(folder_);
    // Replaces the folder's permissions with read, write and search for its owner alone.
    std::filesystem::permissions(folder_, std::filesystem::perms::owner_all);
}

PrivateSoundServer::~PrivateSoundServer() { kill(); }

bool PrivateSoundServer::start() {
    // A running server makes `start` a no-op that reports success.
    if (pid_ > 0) return true;
    std::vector<std::string> args = {"pulseaudio",
                                     "-n",
                                     "--daemonize=no",
                                     "--exit-idle-time=-1",
                                     "--use-pid-file=no",
                                     "--load=module-null-sink sink_name=radio",
                                     "--load=module-native-protocol-unix socket=" + socket_.string(),
                                     "--log-target=file:" + (folder_ / "pulse.log").string()};
    // The server's own files go to its folder, not the user's.
    std::vector<std::string> env = {"XDG_RUNTIME_DIR=" + folder_.string(), "HOME=" + folder_.string()};
    // Copies the rest of the environment but drops any inherited XDG_RUNTIME_DIR or HOME and every
    // PULSE_ variable (such as the PULSE_SERVER the test runs under), so the daemon sees only the
    // two set above.
    for (char** e = environ; *e; ++e) {
        if (std::strncmp(*e, "XDG_RUNTIME_DIR=", 16) != 0 && std::strncmp(*e, "HOME=", 5) != 0 &&
            std::strncmp(*e, "PULSE_", 6) != 0)
            env.emplace_back(*e);
    }
    // The pointers point into the strings of `args` and `env`, which must stay alive until the
    // spawn returns.
    std::vector<char*> argv;
    for (std::string& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);
    std::vector<char*> envp;
    for (std::string& e : env) envp.push_back(e.data());
    envp.push_back(nullptr);
    // A failed spawn puts `pid_` back to -1, so later calls see no server.
    if (posix_spawnp(&pid_, "pulseaudio", nullptr, nullptr, argv.data(), envp.data()) != 0) {
        pid_ = -1;
        return false;
    }
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    // Polls every 20 ms for up to 30 s; a daemon that has already exited is reaped here and
    // reported as a failure, while one still running at the deadline is killed.
    while (!socketAnswers(socket_)) {
        if (waitpid(pid_, nullptr, WNOHANG) == pid_) {
            pid_ = -1;
            return false;
        }
        if (std::chrono::steady_clock::now() > end) {
            kill();
            return false;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    return true;
}

bool PrivateSoundServer::pactl(const std::vector<std::string>& args) const {
    std::vector<std::string> all = {"pactl", "--server=" + address()};
    all.insert(all.end(), args.begin(), args.end());
    std::vector<char*> argv;
    for (std::string& a : all) argv.push_back(a.data());
    argv.push_back(nullptr);
    // Only stdout is discarded; pactl's errors still reach stderr.
    posix_spawn_file_actions_t quiet;
    posix_spawn_file_actions_init(&quiet);
    posix_spawn_file_actions_addopen(&quiet, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
    pid_t pid = -1;
    const int spawned = posix_spawnp(&pid, "pactl", &quiet, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&quiet);
    if (spawned != 0) return false;
    int status = 0;
    // A pactl ended by a signal or exiting non-zero counts as a failure.
    return waitpid(pid, &status, 0) == pid && WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

void PrivateSoundServer::freeze() {
    // The guard keeps the signal from going to pid -1 (every process) or 0 (the process group).
    if (pid_ > 0) ::kill(pid_, SIGSTOP);
}

void PrivateSoundServer::thaw() {
    if (pid_ > 0) ::kill(pid_, SIGCONT);
}

void PrivateSoundServer::kill() {
    if (pid_ <= 0) return;
    thaw();  // a stopped process ends only once it runs
    ::kill(pid_, SIGKILL);
    // Reaps the process so no zombie remains; -1 then makes a second `kill` and the destructor
    // no-ops.
    waitpid(pid_, nullptr, 0);
    pid_ = -1;
}
