#pragma once

#include "tools/run_tool.h"

#include <sys/types.h>
#include <string>
#include <vector>

// Hamlib's dummy rig behind a rigctld of the test's own, on a free port of
// localhost; never a real rig or serial device. Its PTT answers CAT commands.
class RigctldServer {
public:
    RigctldServer() = default;
    ~RigctldServer();
    RigctldServer(const RigctldServer&) = delete;
    RigctldServer& operator=(const RigctldServer&) = delete;

    // False when rigctld is not installed (libhamlib-utils) or did not come up.
    bool start();
    // Ends it at once, as a crash would.
    void kill();
    // Killed and started again on the same port, as an operator restarts it.
    bool restart();
    // "127.0.0.1:<port>", as RigPort takes it.
    std::string address() const { return "127.0.0.1:" + std::to_string(port_); }
    // rigctl through the same rigctld, beside the program: its output.
    ToolRun rigctl(const std::vector<std::string>& commands) const;

private:
    bool startOn(int port);  // 0: a free port

    pid_t pid_ = -1;
    int port_ = 0;
};
