// SPDX-License-Identifier: GPL-3.0-or-later
// The listener's rules, the same on every system; the system's own calls are in tcp_listener.cpp
// and tcp_listener_win.cpp.
#include "platform/net/tcp_listener.h"

#include "platform/net/host_lookup.h"
#include "platform/net/socket_calls.h"
#include "platform/net/socket_failures.h"
#include "platform/net/tcp_socket.h"

#include <QSocketNotifier>

#include <exception>
#include <utility>

namespace pellory {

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
    if (descriptor < 0)
        failListen(error, *port);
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
        int accepted = -1;
        switch (acceptOne(descriptor_, accepted)) {
        case AcceptEnd::Taken:
            incoming(accepted);
            continue;
        case AcceptEnd::Gone:
            continue;
        case AcceptEnd::Drained:
            return;
        case AcceptEnd::Failed:
            // Stop taking requests rather than spin on them.
            notifier_->setEnabled(false);
            return;
        }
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
