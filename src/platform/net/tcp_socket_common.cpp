// SPDX-License-Identifier: GPL-3.0-or-later
// The connection's rules, the same on every system: its states, the read and write rules and the
// lingering close. The system's own calls are in tcp_socket.cpp and tcp_socket_win.cpp.
#include "platform/net/tcp_socket.h"

#include "platform/error.h"
#include "platform/net/host_lookup.h"
#include "platform/net/socket_calls.h"
#include "platform/net/socket_failures.h"
#include "platform/net/transport_figures.h"

#include <QPointer>
#include <QSocketNotifier>
#include <QTimer>
#include <QUrl>

#include <algorithm>
#include <array>
#include <cctype>
#include <chrono>
#include <optional>
#include <utility>

namespace pellory {

namespace {

// How long a closed connection may go on handing its last bytes to a partner that does not read.
constexpr int kLingerMilliseconds = 30000;

// A stamp of the wall clock as a time on the steady clock, taking the two clocks together now:
// the wall clock may be set while the program runs, the steady one never.
std::chrono::steady_clock::time_point steadyTime(std::chrono::system_clock::time_point stamp,
                                                 std::chrono::steady_clock::time_point now) {
    const auto age = std::chrono::system_clock::now() - stamp;
    if (age < std::chrono::system_clock::duration::zero() || age > std::chrono::seconds(10))
        return now; // the wall clock was set since: the stamp says nothing
    return now - std::chrono::duration_cast<std::chrono::steady_clock::duration>(age);
}

// Ends a connection whose outgoing bytes have all gone: the partner sees an orderly close. Bytes
// still unread when a socket is closed make the stack answer with a reset instead, so they are
// taken out first.
void closeOrderly(int descriptor) {
    std::array<char, 4096> sink{};
    for (int rounds = 0; rounds < 64; ++rounds) {
        if (net::receiveBytes(descriptor, sink.data(), sink.size()) <= 0)
            break;
    }
    net::shutdownSending(descriptor);
    net::closeSocket(descriptor);
}

// Hands the last queued bytes of a closed connection to the transport, then closes it in an
// orderly way. Lives on its own, so that the socket object can be reused or destroyed at once.
class Lingerer : public QObject {
public:
    Lingerer(int descriptor, Text bytes) : descriptor_(descriptor), bytes_(std::move(bytes)) {
        notifier_ = new QSocketNotifier(descriptor, QSocketNotifier::Write, this);
        connect(notifier_, &QSocketNotifier::activated, this, [this] { pump(); });
        QTimer::singleShot(kLingerMilliseconds, this, [this] { finish(); });
    }
    ~Lingerer() override {
        if (descriptor_ >= 0)
            net::closeSocket(descriptor_);
    }

private:
    void pump() {
        while (!bytes_.empty()) {
            const long sent = net::sendBytes(descriptor_, bytes_.data(), bytes_.size());
            if (sent > 0) {
                bytes_.erase(0, static_cast<std::size_t>(sent));
                continue;
            }
            if (sent < 0 && net::retryable(net::lastError()))
                return;
            break;
        }
        finish();
    }
    void finish() {
        if (descriptor_ < 0)
            return;
        notifier_->setEnabled(false);
        closeOrderly(std::exchange(descriptor_, -1));
        deleteLater();
    }

    int descriptor_;
    Text bytes_;
    QSocketNotifier* notifier_;
};

// The first IPv4 address of a host name, asked for as Qt's own look-up asks: the name in its
// ASCII form (an international name as punycode), addresses of the kinds this machine has.
std::optional<std::uint32_t> firstAddressOf(const Text& name) {
    const QByteArray ascii = QUrl::toAce(toQt(name));
    if (ascii.isEmpty())
        return std::nullopt;
    HostLookup how;
    how.family = AF_UNSPEC;
    how.configuredKindsOnly = true;
    int error = 0;
    const std::optional<std::vector<in_addr>> found = lookUpIPv4(ascii.toStdString(), how, error);
    if (!found || found->empty())
        return std::nullopt;
    return found->front().s_addr;
}

} // namespace

TcpSocket::TcpSocket(QObject* parent) : QObject(parent), answerTimer_(new QTimer(this)) {
    answerTimer_->setSingleShot(true);
    // A coarse timer may fire a few per cent early; the player was promised the whole wait.
    answerTimer_->setTimerType(Qt::PreciseTimer);
    answerTimer_->setInterval(kAnswerMilliseconds);
    connect(answerTimer_, &QTimer::timeout, this, [this] {
        if (state_ == State::Connecting && !broken_)
            connectionAttemptEnded(noAnswerFailure(hostName, portName, kAnswerMilliseconds / 1000));
    });
}

TcpSocket::~TcpSocket() {
    close();
}

void TcpSocket::open() {
    // A new attempt replaces whatever this socket held.
    close();
    const std::optional<std::uint16_t> port = portNumber(portName);
    std::optional<std::uint32_t> address;
    if (!hostName.empty() && std::isdigit(static_cast<unsigned char>(hostName.front()))) {
        // Dotted text in any of the classic forms ("10.0.0.1", "127.1"); one that is no address
        // is an attempt that never connects.
        address = dottedAddress(hostName);
    } else {
        address = firstAddressOf(hostName);
        if (!address)
            throw PlatformError(kLookupFailed);
    }
    state_ = State::Connecting;
    ++generation_;
    if (!address) {
        broken_ = true;
        reportAttemptFailure(notAnAddressFailure(hostName));
        return;
    }
    if (!port) {
        broken_ = true;
        reportAttemptFailure(connectFailure(net::kInvalidArgument, hostName, portName));
        return;
    }
    startConnect(*address, *port);
}

void TcpSocket::watch(int descriptor) {
    descriptor_ = descriptor;
    readNotifier_ = new QSocketNotifier(descriptor, QSocketNotifier::Read, this);
    readNotifier_->setEnabled(false);
    connect(readNotifier_, &QSocketNotifier::activated, this, [this] { readable(); });
    writeNotifier_ = new QSocketNotifier(descriptor, QSocketNotifier::Write, this);
    writeNotifier_->setEnabled(false);
    connect(writeNotifier_, &QSocketNotifier::activated, this, [this] { writable(); });
}

void TcpSocket::adopt(int descriptor) {
    prepare(descriptor);
    state_ = State::Connected;
    ++generation_;
    watch(descriptor);
    notePeerAddress();
    hostName = peerAddress_;
    applyLiveness(descriptor);
    readNotifier_->setEnabled(true);
}

void TcpSocket::watchLiveness(const Liveness& liveness) {
    liveness_ = liveness;
    if (descriptor_ >= 0)
        applyLiveness(descriptor_);
}

bool TcpSocket::connected() const {
    return state_ == State::Connecting || state_ == State::Connected;
}

bool TcpSocket::carriesConnection() const {
    return connected() && !broken_;
}

void TcpSocket::send(const Text& bytes) {
    if (state_ != State::Connecting && state_ != State::Connected)
        throw PlatformError(kNotConnected);
    if (broken_)
        return; // lost without report, as on any broken connection
    outgoing_ += bytes;
    if (state_ == State::Connected)
        flushOutgoing();
    updateReading();
}

std::size_t TcpSocket::unsent() const {
    return outgoing_.size() - outgoingSent_;
}

void TcpSocket::updateReading() {
    if (readNotifier_ == nullptr || state_ != State::Connected || peerFinished_)
        return;
    // A whole read waiting to be taken, or a partner that sends faster than it takes our
    // answers, pauses reading: the transport then slows the partner down, and nothing here
    // grows without bound.
    const bool room = incoming_.size() < static_cast<std::size_t>(kReadLimit);
    if (unsent() > kMostUnsent)
        readPaused_ = true;
    else if (unsent() <= kMostUnsent / 2)
        readPaused_ = false;
    readNotifier_->setEnabled(room && !readPaused_);
}

void TcpSocket::close() {
    switch (state_) {
    case State::Closed:
        return;
    case State::Connecting:
    case State::Connected:
        releaseDescriptor(state_ == State::Connected && !broken_);
        break;
    }
    state_ = State::Closed;
    ++generation_;
    broken_ = false;
    breakError_ = 0;
    peerAddress_.clear();
    peerFinished_ = false;
    incoming_.clear();
    outgoing_.clear();
    outgoingSent_ = 0;
    readPaused_ = false;
    readRules_.reset();
}

void TcpSocket::releaseDescriptor(bool orderly) {
    answerTimer_->stop();
    // The notifiers may be the very senders whose signal is running now.
    for (QSocketNotifier* notifier : {readNotifier_, writeNotifier_}) {
        if (notifier != nullptr) {
            notifier->setEnabled(false);
            notifier->disconnect(this);
            notifier->deleteLater();
        }
    }
    readNotifier_ = nullptr;
    writeNotifier_ = nullptr;
    if (descriptor_ < 0)
        return;
    const int descriptor = std::exchange(descriptor_, -1);
    if (!orderly)
        net::closeSocket(descriptor);
    else if (unsent() == 0)
        closeOrderly(descriptor);
    else
        new Lingerer(descriptor, outgoing_.substr(outgoingSent_));
    outgoing_.clear();
    outgoingSent_ = 0;
}

void TcpSocket::writable() {
    if (state_ == State::Connecting) {
        int error = 0;
        if (net::getOption(descriptor_, SOL_SOCKET, SO_ERROR, error) != 0)
            error = net::lastError();
        if (error != 0) {
            connectionAttemptEnded(connectFailure(error, hostName, portName));
            return;
        }
        answerTimer_->stop();
        state_ = State::Connected;
        notePeerAddress();
        writeNotifier_->setEnabled(false);
        readNotifier_->setEnabled(true);
    }
    flushOutgoing();
}

void TcpSocket::connectionAttemptEnded(const PlatformError& failure) {
    // The socket stays "connecting", carrying nothing, until it is closed.
    releaseDescriptor(false);
    broken_ = true;
    outgoing_.clear();
    outgoingSent_ = 0;
    reportAttemptFailure(failure);
}

void TcpSocket::reportAttemptFailure(const PlatformError& failure) {
    // Through the event loop, like every other event: open() itself returns at once.
    QMetaObject::invokeMethod(
        this,
        [this, failure, generation = generation_] {
            if (generation == generation_ && state_ == State::Connecting)
                raise(onConnectFailed, failure);
        },
        Qt::QueuedConnection);
}

void TcpSocket::flushOutgoing() {
    while (unsent() > 0) {
        const long sent = net::sendBytes(descriptor_, outgoing_.data() + outgoingSent_, unsent());
        if (sent > 0) {
            // What has gone is only counted; the text is cut once, when enough has gone, rather
            // than moving the rest to the front after every send.
            outgoingSent_ += static_cast<std::size_t>(sent);
            continue;
        }
        const int error = sent < 0 ? net::lastError() : 0;
        if (error == net::kInterrupted)
            continue;
        if (net::retryable(error)) {
            if (outgoingSent_ > kMostUnsent && outgoingSent_ > outgoing_.size() / 2) {
                outgoing_.erase(0, outgoingSent_);
                outgoingSent_ = 0;
            }
            writeNotifier_->setEnabled(true);
            updateReading();
            return;
        }
        connectionBroken(error);
        return;
    }
    outgoing_.clear();
    outgoingSent_ = 0;
    writeNotifier_->setEnabled(false);
    updateReading();
}

void TcpSocket::readable() {
    if (descriptor_ < 0)
        return;
    // Take what the transport holds, up to the limit, straight into the text handed over: a
    // message sent in one write that has arrived is handed over whole.
    const std::size_t before = incoming_.size();
    std::optional<std::chrono::system_clock::time_point> firstArrived;
    const ReadEnd end = receiveWaiting(firstArrived);
    if (incoming_.size() > before) {
        Arrival arrival;
        arrival.bytes = std::exchange(incoming_, Text());
        arrival.taken = std::chrono::steady_clock::now();
        arrival.at = firstArrived ? steadyTime(*firstArrived, arrival.taken) : arrival.taken;
        arrival.transport = transportFigures(descriptor_);
        readRules_.judge(arrival);
        // What the transport holds beyond the limit raises a further read through the loop.
        updateReading();
        QPointer<TcpSocket> self(this);
        const std::uint64_t generation = generation_;
        raise(onRead, arrival);
        if (!self || generation != generation_)
            return;
    } else {
        updateReading();
    }
    if (end.closed) {
        peerClosed();
        return;
    }
    // A reset or another transport error: no event; the connection just carries nothing more.
    if (end.broken != 0)
        connectionBroken(end.broken);
}

void TcpSocket::peerClosed() {
    peerFinished_ = true;
    readNotifier_->setEnabled(false);
    QMetaObject::invokeMethod(
        this, [this, generation = generation_] { finishPeerClose(generation); },
        Qt::QueuedConnection);
}

void TcpSocket::finishPeerClose(std::uint64_t generation) {
    if (generation != generation_ || state_ != State::Connected)
        return;
    QPointer<TcpSocket> self(this);
    raise(onDisconnect);
    // The handler normally closes the socket itself; closing once more does nothing.
    if (self && generation == generation_)
        close();
}

void TcpSocket::connectionBroken(int error) {
    releaseDescriptor(false);
    broken_ = true;
    breakError_ = error;
    outgoing_.clear();
    outgoingSent_ = 0;
    // Reported through the event loop: a handler whose send found the break goes on undisturbed.
    // What was read before the break has been handed over already.
    QMetaObject::invokeMethod(
        this, [this, generation = generation_] { reportBroken(generation); }, Qt::QueuedConnection);
}

void TcpSocket::reportBroken(std::uint64_t generation) {
    if (generation != generation_ || state_ != State::Connected)
        return;
    raise(onBroken);
}

template <class Call, class... Args>
void TcpSocket::raise(const Call& handler, const Args&... args) {
    if (!handler)
        return;
    // A copy: the handler may replace itself, or close or delete this socket while it runs.
    const Call call = handler;
    try {
        call(this, args...);
    } catch (const std::exception& error) {
        // The window guards every handler; this only keeps a stray error from unwinding
        // through Qt's event loop.
        qWarning("TcpSocket: an event handler let an error escape: %s", error.what());
    } catch (...) {
        qWarning("TcpSocket: an event handler let an unknown error escape");
    }
}

} // namespace pellory
