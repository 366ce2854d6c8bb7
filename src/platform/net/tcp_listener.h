// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// A listening TCP socket: it takes connection requests on a port and hands each one over as a
// TcpSocket of its own. Its events arrive through the Qt event loop, like a connection's.

#include "platform/text.h"

#include <QObject>

#include <cstdint>
#include <deque>
#include <functional>

class QSocketNotifier;

namespace pellory {

class TcpSocket;

class TcpListener : public QObject {
    Q_OBJECT
public:
    using Handler = std::function<void(TcpListener*)>;

    explicit TcpListener(QObject* parent = nullptr);
    ~TcpListener() override;

    // Read by the next listen.
    Text portName;

    // A connection request waits to be taken with acceptInto; one event per request, called from
    // the event loop.
    Handler onAccept;

    // Starts listening on all local IPv4 addresses at portName with a backlog of 5. Raises
    // "Listen - Error Binding Socket" (with the reason: a port that needs an administrator, or
    // one that another program uses) or "Listen - Error Starting Listen". Listening already,
    // nothing changes; off, it stops listening.
    void setListen(bool on);
    bool listening() const;

    // Takes the pending connection request into a new connection owned by this listener and
    // stores it in target. It has no handlers yet. On failure target is left as it was and false
    // is returned.
    bool acceptInto(TcpSocket*& target);

    // Stops listening; requests not yet taken are refused. The connections accepted before stay.
    // Does nothing when not listening, and raises no event.
    void close();

private:
    void acceptWaiting();
    void incoming(int descriptor);

    int descriptor_ = -1;
    std::uint64_t generation_ = 0; // counts listens, so a late queued event finds its own
    QSocketNotifier* notifier_ = nullptr;
    std::deque<int> pending_; // accepted descriptors waiting for acceptInto
};

} // namespace pellory
