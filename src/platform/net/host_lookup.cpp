// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/net/host_lookup.h"

#include "platform/net/socket_calls.h"

#ifndef _WIN32
#include <netdb.h>
#endif

#include <cctype>
#include <cerrno>

namespace pellory {

// Turns host names into IPv4 addresses and port texts into port numbers, asking the system's
// resolver and service table. Failure comes back as an empty optional, which differs from an empty
// address list: there the lookup succeeded but no entry was IPv4.
std::optional<std::vector<in_addr>> lookUpIPv4(const std::string& name, const HostLookup& how,
                                               int& error) {
    net::startNetwork();
    addrinfo hints{};
    hints.ai_family = how.family;
    hints.ai_socktype = how.socketType;
    hints.ai_flags = how.configuredKindsOnly ? AI_ADDRCONFIG : 0;
    addrinfo* found = nullptr;
    int status = getaddrinfo(name.c_str(), nullptr, &hints, &found);
    if (status == EAI_BADFLAGS && how.configuredKindsOnly) {
        // Only the flag is dropped; family and socket type still apply to the second try.
        hints.ai_flags = 0;
        status = getaddrinfo(name.c_str(), nullptr, &hints, &found);
    }
    if (status != 0) {
#ifdef _WIN32
        error = status;
#else
        // EAI_SYSTEM only says that the cause is in errno, so errno is stored in its place.
        error = status == EAI_SYSTEM ? errno : status;
#endif
        return std::nullopt;
    }
    std::vector<in_addr> addresses;
    for (const addrinfo* entry = found; entry != nullptr; entry = entry->ai_next) {
        // AF_UNSPEC can also bring IPv6 entries, for which the cast below would be wrong.
        if (entry->ai_family != AF_INET || entry->ai_addr == nullptr)
            continue;
        addresses.push_back(reinterpret_cast<const sockaddr_in*>(entry->ai_addr)->sin_addr);
    }
    freeaddrinfo(found);
    return addresses;
}

std::optional<std::uint16_t> portNumber(const std::string& text) {
    if (!text.empty() && std::isdigit(static_cast<unsigned char>(text.front()))) {
        unsigned long value = 0;
        for (char c : text) {
            if (!std::isdigit(static_cast<unsigned char>(c)))
                break;
            value = value * 10 + static_cast<unsigned long>(c - '0');
            // Testing after each digit stops a long text before value can overflow. "80abc" gives
            // 80, "65536" gives nothing.
            if (value > 65535)
                return std::nullopt;
        }
        return static_cast<std::uint16_t>(value);
    }
    net::startNetwork();
    // An empty text also comes here. The service's port is in network byte order, hence ntohs.
    if (const servent* service = getservbyname(text.c_str(), "tcp"))
        return ntohs(static_cast<std::uint16_t>(service->s_port));
    return std::nullopt;
}

} // namespace pellory
