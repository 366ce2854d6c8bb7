// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/net/tcp_socket.h"

#include "platform/error.h"
#include "platform/net/host_lookup.h"
#include "platform/net/socket_failures.h"
#include "platform/net/transport_figures.h"

#include <QPointer>
#include <QSocketNotifier>
#include <QTimer>
#include <QUrl>

#include <arpa/inet.h>
#include <fcntl.h>
#include <netdb.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <sys/socket.h>
#include <sys/uio.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cctype>
#include <cerrno>
#include <chrono>
#include <cstring>
#include <optional>
#include <utility>

namespace pellory {

namespace {

// How long a closed connection may go on handing its last bytes to a partner that does not read.
constexpr int kLingerMilliseconds = 30000;

void prepare(int descriptor) {
    const int flags = fcntl(descriptor, F_GETFL, 0);
    fcntl(descriptor, F_SETFL, flags | O_NONBLOCK);
    // Each message is one send request; it must leave at once and not wait to be merged with
    // the next one.
    const int on = 1;
    setsockopt(descriptor, IPPROTO_TCP, TCP_NODELAY, &on, sizeof on);
    // The transport stamps each segment as it arrives: the gaps between reads then tell the
    // partner's timing, not how busy this end was.
    setsockopt(descriptor, SOL_SOCKET, SO_TIMESTAMPNS, &on, sizeof on);
}

// One receive into bytes; where the transport stamped what it hands over, stamp is set to when
// the last of it arrived.
ssize_t receive(int descriptor, char* bytes, std::size_t room,
                std::optional<std::chrono::system_clock::time_point>& stamp) {
    iovec part{bytes, room};
    alignas(cmsghdr) std::array<char, CMSG_SPACE(sizeof(timespec))> control{};
    msghdr message{};
    message.msg_iov = &part;
    message.msg_iovlen = 1;
    message.msg_control = control.data();
    message.msg_controllen = control.size();
    const ssize_t count = ::recvmsg(descriptor, &message, 0);
    if (count <= 0)
        return count;
    for (cmsghdr* header = CMSG_FIRSTHDR(&message); header != nullptr;
         header = CMSG_NXTHDR(&message, header)) {
        if (header->cmsg_level != SOL_SOCKET || header->cmsg_type != SCM_TIMESTAMPNS)
            continue;
        timespec when{};
        std::memcpy(&when, CMSG_DATA(header), sizeof when);
        if (when.tv_sec == 0 && when.tv_nsec == 0)
            continue;
        stamp = std::chrono::system_clock::time_point(
            std::chrono::duration_cast<std::chrono::system_clock::duration>(
                std::chrono::seconds(when.tv_sec) + std::chrono::nanoseconds(when.tv_nsec)));
    }
    return count;
}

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
        if (::recv(descriptor, sink.data(), sink.size(), MSG_DONTWAIT) <= 0)
            break;
    }
    ::shutdown(descriptor, SHUT_WR);
    ::close(descriptor);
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
            ::close(descriptor_);
    }

private:
    void pump() {
        while (!bytes_.empty()) {
            const ssize_t sent = ::send(descriptor_, bytes_.data(), bytes_.size(), MSG_NOSIGNAL);
            if (sent > 0) {
                bytes_.erase(0, static_cast<std::size_t>(sent));
                continue;
            }
            if (sent < 0 && (errno == EAGAIN || errno == EWOULDBLOCK || errno == EINTR))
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
        in_addr parsed{};
        if (inet_aton(hostName.c_str(), &parsed) != 0)
            address = parsed.s_addr;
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
        reportAttemptFailure(connectFailure(EINVAL, hostName, portName));
        return;
    }
    startConnect(*address, *port);
}

void TcpSocket::startConnect(std::uint32_t address, std::uint16_t port) {
    const int descriptor = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (descriptor < 0) {
        broken_ = true;
        reportAttemptFailure(connectFailure(errno, hostName, portName));
        return;
    }
    prepare(descriptor);
    applyLiveness(descriptor);
    sockaddr_in target{};
    target.sin_family = AF_INET;
    target.sin_port = htons(port);
    target.sin_addr.s_addr = address;
    const int result =
        ::connect(descriptor, reinterpret_cast<const sockaddr*>(&target), sizeof target);
    if (result != 0 && errno != EINPROGRESS) {
        const int error = errno;
        ::close(descriptor);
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
    }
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
    socklen_t length = sizeof peer;
    std::array<char, INET_ADDRSTRLEN> text{};
    if (getpeername(descriptor_, reinterpret_cast<sockaddr*>(&peer), &length) == 0 &&
        inet_ntop(AF_INET, &peer.sin_addr, text.data(), text.size()) != nullptr)
        peerAddress_ = text.data();
}

void TcpSocket::watchLiveness(const Liveness& liveness) {
    liveness_ = liveness;
    if (descriptor_ >= 0)
        applyLiveness(descriptor_);
}

void TcpSocket::applyLiveness(int descriptor) const {
    const auto set = [descriptor](int level, int option, int value) {
        if (value > 0)
            setsockopt(descriptor, level, option, &value, sizeof value);
    };
    if (liveness_.idleSeconds > 0) {
        set(SOL_SOCKET, SO_KEEPALIVE, 1);
        set(IPPROTO_TCP, TCP_KEEPIDLE, liveness_.idleSeconds);
        set(IPPROTO_TCP, TCP_KEEPINTVL, liveness_.intervalSeconds);
        set(IPPROTO_TCP, TCP_KEEPCNT, liveness_.probes);
    }
    set(IPPROTO_TCP, TCP_USER_TIMEOUT, liveness_.unansweredMilliseconds);
}

bool TcpSocket::stoppedAnswering() const {
    return broken_ && breakError_ == ETIMEDOUT;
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
        ::close(descriptor);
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
        socklen_t length = sizeof error;
        if (getsockopt(descriptor_, SOL_SOCKET, SO_ERROR, &error, &length) != 0)
            error = errno;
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
        const ssize_t sent =
            ::send(descriptor_, outgoing_.data() + outgoingSent_, unsent(), MSG_NOSIGNAL);
        if (sent > 0) {
            // What has gone is only counted; the text is cut once, when enough has gone, rather
            // than moving the rest to the front after every send.
            outgoingSent_ += static_cast<std::size_t>(sent);
            continue;
        }
        const int error = sent < 0 ? errno : 0;
        if (error == EINTR)
            continue;
        if (error == EAGAIN || error == EWOULDBLOCK) {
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
    std::optional<std::chrono::system_clock::time_point> firstArrived;
    std::optional<std::chrono::system_clock::time_point> stamp;
    while (incoming_.size() < kLimit) {
        const std::size_t at = incoming_.size();
        // The first byte is taken by itself: its stamp is that of the first segment held, where
        // a larger receive would give that of the last. (Segments that arrive while the queue is
        // unread may be merged, and then carry the stamp of the newest.)
        const std::size_t room = at == before ? 1 : std::min(kChunk, kLimit - at);
        incoming_.resize(at + room);
        const ssize_t count = receive(descriptor_, incoming_.data() + at, room, stamp);
        if (count > 0 && at == before)
            firstArrived = stamp;
        incoming_.resize(at + static_cast<std::size_t>(std::max<ssize_t>(count, 0)));
        if (count > 0)
            continue;
        if (count == 0)
            closed = true;
        else if (errno == EINTR)
            continue;
        else if (errno != EAGAIN && errno != EWOULDBLOCK)
            broken = errno;
        break;
    }
    if (incoming_.size() > before) {
        Arrival arrival;
        arrival.bytes = std::exchange(incoming_, Text());
        arrival.cut = arrival.bytes.size() >= kLimit;
        arrival.taken = std::chrono::steady_clock::now();
        arrival.at = firstArrived ? steadyTime(*firstArrived, arrival.taken) : arrival.taken;
        arrival.transport = transportFigures(descriptor_);
        // A full segment is the larger of the largest the partner has sent and the one this end
        // sends: the first drops to the length of any lone write that came twice in a row (two
        // 600-byte lines make 600 look full), the second does not.
        const std::uint32_t segment =
            std::max(arrival.transport.receivedSegmentSize, arrival.transport.sentSegmentSize);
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
