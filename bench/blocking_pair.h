// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// The yardstick for the flip: two blocking TCP sockets on loopback, joined to each other, with
// the same no-delay setting the program uses. Nothing but send and recv.

#include "bench_report.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cstring>
#include <string_view>

namespace pellory::bench {

// Joins two TCP sockets through a short-lived loopback listener and keeps both ends open until
// destruction. Callers pass an end's descriptor to the static send and receive helpers, which
// block until the whole message has moved. Any failure there or during set-up ends the process
// through fail, so no caller checks a result.
class BlockingPair {
public:
    BlockingPair() {
        const int listener = ::socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        address.sin_port = 0; // a free port
        socklen_t length = sizeof address;
        // Port 0 lets the kernel choose, so getsockname must write the chosen port back into
        // address before connect uses it.
        if (listener < 0 || ::bind(listener, reinterpret_cast<sockaddr*>(&address), length) != 0 ||
            ::listen(listener, 1) != 0 ||
            ::getsockname(listener, reinterpret_cast<sockaddr*>(&address), &length) != 0)
            fail("loopback listener");
        near_ = ::socket(AF_INET, SOCK_STREAM, 0);
        if (near_ < 0 || ::connect(near_, reinterpret_cast<sockaddr*>(&address), length) != 0)
            fail("loopback connect");
        // One thread can connect and then accept, because the kernel completes the handshake in
        // the listener's backlog.
        far_ = ::accept(listener, nullptr, nullptr);
        if (far_ < 0)
            fail("loopback accept");
        ::close(listener);
        for (int descriptor : {near_, far_}) {
            const int on = 1;
            ::setsockopt(descriptor, IPPROTO_TCP, TCP_NODELAY, &on, sizeof on);
        }
    }
    ~BlockingPair() {
        ::close(near_);
        ::close(far_);
    }
    // A copy would close the same two descriptors a second time.
    BlockingPair(const BlockingPair&) = delete;
    BlockingPair& operator=(const BlockingPair&) = delete;

    int nearEnd() const { return near_; }
    int farEnd() const { return far_; }

    static void sendAll(int descriptor, std::string_view bytes) {
        while (!bytes.empty()) {
            // MSG_NOSIGNAL turns a closed peer into an error return instead of SIGPIPE.
            const ssize_t sent = ::send(descriptor, bytes.data(), bytes.size(), MSG_NOSIGNAL);
            if (sent <= 0)
                fail("blocking send");
            bytes.remove_prefix(static_cast<std::size_t>(sent));
        }
    }

    // Reads exactly the bytes expected and checks they are those bytes.
    static void receiveExactly(int descriptor, std::string_view expected) {
        // Expected must be at most 16 bytes long; "C17" and "GOOD" fit.
        char buffer[16];
        std::size_t have = 0;
        while (have < expected.size()) {
            // Asks only for what is missing: after 2 bytes of "C17" it requests 1, leaving any
            // later message in the socket.
            const ssize_t got = ::recv(descriptor, buffer + have, expected.size() - have, 0);
            if (got <= 0)
                fail("blocking recv");
            have += static_cast<std::size_t>(got);
        }
        if (std::memcmp(buffer, expected.data(), expected.size()) != 0)
            fail("blocking recv: unexpected bytes");
    }

private:
    int near_ = -1;
    int far_ = -1;
};

} // namespace pellory::bench
