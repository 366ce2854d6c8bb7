// SPDX-License-Identifier: GPL-3.0-or-later
// This computer's IPv4 addresses on Windows: the adapters and their gateways from
// GetAdaptersAddresses, the route towards a host from a connected datagram socket.

#include "platform/net/socket_calls.h"
#include "router/system_routers.h"

#include <iphlpapi.h>

#include <vector>

namespace pellory::router {

namespace {

std::string text(in_addr address) {
    char buffer[INET_ADDRSTRLEN] = {};
    inet_ntop(AF_INET, &address, buffer, sizeof buffer);
    return buffer;
}

// The adapters that are up, with their IPv4 addresses and gateways; empty when there are none.
std::vector<unsigned char> adapters() {
    // Both input and output: when the buffer is too small, the call writes the size it needs here,
    // and the next turn resizes to that.
    ULONG size = 16 * 1024;
    std::vector<unsigned char> buffer;
    // The adapter list can grow between two calls, so even the size just reported may be too
    // small; the bound keeps this from repeating without end.
    for (int attempt = 0; attempt < 3; ++attempt) {
        buffer.resize(size);
        const ULONG result = GetAdaptersAddresses(
            AF_INET, GAA_FLAG_INCLUDE_GATEWAYS | GAA_FLAG_SKIP_ANYCAST | GAA_FLAG_SKIP_MULTICAST,
            nullptr, reinterpret_cast<IP_ADAPTER_ADDRESSES*>(buffer.data()), &size);
        // The entries point at each other inside this buffer. Returning the local vector hands
        // over its storage, so those pointers stay valid; a copy of the bytes would still point
        // into the old storage.
        if (result == ERROR_SUCCESS)
            return buffer;
        // Only a short buffer is cured by another try; any other error ends in an empty result.
        if (result != ERROR_BUFFER_OVERFLOW)
            break;
    }
    return {};
}

// Calls `visit` for each adapter that is up and not loopback, until it returns true. The buffer
// lives only as long as this call, so a visitor must copy out what it wants to keep.
template <class Visit> void eachAdapter(Visit visit) {
    std::vector<unsigned char> buffer = adapters();
    if (buffer.empty())
        return;
    for (auto* adapter = reinterpret_cast<IP_ADAPTER_ADDRESSES*>(buffer.data()); adapter != nullptr;
         adapter = adapter->Next) {
        if (adapter->OperStatus != IfOperStatusUp || adapter->IfType == IF_TYPE_SOFTWARE_LOOPBACK)
            continue;
        if (visit(*adapter))
            return;
    }
}

in_addr firstIPv4(const SOCKET_ADDRESS& address) {
    if (address.lpSockaddr == nullptr || address.lpSockaddr->sa_family != AF_INET)
        return in_addr{};
    return reinterpret_cast<const sockaddr_in*>(address.lpSockaddr)->sin_addr;
}

// The first gateway of an adapter that is up; 0 when there is none.
std::uint32_t defaultGateway() {
    std::uint32_t gateway = 0;
    eachAdapter([&](const IP_ADAPTER_ADDRESSES& adapter) {
        for (auto* entry = adapter.FirstGatewayAddress; entry != nullptr; entry = entry->Next) {
            gateway = firstIPv4(entry->Address).s_addr;
            // True ends the walk over the adapters too, not just this list, so a later adapter
            // cannot overwrite the gateway found.
            if (gateway != 0)
                return true;
        }
        return false;
    });
    return gateway;
}

// Connecting a datagram socket only chooses the route and the source address; nothing is sent.
std::string sourceTowards(std::uint32_t host) {
    const int fd = net::openSocket(SOCK_DGRAM, false);
    if (fd < 0)
        return {};
    sockaddr_in to{};
    to.sin_family = AF_INET;
    to.sin_port = htons(5351);
    to.sin_addr.s_addr = host;
    sockaddr_in from{};
    // Winsock's getsockname takes an int for the length, where POSIX has socklen_t.
    int length = sizeof from;
    std::string result;
    const auto socket = static_cast<SOCKET>(fd);
    if (connect(socket, reinterpret_cast<sockaddr*>(&to), sizeof to) == 0 &&
        getsockname(socket, reinterpret_cast<sockaddr*>(&from), &length) == 0 &&
        from.sin_addr.s_addr != 0)
        result = text(from.sin_addr);
    net::closeSocket(fd);
    return result;
}

// Takes the first IPv4 address in the order Windows lists the adapters; empty when no adapter has
// one.
std::string firstInterfaceAddress() {
    std::string result;
    eachAdapter([&](const IP_ADAPTER_ADDRESSES& adapter) {
        for (auto* entry = adapter.FirstUnicastAddress; entry != nullptr; entry = entry->Next) {
            const in_addr address = firstIPv4(entry->Address);
            if (address.s_addr != 0) {
                result = text(address);
                return true;
            }
        }
        return false;
    });
    return result;
}

} // namespace

std::string defaultGatewayIPv4() {
    const std::uint32_t gateway = defaultGateway();
    if (gateway == 0)
        return {};
    in_addr address{};
    address.s_addr = gateway;
    return text(address);
}

// Only a dotted address is accepted; a host name gives an empty string.
std::string localIPv4Towards(const std::string& host) {
    in_addr address{};
    if (inet_pton(AF_INET, host.c_str(), &address) != 1)
        return {};
    return sourceTowards(address.s_addr);
}

// Asks the route to the gateway first, so that with several adapters the address is the one the
// router sees; the first adapter's address serves when that gives nothing.
std::string localIPv4() {
    if (const std::uint32_t gateway = defaultGateway(); gateway != 0) {
        if (std::string address = sourceTowards(gateway); !address.empty())
            return address;
    }
    return firstInterfaceAddress();
}

} // namespace pellory::router
