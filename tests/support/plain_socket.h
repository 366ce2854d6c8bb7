// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// Plain blocking TCP connections to this machine, for partners that knock and leave at once or
// that block in calls of their own (in a thread, or in a process of their own): the same few
// calls on Winsock and on POSIX. Nothing here allocates, so a forked child may use it.

#include "platform/net/socket_calls.h"

#include <cstddef>
#include <cstdint>

namespace pellory::testing {

#ifdef _WIN32
inline SOCKET plainHandle(int fd) {
    return static_cast<SOCKET>(fd);
}
#else
inline int plainHandle(int fd) {
    return fd;
}
#endif

// A connection to 127.0.0.1:port, or -1 where none could be made.
inline int connectToLoopback(std::uint16_t port) {
    const int fd = net::openSocket(SOCK_STREAM, false);
    if (fd < 0)
        return -1;
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(port);
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    if (::connect(plainHandle(fd), reinterpret_cast<const sockaddr*>(&address),
                  static_cast<net::Length>(sizeof address)) != 0) {
        net::closeSocket(fd);
        return -1;
    }
    return fd;
}

// Waits for exactly size bytes; false where the connection ended or failed first.
inline bool receiveExactly(int fd, char* data, std::size_t size) {
    std::size_t got = 0;
    while (got < size) {
#ifdef _WIN32
        const long n = ::recv(plainHandle(fd), data + got, static_cast<int>(size - got), 0);
#else
        const long n = ::recv(fd, data + got, size - got, 0);
#endif
        if (n < 0 && net::lastError() == net::kInterrupted)
            continue;
        if (n <= 0)
            return false;
        got += static_cast<std::size_t>(n);
    }
    return true;
}

// Makes the socket's close a reset rather than an orderly end: with a zero linger time the
// stack answers the close with RST.
inline bool resetOnClose(int fd) {
    const linger abortive{1, 0};
    return net::setOption(fd, SOL_SOCKET, SO_LINGER, abortive) == 0;
}

} // namespace pellory::testing
