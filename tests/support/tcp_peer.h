#pragma once

#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <functional>
#include <string>
#include <thread>

// A server on a free port of localhost that answers each connection with
// `answer`: given what the peer sent first (empty when it sent nothing
// within a short while), what to send back; nothing to stay silent. The
// connection stays open until the peer closes it or the server ends.
class TcpPeer {
public:
    using Answer = std::function<std::string(const std::string& heard)>;

    // `greeting` is sent as soon as a peer connects (ssh and mail servers
    // speak first).
    explicit TcpPeer(Answer answer, std::string greeting = {})
        : answer_(std::move(answer)), greeting_(std::move(greeting)) {
        listener_ = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        sockaddr_in a{};
        a.sin_family = AF_INET;
        a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t size = sizeof a;
        if (::bind(listener_, reinterpret_cast<sockaddr*>(&a), sizeof a) != 0 || ::listen(listener_, 8) != 0 ||
            ::getsockname(listener_, reinterpret_cast<sockaddr*>(&a), &size) != 0)
            return;
        port_ = ntohs(a.sin_port);
        thread_ = std::thread([this] { serve(); });
    }
    ~TcpPeer() {
        stop_ = true;
        if (thread_.joinable()) thread_.join();
        if (listener_ >= 0) ::close(listener_);
    }
    TcpPeer(const TcpPeer&) = delete;
    TcpPeer& operator=(const TcpPeer&) = delete;

    std::string address() const { return "127.0.0.1:" + std::to_string(port_); }
    int connections() const { return connections_; }

private:
    bool readable(int fd, int ms) {
        pollfd p{fd, POLLIN, 0};
        return ::poll(&p, 1, ms) > 0;
    }

    // One connection at a time is all a test needs.
    void serve() {
        while (!stop_) {
            if (!readable(listener_, 20)) continue;
            const int c = ::accept4(listener_, nullptr, nullptr, SOCK_CLOEXEC);
            if (c < 0) continue;
            ++connections_;
            if (!greeting_.empty()) ::send(c, greeting_.data(), greeting_.size(), MSG_NOSIGNAL);
            std::string heard;
            char chunk[256];
            if (readable(c, 200)) {
                const ssize_t n = ::recv(c, chunk, sizeof chunk, 0);
                if (n > 0) heard.assign(chunk, static_cast<size_t>(n));
            }
            const std::string said = answer_(heard);
            if (!said.empty()) ::send(c, said.data(), said.size(), MSG_NOSIGNAL);
            while (!stop_) {
                if (!readable(c, 20)) continue;
                if (::recv(c, chunk, sizeof chunk, 0) <= 0) break;
            }
            ::close(c);
        }
    }

    Answer answer_;
    std::string greeting_;
    int listener_ = -1;
    int port_ = 0;
    std::atomic<bool> stop_{false};
    std::atomic<int> connections_{0};
    std::thread thread_;
};
