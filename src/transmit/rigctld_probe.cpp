/*
 * Tells a rigctld peer from a port that speaks another protocol. rigctldProtocolFault splits the
 * address, connects without blocking, sends one "\chk_vfo" line and judges the first line back
 * with isRigctldAnswer, with every wait inside one deadline. Failing to reach or hear the peer
 * yields nothing, so Hamlib's own error stands; only a different answer gets a reason, quoted
 * through shown().
 */
#include "transmit/rigctld_probe.h"
#include "transmit/rig_control.h"

#include <fcntl.h>
#include <netdb.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace {

using Clock = std::chrono::steady_clock;

// An optional leading minus, then digits only: "-11" passes, "-" and "" do not.
bool isNumber(std::string_view text) {
    if (!text.empty() && text.front() == '-') text.remove_prefix(1);
    return !text.empty() && text.find_first_not_of("0123456789") == std::string_view::npos;
}

struct Socket {
    int fd = -1;
    ~Socket() {
        if (fd >= 0) ::close(fd);
    }
};

// Waits for `events` until `end`; false when the time ran out first.
bool waitFor(int fd, short events, Clock::time_point end) {
    // The time left is worked out anew on each pass, so a poll cut short by a signal resumes
    // without stretching the deadline.
    for (;;) {
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(end - Clock::now()).count();
        if (left <= 0) return false;
        pollfd p{fd, events, 0};
        const int n = ::poll(&p, 1, static_cast<int>(left));
        if (n > 0) return true;
        if (n == 0 || errno != EINTR) return false;
    }
}

// What the peer said, as it can be shown: printable characters, cut short.
std::string shown(const std::string& said) {
    // Stops at the first line end, turns bytes outside 0x20..0x7e into '?', and cuts at 40
    // characters with "...".
    std::string out;
    for (char c : said) {
        if (c == '\r' || c == '\n') break;
        out += static_cast<unsigned char>(c) >= 0x20 && static_cast<unsigned char>(c) < 0x7f ? c : '?';
        if (out.size() == 40) {
            out += "...";
            break;
        }
    }
    return out;
}

}  // namespace

bool isRigctldAnswer(std::string_view line) {
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    // A line with one of the prefixes is judged by what follows it alone: "RPRT -1" passes, while
    // "RPRT x" fails without the plain-number test.
    for (std::string_view prefix : {"CHKVFO ", "RPRT "}) {
        if (line.substr(0, prefix.size()) == prefix) return isNumber(line.substr(prefix.size()));
    }
    return isNumber(line);
}

std::optional<HostAndPort> splitHostAndPort(const std::string& address) {
    if (!isHostAndPort(address)) return std::nullopt;
    const std::string rigctldDefault = defaultRigctldAddress;
    const std::string defaultPort = rigctldDefault.substr(rigctldDefault.rfind(':') + 1);
    if (address.front() == '[') {
        const size_t close = address.find(']');
        const std::string port = address.substr(close + 1);
        // "[::1]:4533" gives host "::1" and port "4533"; "[::1]" alone leaves the rest empty and
        // takes the default port.
        return HostAndPort{address.substr(1, close - 1), port.empty() ? defaultPort : port.substr(1)};
    }
    const size_t colon = address.rfind(':');
    if (colon == std::string::npos) return HostAndPort{address, defaultPort};
    return HostAndPort{address.substr(0, colon), address.substr(colon + 1)};
}

std::optional<std::string> rigctldProtocolFault(const std::string& address, std::chrono::milliseconds wait) {
    const std::optional<HostAndPort> peer = splitHostAndPort(address);
    if (!peer) return std::nullopt;
    const Clock::time_point end = Clock::now() + wait;
    addrinfo hints{};
    hints.ai_family = AF_UNSPEC;
    hints.ai_socktype = SOCK_STREAM;
    hints.ai_flags = AI_NUMERICSERV;
    addrinfo* found = nullptr;
    if (::getaddrinfo(peer->host.c_str(), peer->port.c_str(), &hints, &found) != 0 || !found) return std::nullopt;
    Socket s;
    // Only the first address found is tried. Being non-blocking, connect returns EINPROGRESS at
    // once, and the outcome is read from SO_ERROR once the socket turns writable before `end`.
    s.fd = ::socket(found->ai_family, found->ai_socktype | SOCK_NONBLOCK | SOCK_CLOEXEC, found->ai_protocol);
    const int connected = s.fd < 0 ? -1 : ::connect(s.fd, found->ai_addr, found->ai_addrlen);
    ::freeaddrinfo(found);
    if (s.fd < 0 || (connected != 0 && errno != EINPROGRESS)) return std::nullopt;
    int error = 0;
    socklen_t length = sizeof error;
    if (!waitFor(s.fd, POLLOUT, end) || ::getsockopt(s.fd, SOL_SOCKET, SO_ERROR, &error, &length) != 0 || error != 0)
        return std::nullopt;

    const char question[] = "\\chk_vfo\n";
    // MSG_NOSIGNAL keeps a peer that already closed from raising SIGPIPE; the trailing NUL is not
    // sent.
    if (::send(s.fd, question, sizeof question - 1, MSG_NOSIGNAL) != static_cast<ssize_t>(sizeof question - 1))
        return std::nullopt;
    std::string said;
    // Reads until a line end, 256 bytes or the deadline; a closed connection or a receive error
    // ends it early.
    while (said.find('\n') == std::string::npos && said.size() < 256 && waitFor(s.fd, POLLIN, end)) {
        char chunk[256];
        const ssize_t n = ::recv(s.fd, chunk, sizeof chunk, 0);
        if (n <= 0) break;
        said.append(chunk, static_cast<size_t>(n));
    }
    if (said.empty() || isRigctldAnswer(said.substr(0, said.find('\n')))) return std::nullopt;
    return address + " answers, but not as Hamlib's rigctld does (it said \"" + shown(said) + "\")";
}
