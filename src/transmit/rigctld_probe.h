#pragma once

#include <chrono>
#include <optional>
#include <string>
#include <string_view>

// Whether the peer at a rigctld address speaks rigctld's protocol. Hamlib
// reports a peer of another kind (a web server, ssh, another program's port)
// only as a timeout or an I/O error, as if the rig were gone.

// The first line a rigctld answers to "\chk_vfo": "0" or "1" ("CHKVFO 0"
// from older ones), or an error report "RPRT -n".
bool isRigctldAnswer(std::string_view line);

// The host and port of `address` as RigPort holds it ("host:port",
// "[v6 address]:port", or a host alone on rigctld's own port 4532).
struct HostAndPort {
    std::string host;
    std::string port;
};
std::optional<HostAndPort> splitHostAndPort(const std::string& address);

// Asks the peer "\chk_vfo" and reads its first line within `wait`. The
// reason when it answered in another protocol; nothing when it answered as
// rigctld does, could not be reached or said nothing in time (Hamlib then
// tells why).
std::optional<std::string> rigctldProtocolFault(const std::string& address, std::chrono::milliseconds wait);
