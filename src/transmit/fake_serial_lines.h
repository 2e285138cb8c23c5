#pragma once

#include "transmit/serial_lines.h"

#include <map>
#include <string>
#include <vector>

// Serial lines for tests: remembers every raise and lower, and fails to open
// the ports it is told to, with the reason it is given.
class FakeSerialLines : public SerialLines {
public:
    struct Call {
        enum Kind { Raise, Lower } kind;
        std::string port;  // the port asked for (Raise) or let go (Lower; empty when none was held)
        bool linesUp;      // RTS and DTR after the call
    };

    std::vector<Call> calls;
    std::map<std::string, std::string> failingPorts;  // port -> reason
    int opens = 0;                                    // ports actually opened

    RaiseResult raise(const std::string& portName) override {
        const auto failing = failingPorts.find(portName);
        const bool ok = failing == failingPorts.end();
        if (heldPort_ != portName) heldPort_.clear();  // another port is let go first
        if (ok) {
            if (heldPort_ != portName) ++opens;
            heldPort_ = portName;
        }
        calls.push_back({Call::Raise, portName, linesUp()});
        return {ok, ok ? std::string() : failing->second};
    }

    void lower() override {
        const std::string port = heldPort_;
        heldPort_.clear();
        calls.push_back({Call::Lower, port, false});
    }

    bool held() const override { return !heldPort_.empty(); }
    bool linesUp() const { return held(); }
    const std::string& heldPort() const { return heldPort_; }

private:
    std::string heldPort_;
};
