#pragma once

#include <sys/types.h>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

// A PulseAudio server of the test's own, with a null sink, in its own runtime
// folder: it can be killed and started again without touching the server the
// other tests share.
class PrivateSoundServer {
public:
    explicit PrivateSoundServer(std::filesystem::path folder);
    ~PrivateSoundServer();
    PrivateSoundServer(const PrivateSoundServer&) = delete;
    PrivateSoundServer& operator=(const PrivateSoundServer&) = delete;

    // Starts the server and waits until its socket answers; false on failure.
    bool start();
    // Ends the server at once, as a crash would.
    void kill();
    // Stops the server without ending it (SIGSTOP): its clients wait on
    // sockets that never answer. `thaw` lets it go on.
    void freeze();
    void thaw();
    // Runs pactl with `args` against this server; true when it succeeded.
    bool pactl(const std::vector<std::string>& args) const;
    // The value for PULSE_SERVER.
    std::string address() const { return "unix:" + socket_.string(); }

private:
    std::filesystem::path folder_;
    std::filesystem::path socket_;
    pid_t pid_ = -1;
};

// Points the sound layer (and ALSA's pulse plugin) at another server for
// the holder's lifetime.
class SoundServerVariable {
public:
    explicit SoundServerVariable(const std::string& address) {
        if (const char* old = std::getenv("PULSE_SERVER")) saved_ = old;
        setenv("PULSE_SERVER", address.c_str(), 1);
    }
    ~SoundServerVariable() { setenv("PULSE_SERVER", saved_.c_str(), 1); }
    SoundServerVariable(const SoundServerVariable&) = delete;
    SoundServerVariable& operator=(const SoundServerVariable&) = delete;

private:
    std::string saved_;
};
