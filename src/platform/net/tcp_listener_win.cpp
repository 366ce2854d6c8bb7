// SPDX-License-Identifier: GPL-3.0-or-later
// The listener on Winsock: the same rules as the POSIX one (tcp_listener.cpp).
#include "platform/net/tcp_listener.h"

#include "platform/net/host_lookup.h"
#include "platform/net/socket_calls.h"
#include "platform/net/socket_failures.h"
#include "platform/net/tcp_socket.h"

#include <QSocketNotifier>

#include <exception>
#include <utility>

namespace pellory {

namespace {

// Listens on every local IPv4 address; -1 with `error` set on failure.
int listenOn(std::uint16_t port, int backlog, int& error) {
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

} // namespace

TcpListener::TcpListener(QObject* parent) : QObject(parent) {}

TcpListener::~TcpListener() {
    close();
}

void TcpListener::setListen(bool on) {
    if (!on) {
        close();
        return;
    }
    if (listening())
        return;
    const std::optional<std::uint16_t> port = portNumber(portName);
    if (!port)
        throw bindFailure(BindTrouble::Other, 0);
    int error = 0;
    const int descriptor = listenOn(*port, 5, error);
    if (descriptor < 0) {
        // Windows lets anyone listen below 1024; WSAEACCES there means a port that another
        // program holds for itself alone.
        if (error == WSAEADDRINUSE || error == WSAEACCES)
            throw bindFailure(BindTrouble::PortInUse, *port);
        throw PlatformError(kListenFailed);
    }
    descriptor_ = descriptor;
    ++generation_;
    notifier_ = new QSocketNotifier(descriptor, QSocketNotifier::Read, this);
    connect(notifier_, &QSocketNotifier::activated, this, [this] { acceptWaiting(); });
}

bool TcpListener::listening() const {
    return descriptor_ >= 0;
}

void TcpListener::acceptWaiting() {
    while (descriptor_ >= 0) {
        const SOCKET accepted = ::accept(static_cast<SOCKET>(descriptor_), nullptr, nullptr);
        if (accepted != INVALID_SOCKET) {
            SetHandleInformation(reinterpret_cast<HANDLE>(accepted), HANDLE_FLAG_INHERIT, 0);
            incoming(static_cast<int>(accepted));
            continue;
        }
        const int error = net::lastError();
        // A request whose sender gave up before it was taken is simply gone.
        if (error == WSAEINTR || error == WSAECONNRESET || error == WSAECONNABORTED)
            continue;
        // Out of sockets or worse: stop taking requests rather than spin on them.
        if (error != WSAEWOULDBLOCK)
            notifier_->setEnabled(false);
        return;
    }
}

void TcpListener::incoming(int descriptor) {
    pending_.push_back(descriptor);
    // Announced through the event loop, one event per request, like every other event.
    const std::uint64_t generation = generation_;
    QMetaObject::invokeMethod(
        this,
        [this, generation] {
            if (generation_ != generation || !listening() || !onAccept)
                return;
            // A copy: the handler may replace itself, or close this listener while it runs.
            const Handler call = onAccept;
            try {
                call(this);
            } catch (const std::exception& error) {
                // The window guards every handler; this only keeps a stray error from
                // unwinding through Qt's event loop.
                qWarning("TcpListener: an event handler let an error escape: %s", error.what());
            } catch (...) {
                qWarning("TcpListener: an event handler let an unknown error escape");
            }
        },
        Qt::QueuedConnection);
}

bool TcpListener::acceptInto(TcpSocket*& target) {
    if (!listening() || pending_.empty())
        return false;
    const int descriptor = pending_.front();
    pending_.pop_front();
    auto* accepted = new TcpSocket(this);
    accepted->adopt(descriptor);
    target = accepted;
    return true;
}

void TcpListener::close() {
    if (!listening())
        return;
    // Called from within the notifier's own signal at times: it goes once that has finished.
    notifier_->setEnabled(false);
    notifier_->disconnect(this);
    notifier_->deleteLater();
    notifier_ = nullptr;
    net::closeSocket(std::exchange(descriptor_, -1));
    for (int descriptor : pending_)
        net::closeSocket(descriptor);
    pending_.clear();
    ++generation_;
}

} // namespace pellory
