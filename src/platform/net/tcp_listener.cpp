// SPDX-License-Identifier: GPL-3.0-or-later
// The listener's POSIX calls; its rules are in tcp_listener_common.cpp.
#include "platform/net/tcp_listener.h"

#include "platform/net/socket_failures.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>

namespace pellory {

// Starts a non-blocking IPv4 listening socket, turns the code of a failed start into an exception,
// and takes waiting requests one at a time. setListen hands the code from listenOn to failListen,
// and acceptWaiting repeats acceptOne until it reports Drained or Failed, which ends only because
// the listening socket does not block. Nothing here keeps state: the caller owns each descriptor
// returned.
int TcpListener::listenOn(std::uint16_t port, int backlog, int& error) {
    const int descriptor = ::socket(AF_INET, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
    if (descriptor < 0) {
        error = errno;
        return -1;
    }
    // A port whose last connections are still winding down can be listened on again at once.
    const int on = 1;
    setsockopt(descriptor, SOL_SOCKET, SO_REUSEADDR, &on, sizeof on);
    sockaddr_in local{};
    local.sin_family = AF_INET;
    local.sin_port = htons(port);
    local.sin_addr.s_addr = htonl(INADDR_ANY);
    if (::bind(descriptor, reinterpret_cast<const sockaddr*>(&local), sizeof local) != 0 ||
        ::listen(descriptor, backlog) != 0) {
        // Saved before close, which may overwrite errno.
        error = errno;
        ::close(descriptor);
        return -1;
    }
    return descriptor;
}

void TcpListener::failListen(int error, std::uint16_t port) {
    if (error == EACCES)
        throw bindFailure(BindTrouble::NeedsAdministrator, port);
    if (error == EADDRINUSE)
        throw bindFailure(BindTrouble::PortInUse, port);
    throw PlatformError(kListenFailed);
}

TcpListener::AcceptEnd TcpListener::acceptOne(int descriptor, int& accepted) {
    // On Linux the new socket does not inherit the listener's non-blocking mode; TcpSocket::adopt
    // sets it later.
    accepted = ::accept4(descriptor, nullptr, nullptr, SOCK_CLOEXEC);
    if (accepted >= 0)
        return AcceptEnd::Taken;
    // These concern one request or an interrupted call, so the caller goes on to the next.
    if (errno == EINTR || errno == ECONNABORTED || errno == EPROTO)
        return AcceptEnd::Gone;
    if (errno == EAGAIN || errno == EWOULDBLOCK)
        return AcceptEnd::Drained;
    return AcceptEnd::Failed;
}

} // namespace pellory
