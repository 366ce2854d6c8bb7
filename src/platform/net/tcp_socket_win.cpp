// SPDX-License-Identifier: GPL-3.0-or-later
// The connection's Winsock calls; its rules are in tcp_socket_common.cpp. Qt's socket notifiers on
// Windows watch the socket through window messages.
#include "platform/net/tcp_socket.h"

#include "platform/error.h"
#include "platform/net/socket_calls.h"
#include "platform/net/socket_failures.h"

#include <QSocketNotifier>
#include <QTimer>

#include <mstcpip.h>

#include <algorithm>
#include <array>
#include <cctype>
#include <chrono>
#include <optional>
#include <utility>

namespace pellory {

namespace {

SOCKET handle(int descriptor) {
    return static_cast<SOCKET>(descriptor);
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

} // namespace

void TcpSocket::prepare(int descriptor) {
    net::makeNonBlocking(descriptor);
    // Each message is one send request; it must leave at once and not wait to be merged with
    // the next one.
    const BOOL on = TRUE;
    net::setOption(descriptor, IPPROTO_TCP, TCP_NODELAY, on);
}

std::optional<std::uint32_t> TcpSocket::dottedAddress(const Text& text) {
    return classicAddress(text);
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

void TcpSocket::notePeerAddress() {
    sockaddr_in peer{};
    int length = sizeof peer;
    std::array<char, INET_ADDRSTRLEN> text{};
    if (getpeername(handle(descriptor_), reinterpret_cast<sockaddr*>(&peer), &length) == 0 &&
        inet_ntop(AF_INET, &peer.sin_addr, text.data(), text.size()) != nullptr)
        peerAddress_ = text.data();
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

TcpSocket::ReadEnd
TcpSocket::receiveWaiting(std::optional<std::chrono::system_clock::time_point>& /*firstArrived*/) {
    // Winsock stamps no arrival time: a read counts from when it was taken.
    constexpr std::size_t kLimit = static_cast<std::size_t>(kReadLimit);
    constexpr std::size_t kChunk = 64 * 1024;
    ReadEnd end;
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
                end.broken = WSAECONNRESET;
            else
                end.closed = true;
        } else if (error == net::kInterrupted)
            continue;
        else if (error != net::kWouldBlock)
            end.broken = error;
        break;
    }
    return end;
}

} // namespace pellory
