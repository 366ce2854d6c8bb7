// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// A plain socket on 127.0.0.1 for the tests' fake routers and devices, on POSIX and Winsock
// alike. The router code they answer blocks its caller, so they serve from threads of their own
// rather than from the event loop. Built on the program's own socket calls (socket_calls.h),
// which start Winsock before the first socket.

#include "platform/net/socket_calls.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <utility>

namespace pellory::testing {

// Whom a datagram came from, to answer it.
struct LoopbackPeer {
    sockaddr_in address{};
    net::Length length = sizeof address;
};

class LoopbackSocket {
public:
    // Bound to a free port of 127.0.0.1; blocking, as a device's own socket would be.
    static LoopbackSocket udp() { return bound(SOCK_DGRAM); }
    static LoopbackSocket tcpListener(int backlog) {
        LoopbackSocket socket = bound(SOCK_STREAM);
        if (socket.valid())
            ::listen(native(socket.fd_), backlog);
        return socket;
    }

    LoopbackSocket() = default;
    LoopbackSocket(LoopbackSocket&& other) noexcept
        : fd_(std::exchange(other.fd_, -1)), port_(other.port_) {}
    LoopbackSocket& operator=(LoopbackSocket&& other) noexcept {
        if (this != &other) {
            close();
            fd_ = std::exchange(other.fd_, -1);
            port_ = other.port_;
        }
        return *this;
    }
    LoopbackSocket(const LoopbackSocket&) = delete;
    LoopbackSocket& operator=(const LoopbackSocket&) = delete;
    ~LoopbackSocket() { close(); }

    bool valid() const { return fd_ >= 0; }
    std::uint16_t port() const { return port_; }

    // Whether something came (a datagram, a connection, bytes or the end) within `ms`.
    bool waitReadable(int ms) {
        pollfd readable = net::pollEntry(fd_, POLLIN);
        return net::waitFor(&readable, 1, ms) > 0;
    }

    // The next connection of a listener; invalid when none is waiting.
    LoopbackSocket accept() {
        LoopbackSocket client;
#ifdef _WIN32
        const SOCKET accepted = ::accept(native(fd_), nullptr, nullptr);
        client.fd_ = accepted == INVALID_SOCKET ? -1 : static_cast<int>(accepted);
#else
        client.fd_ = ::accept4(fd_, nullptr, nullptr, SOCK_CLOEXEC);
#endif
        return client;
    }

    // One read of a connection, waiting for it.
    long receive(void* data, std::size_t size) {
#ifdef _WIN32
        return ::recv(native(fd_), static_cast<char*>(data), static_cast<int>(size), 0);
#else
        return ::recv(fd_, data, size, 0);
#endif
    }

    // One datagram; call it when waitReadable() said one is there.
    long receiveFrom(void* data, std::size_t size, LoopbackPeer& from) {
        from.length = sizeof from.address;
        auto* address = reinterpret_cast<sockaddr*>(&from.address);
#ifdef _WIN32
        return ::recvfrom(native(fd_), static_cast<char*>(data), static_cast<int>(size), 0, address,
                          &from.length);
#else
        return ::recvfrom(fd_, data, size, MSG_DONTWAIT, address, &from.length);
#endif
    }

    long sendTo(const void* data, std::size_t size, const LoopbackPeer& to) {
        return net::sendBytesTo(fd_, data, size, reinterpret_cast<const sockaddr*>(&to.address),
                                to.length);
    }
    long sendTo(const std::string& data, const LoopbackPeer& to) {
        return sendTo(data.data(), data.size(), to);
    }

    // The whole of `data` on a connection; false once the other side is gone.
    bool sendAll(const std::string& data) {
        for (std::size_t sent = 0; sent < data.size();) {
            const long n = net::sendBytes(fd_, data.data() + sent, data.size() - sent);
            if (n <= 0)
                return false;
            sent += static_cast<std::size_t>(n);
        }
        return true;
    }

    // Ends both ways at once, so that a thread waiting on the socket wakes.
    void shutdownBoth() {
#ifdef _WIN32
        ::shutdown(native(fd_), SD_BOTH);
#else
        ::shutdown(fd_, SHUT_RDWR);
#endif
    }

private:
#ifdef _WIN32
    static SOCKET native(int fd) {
        return static_cast<SOCKET>(fd);
    }
#else
    static int native(int fd) {
        return fd;
    }
#endif

    static LoopbackSocket bound(int type) {
        LoopbackSocket socket;
        socket.fd_ = net::openSocket(type, false);
        if (!socket.valid())
            return socket;
#ifndef _WIN32
        // On Windows this option would let another socket take the port; there is no need.
        if (type == SOCK_STREAM)
            net::setOption(socket.fd_, SOL_SOCKET, SO_REUSEADDR, 1);
#endif
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        net::Length length = sizeof address;
        if (::bind(native(socket.fd_), reinterpret_cast<sockaddr*>(&address), sizeof address) !=
                0 ||
            ::getsockname(native(socket.fd_), reinterpret_cast<sockaddr*>(&address), &length) !=
                0) {
            socket.close();
            return socket;
        }
        socket.port_ = ntohs(address.sin_port);
        return socket;
    }

    void close() {
        if (fd_ >= 0)
            net::closeSocket(fd_);
        fd_ = -1;
    }

    int fd_ = -1;
    std::uint16_t port_ = 0;
};

} // namespace pellory::testing
