// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// A small NAT-PMP client over UDP (RFC 6886), so the program needs no library for it on any
// system. Each request goes out from a socket of its own, connected to the router's port: only
// the router's datagrams to this request's socket are read, and of those only an answer to this
// very request (its opcode, its internal port, a mapping for an added and none for a removed
// one). A reply to an earlier request, replayed or late, is ignored. The request is sent again
// after 250 ms, then after twice as long each time, until the deadline.

#include <chrono>
#include <cstdint>
#include <optional>
#include <string>

namespace pellory::router {

struct NatpmpPublicAddress {
    std::uint16_t result = 0; // 0: success
    std::string address;      // dotted, as the router gave it
};

struct NatpmpMapping {
    std::uint16_t result = 0; // 0: success
    std::uint16_t internalPort = 0;
    std::uint16_t externalPort = 0;
    std::uint32_t lifetime = 0;
};

class NatpmpClient {
public:
    using Clock = std::chrono::steady_clock;

    // `gateway`: the router's dotted IPv4 address; `port` is 5351 but for tests.
    explicit NatpmpClient(std::string gateway, std::uint16_t port = 5351);

    // nullopt: no answer to this request before the deadline.
    std::optional<NatpmpPublicAddress> publicAddress(Clock::time_point deadline) const;
    // TCP; lifetime 0 removes the mapping of `internalPort`.
    std::optional<NatpmpMapping> mapTcp(std::uint16_t internalPort, std::uint16_t externalPort,
                                        std::uint32_t lifetime, Clock::time_point deadline) const;

    static constexpr std::chrono::milliseconds kFirstWait{250};

private:
    std::string gateway_;
    std::uint16_t port_;
};

// The router's words for a NAT-PMP result code.
std::string natpmpResultText(std::uint16_t result);

} // namespace pellory::router
