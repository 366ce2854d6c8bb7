// SPDX-License-Identifier: GPL-3.0-or-later
// The listener's Winsock calls; its rules are in tcp_listener_common.cpp.
#include "platform/net/tcp_listener.h"

#include "platform/net/socket_calls.h"
#include "platform/net/socket_failures.h"

namespace pellory {

int TcpListener::listenOn(std::uint16_t port, int backlog, int& error) {
    const int descriptor = net::openSocket(SOCK_STREAM, true);
    if (descriptor < 0) {
        error = net::lastError();
        return -1;
    }
    // No SO_REUSEADDR: on Windows it would let a second program listen on a port already in
    // use, and Windows listens again on a port whose last connections wind down without it.
    sockaddr_in local{};
    local.sin_family = AF_INET;
    local.sin_port = htons(port);
    local.sin_addr.s_addr = htonl(INADDR_ANY);
    const auto socket = static_cast<SOCKET>(descriptor);
    if (::bind(socket, reinterpret_cast<const sockaddr*>(&local), sizeof local) != 0 ||
        ::listen(socket, backlog) != 0) {
        error = net::lastError();
        net::closeSocket(descriptor);
        return -1;
    }
    return descriptor;
}

void TcpListener::failListen(int error, std::uint16_t port) {
    // Windows lets anyone listen below 1024; WSAEACCES there means a port that another program
    // holds for itself alone.
    if (error == WSAEADDRINUSE || error == WSAEACCES)
        throw bindFailure(BindTrouble::PortInUse, port);
    throw PlatformError(kListenFailed);
}

TcpListener::AcceptEnd TcpListener::acceptOne(int descriptor, int& accepted) {
    const SOCKET socket = ::accept(static_cast<SOCKET>(descriptor), nullptr, nullptr);
    if (socket != INVALID_SOCKET) {
        SetHandleInformation(reinterpret_cast<HANDLE>(socket), HANDLE_FLAG_INHERIT, 0);
        accepted = static_cast<int>(socket);
        return AcceptEnd::Taken;
    }
    const int error = net::lastError();
    if (error == WSAEINTR || error == WSAECONNRESET || error == WSAECONNABORTED)
        return AcceptEnd::Gone;
    return error == WSAEWOULDBLOCK ? AcceptEnd::Drained : AcceptEnd::Failed;
}

} // namespace pellory
