// SPDX-License-Identifier: GPL-3.0-or-later
#include "router/natpmp_client.h"

#include "platform/net/socket_calls.h"

#include <array>
#include <functional>
#include <vector>

namespace pellory::router {

namespace {

constexpr std::uint8_t kVersion = 0;
constexpr std::uint8_t kPublicAddress = 0;
constexpr std::uint8_t kMapTcp = 2;
// Added to the request's opcode in a reply: the answer to kMapTcp, 2, carries 130.
constexpr std::uint8_t kAnswer = 128;
constexpr std::uint16_t kUnsupportedVersion = 1;

// Numbers travel with the high byte first: 0x14 0xE7 reads as 5351. The caller must have checked
// that the bytes are there.
std::uint16_t be16(const std::uint8_t* p) {
    return static_cast<std::uint16_t>((p[0] << 8) | p[1]);
}
// The bytes are widened before shifting, because a plain byte becomes a signed int and 128 or more
// shifted by 24 would not fit in it.
std::uint32_t be32(const std::uint8_t* p) {
    return (std::uint32_t{p[0]} << 24) | (std::uint32_t{p[1]} << 16) | (std::uint32_t{p[2]} << 8) |
           p[3];
}
void put16(std::uint8_t* p, std::uint16_t v) {
    p[0] = static_cast<std::uint8_t>(v >> 8);
    p[1] = static_cast<std::uint8_t>(v);
}
// High half first, so a lifetime of 600 is written as 00 00 02 58.
void put32(std::uint8_t* p, std::uint32_t v) {
    put16(p, static_cast<std::uint16_t>(v >> 16));
    put16(p + 2, static_cast<std::uint16_t>(v));
}

// Owns one descriptor and closes it on every way out of exchange(). Copying is off because two
// owners would close the same descriptor twice.
class Socket {
public:
    Socket() : fd_(net::openSocket(SOCK_DGRAM, false)) {}
    ~Socket() {
        if (fd_ >= 0)
            net::closeSocket(fd_);
    }
    Socket(const Socket&) = delete;
    Socket& operator=(const Socket&) = delete;
    int fd() const { return fd_; }

private:
    int fd_;
};

// Sends `request` until `accept` takes a datagram or the deadline passes.
bool exchange(const std::string& gateway, std::uint16_t port,
              const std::vector<std::uint8_t>& request,
              const std::function<bool(const std::uint8_t*, std::size_t)>& accept,
              NatpmpClient::Clock::time_point deadline) {
    using Clock = NatpmpClient::Clock;
    Socket s;
    if (s.fd() < 0)
        return false;
    sockaddr_in to{};
    to.sin_family = AF_INET;
    to.sin_port = htons(port);
    if (inet_pton(AF_INET, gateway.c_str(), &to.sin_addr) != 1)
        return false;
    // Connected: the kernel hands this socket only the gateway's datagrams from that port.
    if (connect(s.fd(), reinterpret_cast<sockaddr*>(&to), sizeof to) != 0)
        return false;
    // The wait doubles after each send. With 2.5 seconds to go, requests leave at about 0, 250,
    // 750 and 1750 ms, and the last wait is cut short at the deadline. A deadline already past
    // sends nothing.
    auto wait = std::chrono::milliseconds(NatpmpClient::kFirstWait);
    while (Clock::now() < deadline) {
        // A refused earlier send shows as an error on this one; the next turn tries again.
        net::sendBytes(s.fd(), request.data(), request.size());
        const auto resendAt = std::min(deadline, Clock::now() + wait);
        wait *= 2;
        // Keeps reading until the resend time, so a datagram that `accept` turns down neither
        // triggers an early resend nor lengthens the wait.
        for (;;) {
            const auto left =
                std::chrono::duration_cast<std::chrono::milliseconds>(resendAt - Clock::now());
            if (left.count() <= 0)
                break;
            pollfd readable = net::pollEntry(s.fd(), POLLIN);
            // The cast above drops fractions of a millisecond; one more keeps the wait from ending
            // just before the resend time.
            const int ready = net::waitFor(&readable, 1, static_cast<int>(left.count()) + 1);
            if (ready < 0 && net::lastError() != net::kInterrupted)
                return false;
            // A timeout or an interrupted wait: the time left is worked out afresh at the top.
            if (ready <= 0)
                continue;
            // The longest reply either caller accepts is 16 bytes, and the spare room lets a
            // longer one show by its length.
            std::array<std::uint8_t, 64> reply{};
            const long n = net::receiveBytes(s.fd(), reply.data(), reply.size());
            if (n < 0) {
                // Nobody listens there: wait for the next send.
                if (net::lastError() == net::kPortUnreachable)
                    break;
                continue;
            }
            if (accept(reply.data(), static_cast<std::size_t>(n)))
                return true;
        }
    }
    return false;
}

} // namespace

// The address is not checked here: one that is not dotted IPv4 makes each request fail like an
// unanswered one.
NatpmpClient::NatpmpClient(std::string gateway, std::uint16_t port)
    : gateway_(std::move(gateway)), port_(port) {}

// The lambda both judges a datagram and stores what it holds. It sets `answer` exactly when it
// returns true, so the result of exchange() need not be looked at.
std::optional<NatpmpPublicAddress> NatpmpClient::publicAddress(Clock::time_point deadline) const {
    std::optional<NatpmpPublicAddress> answer;
    const auto accept = [&](const std::uint8_t* p, std::size_t n) {
        // The length is tested first, since the version, opcode and result take up the first four
        // bytes.
        if (n < 4 || p[0] != kVersion || p[1] != kAnswer + kPublicAddress)
            return false;
        const std::uint16_t result = be16(p + 2);
        // A full answer has 12 bytes. A router that rejects the version may send a shorter one,
        // which counts from 8 bytes up and carries no address.
        if (n != 12) {
            if (result != kUnsupportedVersion || n < 8)
                return false;
            answer = NatpmpPublicAddress{result, {}};
            return true;
        }
        // Bytes 8 to 11 are the address, already in the network order inet_ntop expects.
        char text[INET_ADDRSTRLEN] = {};
        inet_ntop(AF_INET, p + 8, text, sizeof text);
        // With an error result the address field means nothing, so it is left empty.
        answer = NatpmpPublicAddress{result, result == 0 ? text : ""};
        return true;
    };
    exchange(gateway_, port_, {kVersion, kPublicAddress}, accept, deadline);
    return answer;
}

std::optional<NatpmpMapping> NatpmpClient::mapTcp(std::uint16_t internalPort,
                                                  std::uint16_t externalPort,
                                                  std::uint32_t lifetime,
                                                  Clock::time_point deadline) const {
    // Bytes 2 and 3 are reserved and stay zero.
    std::vector<std::uint8_t> request(12, 0);
    request[0] = kVersion;
    request[1] = kMapTcp;
    put16(&request[4], internalPort);
    put16(&request[6], externalPort);
    put32(&request[8], lifetime);
    std::optional<NatpmpMapping> answer;
    const auto accept = [&](const std::uint8_t* p, std::size_t n) {
        if (n < 4 || p[0] != kVersion || p[1] != kAnswer + kMapTcp)
            return false;
        const std::uint16_t result = be16(p + 2);
        // Same rule as in publicAddress(), with 16 bytes for a full answer. A short rejection
        // names no port, so the requested one is filled in.
        if (n != 16) {
            if (result != kUnsupportedVersion || n < 8)
                return false;
            answer = NatpmpMapping{result, internalPort, 0, 0};
            return true;
        }
        NatpmpMapping m{result, be16(p + 8), be16(p + 10), be32(p + 12)};
        if (m.internalPort != internalPort)
            return false; // an answer about another port
        // The answer to an added mapping has a lifetime; that to a removal has none.
        if (result == 0 && (lifetime == 0) != (m.lifetime == 0))
            return false;
        // An error about this port is taken whatever its lifetime, as the check above covers only
        // successes.
        answer = m;
        return true;
    };
    exchange(gateway_, port_, request, accept, deadline);
    return answer;
}

// Codes without a text of their own keep their number, so 7 gives "NAT-PMP result 7". Callers test
// for 0 first, as success has no wording here.
std::string natpmpResultText(std::uint16_t result) {
    switch (result) {
    case 1:
        return "the router does not speak this NAT-PMP version (NAT-PMP result 1)";
    case 2:
        return "not authorized or refused (NAT-PMP result 2)";
    case 3:
        return "the router is not connected to the internet (NAT-PMP result 3)";
    case 4:
        return "the router has no room for more mappings (NAT-PMP result 4)";
    case 5:
        return "the router does not support this request (NAT-PMP result 5)";
    default:
        return "NAT-PMP result " + std::to_string(result);
    }
}

} // namespace pellory::router
