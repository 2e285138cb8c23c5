// The question that tells a rigctld from another kind of server at its
// address, against small servers of the test's own.
#include "support/tcp_peer.h"
#include "transmit/rigctld_probe.h"

#include <gtest/gtest.h>

#include <chrono>

using namespace std::chrono_literals;

// Accepted answers are a bare 0 or 1, CHKVFO followed by 0 or 1 (a trailing carriage return is
// allowed), and RPRT followed by a number. A bare RPRT, a non-digit after CHKVFO, an empty line
// and other servers' greetings are refused.
TEST(RigctldProbe, RigctldsAnswersAreKnownAndOthersNot) {
    for (const char* line : {"0", "1", "CHKVFO 0", "CHKVFO 1\r", "RPRT -11", "RPRT 0"}) {
        EXPECT_TRUE(isRigctldAnswer(line)) << line;
    }
    for (const char* line : {"", "SSH-2.0-OpenSSH_9.2", "HTTP/1.1 400 Bad Request", "\\chk_vfo", "RPRT", "CHKVFO x",
                             "220 mail ESMTP"}) {
        EXPECT_FALSE(isRigctldAnswer(line)) << line;
    }
}

TEST(RigctldProbe, AddressesSplitIntoHostAndPort) {
    struct Case {
        const char* address;
        const char* host;
        const char* port;
    };
    // With no port given, 4532 is filled in. Brackets are stripped from an IPv6 host.
    for (const Case& c : {Case{"localhost:4532", "localhost", "4532"}, Case{"rig.local", "rig.local", "4532"},
                          Case{"[::1]:4533", "::1", "4533"}, Case{"[::1]", "::1", "4532"},
                          Case{"127.0.0.1:7", "127.0.0.1", "7"}}) {
        const auto split = splitHostAndPort(c.address);
        ASSERT_TRUE(split) << c.address;
        EXPECT_EQ(split->host, c.host) << c.address;
        EXPECT_EQ(split->port, c.port) << c.address;
    }
    // A port above 65535 or a host with a space gives no value at all.
    EXPECT_FALSE(splitHostAndPort("host:99999"));
    EXPECT_FALSE(splitHostAndPort("a b:1"));
}

TEST(RigctldProbe, APeerInAnotherProtocolIsNamedWithWhatItSaid) {
    struct Case {
        const char* what;
        TcpPeer::Answer answer;
        std::string greeting;
        const char* said;  // nullptr: no fault
    };
    // says builds an answer that ignores what the peer heard and always replies with the same
    // text.
    const auto says = [](std::string text) { return [text](const std::string&) { return text; }; };
    for (const Case& c : std::initializer_list<Case>{
             {"rigctld", says("0\n"), {}, nullptr},
             {"an older rigctld", says("CHKVFO 0\n"), {}, nullptr},
             {"rigctld refusing", says("RPRT -11\n"), {}, nullptr},
             {"silent", says(""), {}, nullptr},
             {"ssh", says(""), "SSH-2.0-OpenSSH_9.2\r\n", "SSH-2.0-OpenSSH_9.2"},
             {"a web server", says("HTTP/1.1 400 Bad Request\r\nConnection: close\r\n\r\n"), {},
              "HTTP/1.1 400 Bad Request"},
             {"an echo", [](const std::string& heard) { return heard; }, {}, "\\chk_vfo"},
             {"binary", says(std::string("\x00\x01\xff", 3)), {}, "???"},
         }) {
        SCOPED_TRACE(c.what);
        TcpPeer peer(c.answer, c.greeting);
        const auto start = std::chrono::steady_clock::now();
        const std::optional<std::string> fault = rigctldProtocolFault(peer.address(), 500ms);
        // With a 500 ms limit the probe must finish well inside 2 s, and it must connect exactly
        // once.
        EXPECT_LT(std::chrono::steady_clock::now() - start, 2s);
        EXPECT_EQ(peer.connections(), 1);
        if (!c.said) {
            EXPECT_FALSE(fault) << *fault;
            continue;
        }
        ASSERT_TRUE(fault);
        EXPECT_EQ(*fault, peer.address() + " answers, but not as Hamlib's rigctld does (it said \"" + c.said + "\")");
    }
}

TEST(RigctldProbe, NothingThereIsLeftToHamlibToReport) {
    std::string address;
    {
        // The peer goes out of scope, so nothing listens at the address afterwards.
        TcpPeer gone([](const std::string&) { return std::string(); });
        address = gone.address();
    }
    // Neither a refused connection nor an address that does not parse counts as a protocol fault.
    EXPECT_FALSE(rigctldProtocolFault(address, 500ms));
    EXPECT_FALSE(rigctldProtocolFault("not a host:port", 500ms));
}
