// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// The one place a host name becomes IPv4 addresses (getaddrinfo).

#ifdef _WIN32
#include <winsock2.h>
#else
#include <netinet/in.h>
#endif

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace pellory {

struct HostLookup {
    // The resolver's hints: AF_INET asks for IPv4 only; AF_UNSPEC for whatever this machine
    // has, of which the IPv4 addresses are kept.
    int family = AF_INET;
    int socketType = 0; // 0: every type, so each address may come once per type
    // Asks only for the kinds of address this machine has configured; dropped for a resolver
    // that does not know the flag.
    bool configuredKindsOnly = false;
};

// The IPv4 addresses of name in the resolver's order, or nothing when the lookup fails; error
// then holds errno for a system failure, else the resolver's own code.
std::optional<std::vector<in_addr>> lookUpIPv4(const std::string& name, const HostLookup& how,
                                               int& error);

// A port text that begins with a digit is a number (its leading digits; nothing above 65535);
// any other is a TCP service name.
std::optional<std::uint16_t> portNumber(const std::string& text);

} // namespace pellory
