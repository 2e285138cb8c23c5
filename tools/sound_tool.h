#pragma once

#include <sys/types.h>

#include <string>
#include <vector>

// pacat or parec as a process of its own, so that none of its work counts
// as the program's; stopped when it goes.
class SoundTool {
public:
    explicit SoundTool(std::vector<std::string> args);
    ~SoundTool();
    SoundTool(const SoundTool&) = delete;
    SoundTool& operator=(const SoundTool&) = delete;

    bool running() const { return pid_ > 0; }
    void stop();

private:
    pid_t pid_ = -1;
};

// Another program playing silence into `device` as paplay does, asking for
// no particular latency: it keeps the sink running, and a sink that
// renders as far ahead as its streams allow then runs two seconds ahead.
std::vector<std::string> quietPlayer(const std::string& device, int rate);
