// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/net/tcp_listener.h"

#include "platform/net/host_lookup.h"
#include "platform/net/socket_failures.h"
#include "platform/net/tcp_socket.h"

#include <QSocketNotifier>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <exception>
#include <utility>

namespace pellory {

namespace {

// Listens on every local IPv4 address; -1 with errno set on failure.
int listenOn(std::uint16_t port, int backlog) {
    const int descriptor = ::socket(AF_INET, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
    if (descriptor < 0)
        return -1;
    // A port whose last connections are still winding down can be listened on again at once.
    const int on = 1;
    setsockopt(descriptor, SOL_SOCKET, SO_REUSEADDR, &on, sizeof on);
    sockaddr_in local{};
    local.sin_family = AF_INET;
    local.sin_port = htons(port);
    local.sin_addr.s_addr = htonl(INADDR_ANY);
    if (::bind(descriptor, reinterpret_cast<const sockaddr*>(&local), sizeof local) != 0 ||
        ::listen(descriptor, backlog) != 0) {
        const int error = errno;
        ::close(descriptor);
        errno = error;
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
    const int descriptor = listenOn(*port, 5);
    if (descriptor < 0) {
        if (errno == EACCES)
            throw bindFailure(BindTrouble::NeedsAdministrator, *port);
        if (errno == EADDRINUSE)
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
        const int accepted = ::accept4(descriptor_, nullptr, nullptr, SOCK_CLOEXEC);
        if (accepted >= 0) {
            incoming(accepted);
            continue;
        }
        // A request whose sender gave up before it was taken is simply gone.
        if (errno == EINTR || errno == ECONNABORTED || errno == EPROTO)
            continue;
        // Out of descriptors or worse: stop taking requests rather than spin on them.
        if (errno != EAGAIN && errno != EWOULDBLOCK)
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
    ::close(std::exchange(descriptor_, -1));
    for (int descriptor : pending_)
        ::close(descriptor);
    pending_.clear();
    ++generation_;
}

} // namespace pellory
