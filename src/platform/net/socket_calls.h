// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// The few socket calls that differ between POSIX and Winsock, for the code that talks to the home
// router and for the connection's rules that both systems share: one name for each, the error
// codes of the system it runs on, and a socket as an int (a Winsock handle is a kernel handle,
// whose value fits in 32 bits).

#ifdef _WIN32
#include <winsock2.h>
#include <ws2tcpip.h>

// The keep-alive and retransmission options of Windows 10 1709 and later, which older headers lack.
#ifndef TCP_KEEPALIVE
#define TCP_KEEPALIVE 3
#endif
#ifndef TCP_MAXRT
#define TCP_MAXRT 5
#endif
#ifndef TCP_KEEPCNT
#define TCP_KEEPCNT 16
#endif
#ifndef TCP_KEEPINTVL
#define TCP_KEEPINTVL 17
#endif
#else
#include <arpa/inet.h>
#include <cerrno>
#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>
#endif

#include <cstddef>

namespace pellory::net {

#ifdef _WIN32
inline constexpr int kInterrupted = WSAEINTR;
inline constexpr int kWouldBlock = WSAEWOULDBLOCK;
inline constexpr int kInProgress = WSAEWOULDBLOCK; // a non-blocking connect under way
inline constexpr int kRefused = WSAECONNREFUSED;
inline constexpr int kInvalidArgument = WSAEINVAL;
// A datagram whose earlier send was refused shows as a reset on Windows.
inline constexpr int kPortUnreachable = WSAECONNRESET;
inline constexpr int kSendFlags = 0; // Windows raises no signal for a closed connection
using Length = int;

// Winsock is started once per process, and stays for the rest of the run.
inline bool startNetwork() {
    static const bool started = [] {
        WSADATA data{};
        return WSAStartup(MAKEWORD(2, 2), &data) == 0;
    }();
    return started;
}

inline int lastError() {
    return WSAGetLastError();
}

inline void closeSocket(int socket) {
    ::closesocket(static_cast<SOCKET>(socket));
}

// Sends no more: the partner reads the end of the stream once all queued bytes have gone.
inline void shutdownSending(int socket) {
    ::shutdown(static_cast<SOCKET>(socket), SD_SEND);
}

inline bool makeNonBlocking(int socket) {
    u_long on = 1;
    return ::ioctlsocket(static_cast<SOCKET>(socket), FIONBIO, &on) == 0;
}

// A new socket of AF_INET and `type`, not inherited by child processes; -1 on failure.
inline int openSocket(int type, bool nonBlocking) {
    if (!startNetwork())
        return -1;
    const SOCKET socket = ::WSASocketW(AF_INET, type, 0, nullptr, 0,
                                       WSA_FLAG_OVERLAPPED | WSA_FLAG_NO_HANDLE_INHERIT);
    if (socket == INVALID_SOCKET)
        return -1;
    if (nonBlocking && !makeNonBlocking(static_cast<int>(socket))) {
        ::closesocket(socket);
        return -1;
    }
    return static_cast<int>(socket);
}

inline int waitFor(pollfd* entries, unsigned long count, int milliseconds) {
    return ::WSAPoll(entries, count, milliseconds);
}

inline long sendBytes(int socket, const void* data, std::size_t size) {
    return ::send(static_cast<SOCKET>(socket), static_cast<const char*>(data),
                  static_cast<int>(size), 0);
}

inline long receiveBytes(int socket, void* data, std::size_t size) {
    return ::recv(static_cast<SOCKET>(socket), static_cast<char*>(data), static_cast<int>(size), 0);
}

inline long sendBytesTo(int socket, const void* data, std::size_t size, const sockaddr* to,
                        Length length) {
    return ::sendto(static_cast<SOCKET>(socket), static_cast<const char*>(data),
                    static_cast<int>(size), 0, to, length);
}

template <class T> inline int setOption(int socket, int level, int option, const T& value) {
    return ::setsockopt(static_cast<SOCKET>(socket), level, option,
                        reinterpret_cast<const char*>(&value), sizeof value);
}

template <class T> inline int getOption(int socket, int level, int option, T& value) {
    int length = sizeof value;
    return ::getsockopt(static_cast<SOCKET>(socket), level, option, reinterpret_cast<char*>(&value),
                        &length);
}
#else
inline constexpr int kInterrupted = EINTR;
inline constexpr int kWouldBlock = EAGAIN;
inline constexpr int kInProgress = EINPROGRESS;
inline constexpr int kRefused = ECONNREFUSED;
inline constexpr int kInvalidArgument = EINVAL;
inline constexpr int kPortUnreachable = ECONNREFUSED;
inline constexpr int kSendFlags = MSG_NOSIGNAL;
using Length = socklen_t;

inline bool startNetwork() {
    return true;
}

inline int lastError() {
    return errno;
}

inline void closeSocket(int socket) {
    ::close(socket);
}

inline void shutdownSending(int socket) {
    ::shutdown(socket, SHUT_WR);
}

inline int openSocket(int type, bool nonBlocking) {
    return ::socket(AF_INET, type | SOCK_CLOEXEC | (nonBlocking ? SOCK_NONBLOCK : 0), 0);
}

inline int waitFor(pollfd* entries, unsigned long count, int milliseconds) {
    return ::poll(entries, static_cast<nfds_t>(count), milliseconds);
}

inline long sendBytes(int socket, const void* data, std::size_t size) {
    return ::send(socket, data, size, MSG_NOSIGNAL);
}

inline long receiveBytes(int socket, void* data, std::size_t size) {
    return ::recv(socket, data, size, MSG_DONTWAIT);
}

inline long sendBytesTo(int socket, const void* data, std::size_t size, const sockaddr* to,
                        Length length) {
    return ::sendto(socket, data, size, MSG_NOSIGNAL, to, length);
}

template <class T> inline int setOption(int socket, int level, int option, const T& value) {
    return ::setsockopt(socket, level, option, &value, sizeof value);
}

template <class T> inline int getOption(int socket, int level, int option, T& value) {
    socklen_t length = sizeof value;
    return ::getsockopt(socket, level, option, &value, &length);
}
#endif

// What waitFor watches of one socket.
inline pollfd pollEntry(int socket, short events) {
    pollfd entry{};
#ifdef _WIN32
    entry.fd = static_cast<SOCKET>(socket);
#else
    entry.fd = socket;
#endif
    entry.events = events;
    return entry;
}

// Whether a failed call may simply be tried again later.
inline bool retryable(int error) {
    return error == kInterrupted || error == kWouldBlock
#ifndef _WIN32
           || error == EWOULDBLOCK
#endif
        ;
}

} // namespace pellory::net
