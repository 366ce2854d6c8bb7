// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// One TCP connection, non-blocking, whose events arrive through the Qt event loop (so they keep
// arriving while a modal dialog runs its own loop): connecting, the connection's state, reading
// and writing, and the lingering close. A TcpListener makes the connections it accepts.

#include "platform/error.h"
#include "platform/net/arrival.h"
#include "platform/net/read_rules.h"
#include "platform/text.h"

#include <QObject>

#include <cstdint>
#include <functional>
#include <optional>
#include <string_view>

class QSocketNotifier;
class QTimer;

namespace pellory {

class TcpSocket : public QObject {
    Q_OBJECT
public:
    using Handler = std::function<void(TcpSocket*)>;
    using ReadHandler = std::function<void(TcpSocket*, const Arrival& arrival)>;
    using FailureHandler = std::function<void(TcpSocket*, const PlatformError& failure)>;

    explicit TcpSocket(QObject* parent = nullptr);
    ~TcpSocket() override;

    // Settings, read by the next open.
    Text hostName;
    Text portName;

    // Handlers, called from the event loop.
    // Each read hands over what the transport held, up to kReadLimit bytes; more waiting data
    // raises a further onRead through the event loop.
    ReadHandler onRead;
    Handler onDisconnect;
    // A connection attempt failed: refused, unreachable, no answer within kAnswerMilliseconds, or
    // a host text that is no address. The failure's message says what happened and its reason
    // why. The socket stays "connecting" and carries nothing until it is closed.
    FailureHandler onConnectFailed;
    // An established connection broke with an error (a reset, an abort): nothing sent arrives
    // any more. Raised once, after the data read before the break has been handed over; the
    // socket stays open until it is closed.
    Handler onBroken;

    // Starts connecting to hostName:portName and returns at once. A host text that begins with a
    // digit is taken as a dotted IPv4 address; any other text is looked up, and a name that
    // cannot be found raises "Host Lookup - Could Not Find Host Entry". A success is not
    // reported; a failure raises onConnectFailed.
    void open();

    // True while this socket holds a connection (connecting or connected).
    bool connected() const;
    // True while the connection can still carry bytes: not closed, and not broken by a reset or a
    // failed attempt.
    bool carriesConnection() const;

    // Queues the bytes exactly as given; they leave in order. Raises "Send - Socket Not Connected"
    // on a socket that holds no connection.
    void send(const Text& bytes);

    // Ends the connection in an orderly way. Does nothing on a closed socket and raises no event.
    void close();

    static constexpr qsizetype kReadLimit = 1024 * 1024;
    static constexpr int kAnswerMilliseconds = 15000;

    // While more than this waits to leave, the connection is not read.
    static constexpr std::size_t kMostUnsent = 1024 * 1024;

    // Bytes handed over and not yet taken by the transport.
    std::size_t unsent() const;
    // Bytes that have arrived and wait to be read (a busy window has not got round to them).
    std::size_t unread() const { return bytesWaiting(descriptor_); }
    // The transport's figures now, between reads.
    TransportFigures transport() const { return transportFigures(descriptor_); }

    // How soon a partner that vanished without a word (its power cut, its link gone) is noticed:
    // an idle connection is probed, and bytes that go unacknowledged end it. Zeros leave the
    // system's own figures, which take a quarter of an hour or never.
    struct Liveness {
        int idleSeconds = 0;            // quiet this long, the partner is probed
        int intervalSeconds = 0;        // between probes
        int probes = 0;                 // unanswered probes that end the connection
        int unansweredMilliseconds = 0; // sent bytes unacknowledged this long end it
    };
    // Applied to the connection held now and to every later one of this socket.
    void watchLiveness(const Liveness& liveness);

    // The partner's address as the connection itself knows it (dotted), empty before one.
    const Text& peerAddress() const { return peerAddress_; }
    // The connection broke because the partner stopped answering (probes or sent bytes went
    // unacknowledged), rather than by a reset; until the socket is closed.
    bool stoppedAnswering() const;

private:
    // The connection is a POSIX socket driven by Qt's socket notifiers rather than a QTcpSocket:
    // QTcpSocket reports an orderly close and a reset alike (RemoteHostClosedError), and only an
    // orderly close may raise onDisconnect. The listener is a POSIX socket too, which hands over
    // the descriptors it accepts; the program needs nothing of Qt Network.
    // The rules are the same on every system (tcp_socket_common.cpp); the system's own calls are
    // in tcp_socket.cpp (POSIX) and tcp_socket_win.cpp (Winsock).
    enum class State { Closed, Connecting, Connected };
    friend class TcpListener; // hands over the descriptors it accepts

    // How one taking of what the transport holds ended, besides the bytes it added to incoming_.
    struct ReadEnd {
        bool closed = false; // the partner closed in an orderly way
        int broken = 0;      // the system's code of a reset or another transport error
    };

    // The system's part.
    static void prepare(int descriptor); // non-blocking, and the options every connection has
    // A dotted IPv4 address in any of the classic forms ("10.0.0.1", "127.1"), or nothing.
    static std::optional<std::uint32_t> dottedAddress(const Text& text);
    // Takes what the transport holds into incoming_, up to kReadLimit; firstArrived is when the
    // first of it reached this machine, where the transport stamps it.
    ReadEnd receiveWaiting(std::optional<std::chrono::system_clock::time_point>& firstArrived);

    void startConnect(std::uint32_t address, std::uint16_t port);
    void adopt(int descriptor);
    void watch(int descriptor);
#ifdef _WIN32
    static constexpr int kProbeMilliseconds = 50;
    void probeAttempt(int descriptor);
#endif
    void connectionAttemptEnded(const PlatformError& failure);
    void reportAttemptFailure(const PlatformError& failure);
    void reportBroken(std::uint64_t generation);
    void readable();
    void writable();
    void flushOutgoing();
    void updateReading();
    void peerClosed();
    void finishPeerClose(std::uint64_t generation);
    void connectionBroken(int error);
    void applyLiveness(int descriptor) const;
    void notePeerAddress();
    void releaseDescriptor(bool orderly);
    template <class Call, class... Args> void raise(const Call& handler, const Args&... args);

    State state_ = State::Closed;
    std::uint64_t generation_ = 0; // counts connections, so a late queued event finds its own
    int descriptor_ = -1;
    bool broken_ = false;       // reset or failed: what is sent is dropped without report
    bool peerFinished_ = false; // the other end has closed in an orderly way
    QSocketNotifier* readNotifier_ = nullptr;
    QSocketNotifier* writeNotifier_ = nullptr;
    Text incoming_;                 // the read under way
    QTimer* answerTimer_ = nullptr; // ends a connection attempt that nobody answers
    Text outgoing_;                 // handed over and not yet taken by the transport
    std::size_t outgoingSent_ = 0;  // the front of outgoing_ that has gone
    bool readPaused_ = false;       // too much waits to leave
    ReadRules readRules_{static_cast<std::size_t>(kReadLimit)};
    Liveness liveness_;
    Text peerAddress_;
    int breakError_ = 0; // what broke the connection
};

} // namespace pellory
