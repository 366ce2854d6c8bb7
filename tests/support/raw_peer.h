// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// A partner that speaks bytes: a plain socket in the test, in place of the other program.

#include "support/window_fixture.h"

#include <QTcpServer>
#include <QTcpSocket>

#include "platform/net/socket_calls.h"

#include <atomic>
#include <cerrno>
#include <memory>
#include <string>
#include <thread>
#include <vector>

namespace pellory::testing {

class RawPeer {
public:
    // A client of a hosting window.
    static std::unique_ptr<RawPeer> connectTo(std::uint16_t port) {
        auto peer = std::make_unique<RawPeer>();
        peer->socket_ = new QTcpSocket;
        peer->watch();
        peer->socket_->connectToHost(QHostAddress::LocalHost, port);
        if (!peer->socket_->waitForConnected(5000))
            return nullptr;
        return peer;
    }

    // A host that a client window connects to: listen first, then accept().
    bool listen(std::uint16_t port) {
        server_ = std::make_unique<QTcpServer>();
        return server_->listen(QHostAddress::Any, port);
    }
    bool accept(int milliseconds = 5000) {
        if (!waitFor([this] { return server_->hasPendingConnections(); }, milliseconds))
            return false;
        socket_ = server_->nextPendingConnection();
        socket_->setParent(nullptr);
        watch();
        return true;
    }

    ~RawPeer() {
        if (writer_.joinable())
            writer_.join();
        delete socket_;
    }

    void send(const std::string& bytes) {
        handedOver_ += bytes.size();
        socket_->write(bytes.data(), static_cast<qint64>(bytes.size()));
        socket_->flush();
    }

    // One send on the socket itself, past Qt's buffer and its event loop, from any thread: what
    // the transport took, or -1. The socket is non-blocking.
    long sendNow(const char* data, std::size_t size) {
        const long n = net::sendBytes(descriptor(), data, size);
        if (n > 0)
            handedOver_ += static_cast<std::size_t>(n);
        return n;
    }
    long sendNow(const std::string& bytes) { return sendNow(bytes.data(), bytes.size()); }

    // Writes the bytes with one send from a thread of its own, as a partner program would: the
    // window reads while they are still going out, and the writer never waits for the window's
    // event loop. Sending nothing else until sentApart() is true keeps the stream in order.
    void sendApart(std::string bytes) {
        done_ = false;
        writer_ = std::thread([this, bytes = std::move(bytes)] {
            std::size_t sent = 0;
            while (sent < bytes.size()) {
                const long n = sendNow(bytes.data() + sent, bytes.size() - sent);
                if (n > 0) {
                    sent += static_cast<std::size_t>(n);
                } else if (n < 0 && net::retryable(net::lastError())) {
                    pollfd writable = net::pollEntry(descriptor(), POLLOUT);
                    net::waitFor(&writable, 1, 1000);
                } else {
                    break;
                }
            }
            done_ = true;
        });
    }
    bool sentApart(int milliseconds = 60000) {
        if (!waitFor([this] { return done_.load(); }, milliseconds))
            return false;
        writer_.join();
        return true;
    }

    // Everything received so far, and forgets it.
    std::string take() {
        std::string bytes = std::move(received_);
        received_.clear();
        reads_.clear();
        return bytes;
    }
    // What each of this peer's reads took since the last take(), as a partner that handles one
    // message per read would see it.
    const std::vector<std::string>& reads() const { return reads_; }
    const std::string& received() const { return received_; }

    bool waitForReceived(const std::string& expected, int milliseconds = 5000) {
        return waitFor([&] { return received_ == expected; }, milliseconds);
    }
    bool waitForClosed(int milliseconds = 5000) {
        return waitFor([this] { return socket_->state() == QAbstractSocket::UnconnectedState; },
                       milliseconds);
    }
    bool closed() const { return socket_->state() == QAbstractSocket::UnconnectedState; }

    void closeOrderly() { socket_->disconnectFromHost(); }
    // Breaks the connection with a reset rather than an orderly close: with a zero linger time the
    // stack answers the close with RST.
    void reset() {
        const linger immediate{1, 0};
        net::setOption(static_cast<int>(socket_->socketDescriptor()), SOL_SOCKET, SO_LINGER,
                       immediate);
        socket_->abort();
    }
    QTcpSocket* socket() const { return socket_; }
    int descriptor() const { return static_cast<int>(socket_->socketDescriptor()); }

    // Counts what the window's end of this connection takes from the transport, so that the
    // peer can tell when the window has read everything it sent. Before the peer sends anything.
    void countTakenBy(TcpSocket& window) {
        window.onRead = [taken = taken_, inner = window.onRead](TcpSocket* sender,
                                                                const Arrival& arrival) {
            *taken += arrival.bytes.size();
            inner(sender, arrival);
        };
    }
    // Bytes handed to the transport (Qt's write buffer included) and bytes the window took.
    std::size_t handedOver() const { return handedOver_; }
    std::size_t takenByWindow() const { return *taken_; }

private:
    void watch() {
        QObject::connect(socket_, &QTcpSocket::readyRead, [this] {
            const QByteArray bytes = socket_->readAll();
            received_.append(bytes.constData(), static_cast<std::size_t>(bytes.size()));
            if (!bytes.isEmpty())
                reads_.emplace_back(bytes.constData(), static_cast<std::size_t>(bytes.size()));
        });
    }

    std::unique_ptr<QTcpServer> server_;
    QTcpSocket* socket_ = nullptr;
    std::string received_;
    std::vector<std::string> reads_;
    std::thread writer_;
    std::atomic<bool> done_{true};
    std::atomic<std::size_t> handedOver_{0};
    // Shared with the window's read handler, which may outlive this peer.
    std::shared_ptr<std::size_t> taken_ = std::make_shared<std::size_t>(0);
};

} // namespace pellory::testing
