// SPDX-License-Identifier: GPL-3.0-or-later
#include "router/system_routers.h"

#include <arpa/inet.h>
#include <ifaddrs.h>
#include <net/if.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <fstream>
#include <sstream>
#include <string>

namespace pellory::router {

namespace {

// The default gateway from the kernel's routing table; 0 when there is none.
in_addr_t defaultGateway() {
    // If the table cannot be opened, both reads fail and the function returns 0, the same as
    // having no default route.
    std::ifstream table("/proc/net/route");
    std::string line;
    std::getline(table, line); // the column names
    while (std::getline(table, line)) {
        std::istringstream fields(line);
        std::string name, destination, gateway;
        if (fields >> name >> destination >> gateway && destination == "00000000")
            return static_cast<in_addr_t>(std::stoul(gateway, nullptr, 16));
    }
    return 0;
}

std::string text(in_addr address) {
    char buffer[INET_ADDRSTRLEN] = {};
    inet_ntop(AF_INET, &address, buffer, sizeof buffer);
    return buffer;
}

// Connecting a datagram socket only chooses the route and the source address; nothing is sent.
std::string sourceTowards(in_addr_t gateway) {
    const int fd = socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0);
    if (fd < 0)
        return {};
    sockaddr_in to{};
    to.sin_family = AF_INET;
    // No service has to listen on this port, since no datagram goes out.
    to.sin_port = htons(5351);
    to.sin_addr.s_addr = gateway;
    sockaddr_in from{};
    socklen_t length = sizeof from;
    std::string result;
    // After connect the kernel has bound a source address, which getsockname reads back. If either
    // call fails, the result stays empty and the socket is still closed below.
    if (connect(fd, reinterpret_cast<sockaddr*>(&to), sizeof to) == 0 &&
        getsockname(fd, reinterpret_cast<sockaddr*>(&from), &length) == 0)
        result = text(from.sin_addr);
    close(fd);
    return result;
}

std::string firstInterfaceAddress() {
    ifaddrs* list = nullptr;
    if (getifaddrs(&list) != 0)
        return {};
    std::string result;
    for (ifaddrs* entry = list; entry != nullptr && result.empty(); entry = entry->ifa_next) {
        // An interface without an address has a null ifa_addr, so this test must come before the
        // family is read.
        if (entry->ifa_addr == nullptr || entry->ifa_addr->sa_family != AF_INET)
            continue;
        if ((entry->ifa_flags & IFF_UP) == 0 || (entry->ifa_flags & IFF_LOOPBACK) != 0)
            continue;
        result = text(reinterpret_cast<sockaddr_in*>(entry->ifa_addr)->sin_addr);
    }
    // The entries belong to the list, so it is freed only after the address has been turned into
    // text.
    freeifaddrs(list);
    return result;
}

} // namespace

std::string defaultGatewayIPv4() {
    const in_addr_t gateway = defaultGateway();
    return gateway == 0 ? std::string() : text(in_addr{gateway});
}

// Accepts a dotted address only: a host name fails inet_pton and gives an empty string, with no
// name lookup.
std::string localIPv4Towards(const std::string& host) {
    in_addr address{};
    if (inet_pton(AF_INET, host.c_str(), &address) != 1)
        return {};
    return sourceTowards(address.s_addr);
}

// With several interfaces, the one that routes to the gateway wins. The first interface that is up
// is only the fallback, for when there is no default route or no source address could be found.
std::string localIPv4() {
    if (const in_addr_t gateway = defaultGateway(); gateway != 0) {
        if (std::string address = sourceTowards(gateway); !address.empty())
            return address;
    }
    return firstInterfaceAddress();
}

} // namespace pellory::router
