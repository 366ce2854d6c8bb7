// SPDX-License-Identifier: GPL-3.0-or-later
// The connection's POSIX calls; its rules are in tcp_socket_common.cpp.
#include "platform/net/tcp_socket.h"

#include "platform/error.h"
#include "platform/net/socket_failures.h"

#include <QSocketNotifier>
#include <QTimer>

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <sys/socket.h>
#include <sys/uio.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <chrono>
#include <cstring>
#include <optional>

namespace pellory {

namespace {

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

} // namespace

void TcpSocket::prepare(int descriptor) {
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

std::optional<std::uint32_t> TcpSocket::dottedAddress(const Text& text) {
    in_addr parsed{};
    if (inet_aton(text.c_str(), &parsed) == 0)
        return std::nullopt;
    return parsed.s_addr;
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

void TcpSocket::notePeerAddress() {
    sockaddr_in peer{};
    socklen_t length = sizeof peer;
    std::array<char, INET_ADDRSTRLEN> text{};
    if (getpeername(descriptor_, reinterpret_cast<sockaddr*>(&peer), &length) == 0 &&
        inet_ntop(AF_INET, &peer.sin_addr, text.data(), text.size()) != nullptr)
        peerAddress_ = text.data();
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

TcpSocket::ReadEnd
TcpSocket::receiveWaiting(std::optional<std::chrono::system_clock::time_point>& firstArrived) {
    constexpr std::size_t kLimit = static_cast<std::size_t>(kReadLimit);
    constexpr std::size_t kChunk = 64 * 1024;
    const std::size_t before = incoming_.size();
    ReadEnd end;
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
            end.closed = true;
        else if (errno == EINTR)
            continue;
        else if (errno != EAGAIN && errno != EWOULDBLOCK)
            end.broken = errno;
        break;
    }
    return end;
}

} // namespace pellory
