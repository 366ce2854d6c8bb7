// SPDX-License-Identifier: GPL-3.0-or-later
// The connection on Winsock: the same rules as the POSIX one (tcp_socket.cpp), with Winsock's calls
// and codes. Qt's socket notifiers on Windows watch the socket through window messages.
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

#include <mstcpip.h>

#include <algorithm>
#include <array>
#include <cctype>
#include <chrono>
#include <optional>
#include <utility>

// The keep-alive and retransmission options of Windows 10 1709 and later, which older headers lack.
#ifndef TCP_KEEPALIVE
#define TCP_KEEPALIVE 3
#endif
#ifndef TCP_MAXRT
#define TCP_MAXRT 5
#endif
#ifndef TCP_KEEPCNT
#define TCP_KEEPCNT 16
#endif
#ifndef TCP_KEEPINTVL
#define TCP_KEEPINTVL 17
#endif

namespace pellory {

namespace {

// How long a closed connection may go on handing its last bytes to a partner that does not read.
constexpr int kLingerMilliseconds = 30000;

SOCKET handle(int descriptor) {
    return static_cast<SOCKET>(descriptor);
}

void prepare(int descriptor) {
    net::makeNonBlocking(descriptor);
    // Each message is one send request; it must leave at once and not wait to be merged with
    // the next one.
    const BOOL on = TRUE;
    net::setOption(descriptor, IPPROTO_TCP, TCP_NODELAY, on);
}

// Dotted text in any of the classic forms ("10.0.0.1", "127.1", "0x7f.1"): up to four numbers,
// decimal, octal with a leading 0 or hexadecimal with 0x, the last filling the bytes left. What
// follows a space is not looked at, as the POSIX inet_aton does.
std::optional<std::uint32_t> classicAddress(const Text& text) {
    std::array<std::uint32_t, 4> parts{};
    std::size_t count = 0;
    std::size_t at = 0;
    const auto digit = [](char c, int base) -> int {
        if (c >= '0' && c <= '9' && c - '0' < base)
            return c - '0';
        if (base == 16 && c >= 'a' && c <= 'f')
            return c - 'a' + 10;
        if (base == 16 && c >= 'A' && c <= 'F')
            return c - 'A' + 10;
        return -1;
    };
    for (;;) {
        if (count == parts.size() || at >= text.size() ||
            !std::isdigit(static_cast<unsigned char>(text[at])))
            return std::nullopt;
        int base = 10;
        if (text[at] == '0') {
            base = 8;
            ++at;
            if (at < text.size() && (text[at] == 'x' || text[at] == 'X')) {
                base = 16;
                ++at;
            }
        }
        std::uint64_t value = 0;
        bool any = base == 8; // the 0 itself
        for (; at < text.size(); ++at) {
            const int d = digit(text[at], base);
            if (d < 0)
                break;
            value = value * static_cast<std::uint64_t>(base) + static_cast<std::uint64_t>(d);
            if (value > 0xFFFFFFFFu)
                return std::nullopt;
            any = true;
        }
        if (!any)
            return std::nullopt;
        parts[count++] = static_cast<std::uint32_t>(value);
        if (at < text.size() && text[at] == '.') {
            ++at;
            continue;
        }
        if (at < text.size() && !std::isspace(static_cast<unsigned char>(text[at])))
            return std::nullopt;
        break;
    }
    // Every part but the last is one byte; the last fills the rest.
    for (std::size_t i = 0; i + 1 < count; ++i) {
        if (parts[i] > 0xFF)
            return std::nullopt;
    }
    const std::uint32_t last = parts[count - 1];
    const int lastBytes = 5 - static_cast<int>(count);
    if (lastBytes < 4 && last >= (std::uint32_t{1} << (8 * lastBytes)))
        return std::nullopt;
    std::uint32_t host = last;
    for (std::size_t i = 0; i + 1 < count; ++i)
        host |= parts[i] << (8 * (3 - i));
    return htonl(host);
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
    ::shutdown(handle(descriptor), SD_SEND);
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

} // namespace

namespace {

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
        address = classicAddress(hostName);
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
        reportAttemptFailure(connectFailure(WSAEINVAL, hostName, portName));
        return;
    }
    startConnect(*address, *port);
}

void TcpSocket::startConnect(std::uint32_t address, std::uint16_t port) {
    const int descriptor = net::openSocket(SOCK_STREAM, true);
    if (descriptor < 0) {
        broken_ = true;
        reportAttemptFailure(connectFailure(net::lastError(), hostName, portName));
        return;
    }
    prepare(descriptor);
    applyLiveness(descriptor);
    sockaddr_in target{};
    target.sin_family = AF_INET;
    target.sin_port = htons(port);
    target.sin_addr.s_addr = address;
    const int result =
        ::connect(handle(descriptor), reinterpret_cast<const sockaddr*>(&target), sizeof target);
    if (result != 0 && net::lastError() != net::kInProgress) {
        const int error = net::lastError();
        net::closeSocket(descriptor);
        broken_ = true;
        reportAttemptFailure(connectFailure(error, hostName, portName));
        return;
    }
    watch(descriptor);
    if (result == 0) {
        state_ = State::Connected;
        notePeerAddress();
        readNotifier_->setEnabled(true);
        flushOutgoing();
    } else {
        // The attempt completes (or fails) when the socket becomes writable.
        writeNotifier_->setEnabled(true);
        answerTimer_->start();
        probeAttempt(descriptor);
    }
}

// Some Winsock stacks (wine's) post no FD_CONNECT for a refused attempt: the attempt is also looked
// at now and then, and ends as the notification would end it.
void TcpSocket::probeAttempt(int descriptor) {
    auto* probe = new QTimer(this);
    probe->setInterval(kProbeMilliseconds);
    connect(probe, &QTimer::timeout, this, [this, probe, descriptor, generation = generation_] {
        if (generation != generation_ || state_ != State::Connecting || broken_ ||
            descriptor_ != descriptor) {
            probe->deleteLater();
            return;
        }
        pollfd entry = net::pollEntry(descriptor, POLLWRNORM);
        if (net::waitFor(&entry, 1, 0) <= 0)
            return;
        probe->deleteLater();
        if ((entry.revents & (POLLERR | POLLHUP)) != 0) {
            int error = 0;
            if (net::getOption(descriptor, SOL_SOCKET, SO_ERROR, error) != 0 || error == 0)
                error = WSAECONNREFUSED;
            connectionAttemptEnded(connectFailure(error, hostName, portName));
            return;
        }
        writable();
    });
    probe->start();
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

void TcpSocket::notePeerAddress() {
    sockaddr_in peer{};
    int length = sizeof peer;
    std::array<char, INET_ADDRSTRLEN> text{};
    if (getpeername(handle(descriptor_), reinterpret_cast<sockaddr*>(&peer), &length) == 0 &&
        inet_ntop(AF_INET, &peer.sin_addr, text.data(), text.size()) != nullptr)
        peerAddress_ = text.data();
}

void TcpSocket::watchLiveness(const Liveness& liveness) {
    liveness_ = liveness;
    if (descriptor_ >= 0)
        applyLiveness(descriptor_);
}

void TcpSocket::applyLiveness(int descriptor) const {
    const auto set = [descriptor](int level, int option, DWORD value) {
        if (value > 0)
            net::setOption(descriptor, level, option, value);
    };
    if (liveness_.idleSeconds > 0) {
        set(SOL_SOCKET, SO_KEEPALIVE, 1);
        // The options by seconds where the system has them; the older call by milliseconds
        // otherwise, which keeps the system's count of probes.
        if (net::setOption(descriptor, IPPROTO_TCP, TCP_KEEPALIVE,
                           static_cast<DWORD>(liveness_.idleSeconds)) != 0) {
            tcp_keepalive values{1, static_cast<ULONG>(liveness_.idleSeconds) * 1000,
                                 static_cast<ULONG>(std::max(1, liveness_.intervalSeconds)) * 1000};
            DWORD returned = 0;
            WSAIoctl(handle(descriptor), SIO_KEEPALIVE_VALS, &values, sizeof values, nullptr, 0,
                     &returned, nullptr, nullptr);
        }
        set(IPPROTO_TCP, TCP_KEEPINTVL, static_cast<DWORD>(liveness_.intervalSeconds));
        set(IPPROTO_TCP, TCP_KEEPCNT, static_cast<DWORD>(liveness_.probes));
    }
    // Windows counts the time unacknowledged bytes may wait in whole seconds.
    if (liveness_.unansweredMilliseconds > 0)
        set(IPPROTO_TCP, TCP_MAXRT,
            static_cast<DWORD>((liveness_.unansweredMilliseconds + 999) / 1000));
}

bool TcpSocket::stoppedAnswering() const {
    // Unanswered probes end a connection with WSAENETRESET, unacknowledged bytes with
    // WSAETIMEDOUT or WSAECONNABORTED.
    return broken_ && (breakError_ == WSAETIMEDOUT || breakError_ == WSAENETRESET ||
                       breakError_ == WSAECONNABORTED);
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
    lastReadCut_ = false;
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
        if (error == net::kWouldBlock) {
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
    constexpr std::size_t kLimit = static_cast<std::size_t>(kReadLimit);
    constexpr std::size_t kChunk = 64 * 1024;
    const std::size_t before = incoming_.size();
    bool closed = false;
    int broken = 0;
    while (incoming_.size() < kLimit) {
        const std::size_t at = incoming_.size();
        const std::size_t room = std::min(kChunk, kLimit - at);
        incoming_.resize(at + room);
        const long count = net::receiveBytes(descriptor_, incoming_.data() + at, room);
        incoming_.resize(at + static_cast<std::size_t>(std::max<long>(count, 0)));
        if (count > 0)
            continue;
        const int error = count < 0 ? net::lastError() : 0;
        if (count == 0) {
            // A stack that reports a reset as the end of the stream (wine's) still shows it as
            // an error of the socket.
            pollfd entry = net::pollEntry(descriptor_, POLLRDNORM);
            if (net::waitFor(&entry, 1, 0) > 0 && (entry.revents & POLLERR) != 0)
                broken = WSAECONNRESET;
            else
                closed = true;
        } else if (error == net::kInterrupted)
            continue;
        else if (error != net::kWouldBlock)
            broken = error;
        break;
    }
    if (incoming_.size() > before) {
        Arrival arrival;
        arrival.bytes = std::exchange(incoming_, Text());
        arrival.cut = arrival.bytes.size() >= kLimit;
        arrival.at = std::chrono::steady_clock::now();
        arrival.transport = transportFigures(descriptor_);
        const std::uint32_t segment = arrival.transport.receivedSegmentSize;
        const bool shortRead = segment > 0 && arrival.bytes.size() < segment;
        // The read after a cut one is what was left behind the limit, and its length says
        // nothing of the segments. The one after that came on its own again (the rest drained
        // the queue), so its length counts once more.
        arrival.endedAtWrite = shortRead && !arrival.cut && !lastReadCut_;
        lastReadCut_ = arrival.cut;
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
    if (closed) {
        peerClosed();
        return;
    }
    // A reset or another transport error: no event; the connection just carries nothing more.
    if (broken != 0)
        connectionBroken(broken);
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
