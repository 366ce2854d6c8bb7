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
    // The rules are the same on every system (tcp_listener_common.cpp); the system's own calls
    // are in tcp_listener.cpp (POSIX) and tcp_listener_win.cpp (Winsock).
    enum class AcceptEnd {
        Taken,   // a request became a connection
        Gone,    // its sender gave up before it was taken: try the next
        Drained, // none waits any more
        Failed,  // out of descriptors or worse
    };
    // Listens on every local IPv4 address; -1 with the system's code in error on failure.
    static int listenOn(std::uint16_t port, int backlog, int& error);
    // The player's failure for a listen that failed with the system's code.
    [[noreturn]] static void failListen(int error, std::uint16_t port);
    // Takes one waiting request; accepted holds its descriptor where it was taken.
    static AcceptEnd acceptOne(int descriptor, int& accepted);

    void acceptWaiting();
    void incoming(int descriptor);

    int descriptor_ = -1;
    std::uint64_t generation_ = 0; // counts listens, so a late queued event finds its own
    QSocketNotifier* notifier_ = nullptr;
    std::deque<int> pending_; // accepted descriptors waiting for acceptInto
};

} // namespace pellory
