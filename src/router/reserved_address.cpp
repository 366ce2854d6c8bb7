// SPDX-License-Identifier: GPL-3.0-or-later
#include "router/reserved_address.h"

#include "platform/net/socket_calls.h"

#include <array>
#include <cstdint>
#include <string>

namespace pellory::router {

namespace {

struct Block {
    std::uint32_t network;
    int prefix;
};

constexpr std::uint32_t ip(std::uint32_t a, std::uint32_t b, std::uint32_t c, std::uint32_t d) {
    return (a << 24) | (b << 16) | (c << 8) | d;
}

// The IANA special-purpose blocks that are never reachable from the internet.
constexpr std::array kReserved{
    Block{ip(0, 0, 0, 0), 8},       // "this network"
    Block{ip(10, 0, 0, 0), 8},      // private
    Block{ip(100, 64, 0, 0), 10},   // shared address space of the providers' NAT
    Block{ip(127, 0, 0, 0), 8},     // loopback
    Block{ip(169, 254, 0, 0), 16},  // link-local
    Block{ip(172, 16, 0, 0), 12},   // private
    Block{ip(192, 0, 0, 0), 24},    // protocol assignments
    Block{ip(192, 0, 2, 0), 24},    // TEST-NET-1
    Block{ip(192, 88, 99, 0), 24},  // former 6to4 relays
    Block{ip(192, 168, 0, 0), 16},  // private
    Block{ip(198, 18, 0, 0), 15},   // benchmarking
    Block{ip(198, 51, 100, 0), 24}, // TEST-NET-2
    Block{ip(203, 0, 113, 0), 24},  // TEST-NET-3
    Block{ip(224, 0, 0, 0), 4},     // multicast
    Block{ip(240, 0, 0, 0), 4},     // future use and broadcast
};

} // namespace

bool isReservedIPv4(std::string_view address) {
    in_addr parsed{};
    if (inet_pton(AF_INET, std::string(address).c_str(), &parsed) != 1)
        return true;
    const std::uint32_t value = ntohl(parsed.s_addr);
    for (const Block& block : kReserved) {
        const std::uint32_t mask = ~std::uint32_t{0} << (32 - block.prefix);
        if ((value & mask) == block.network)
            return true;
    }
    return false;
}

} // namespace pellory::router
