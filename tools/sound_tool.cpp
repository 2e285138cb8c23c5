/*
 * Spawns a command found on PATH, keeps its pid, and on stop or destruction sends SIGTERM and
 * reaps it; quietPlayer builds a pacat command streaming /dev/zero as silence.
 */
#include "sound_tool.h"

#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>

extern char** environ;

SoundTool::SoundTool(std::vector<std::string> args) {
    std::vector<char*> argv;
    // The pointers point into args' strings, which outlive the spawn call.
    for (std::string& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);
    // On failure pid_ is -1, so running() is false and stop() does nothing.
    if (posix_spawnp(&pid_, argv[0], nullptr, nullptr, argv.data(), environ) != 0) pid_ = -1;
}

SoundTool::~SoundTool() { stop(); }

void SoundTool::stop() {
    if (pid_ <= 0) return;
    kill(pid_, SIGTERM);
    waitpid(pid_, nullptr, 0);
    pid_ = -1;
}

std::vector<std::string> quietPlayer(const std::string& device, int rate) {
    return {"pacat", "--playback", "--raw", "--format=s16le", "--rate=" + std::to_string(rate),
                      "--channels=2", "--device=" + device, "/dev/zero"};
}
