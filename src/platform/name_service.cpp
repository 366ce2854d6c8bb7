// SPDX-License-Identifier: GPL-3.0-or-later
#include "name_service.h"

#include "platform/net/host_lookup.h"

#include <arpa/inet.h>
#include <ifaddrs.h>
#include <net/if.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <cstring>

namespace pellory {

namespace {

// Finds this machine's name and addresses and looks up other names through POSIX calls, giving
// IPv4 addresses as dotted text. A failed call leaves its code in lastError_, which a later
// success does not clear, so lastError is meaningful only right after a failure.
std::string dotted(const in_addr& address) {
    std::array<char, INET_ADDRSTRLEN> text{};
    if (inet_ntop(AF_INET, &address, text.data(), text.size()) == nullptr)
        return std::string();
    return std::string(text.data());
}

} // namespace

std::optional<std::string> PosixNameService::hostName() {
    // The classic name buffer: 80 bytes, terminator included.
    std::array<char, 80> buffer{};
    if (gethostname(buffer.data(), buffer.size()) != 0) {
        // Copied at once, since a later library call may overwrite errno.
        lastError_ = errno;
        return std::nullopt;
    }
    // gethostname need not terminate a name that fills the buffer.
    buffer.back() = '\0';
    return std::string(buffer.data());
}

int PosixNameService::lastError() {
    return lastError_;
}

std::optional<std::vector<std::string>> PosixNameService::lookUp(const std::string& name) {
    // One entry per address: without a socket type the resolver repeats each for every type.
    HostLookup how;
    how.family = AF_INET;
    how.socketType = SOCK_STREAM;
    // A failure writes lastError_ directly, and the code may be the resolver's rather than an
    // errno value.
    const std::optional<std::vector<in_addr>> found = lookUpIPv4(name, how, lastError_);
    if (!found)
        return std::nullopt;
    std::vector<std::string> addresses;
    for (const in_addr& address : *found)
        addresses.push_back(dotted(address));
    return addresses;
}

std::vector<std::string> PosixNameService::interfaceAddresses() {
    std::vector<std::string> addresses;
    ifaddrs* list = nullptr;
    if (getifaddrs(&list) != 0) {
        // The empty list returned here looks the same as having no matching interface; only
        // lastError_ changes.
        lastError_ = errno;
        return addresses;
    }
    for (const ifaddrs* entry = list; entry != nullptr; entry = entry->ifa_next) {
        // An interface can come without an address, so null is tested before the family is read.
        // The family test is what makes the cast to sockaddr_in below valid.
        if (entry->ifa_addr == nullptr || entry->ifa_addr->sa_family != AF_INET)
            continue;
        if ((entry->ifa_flags & IFF_UP) == 0 || (entry->ifa_flags & IFF_LOOPBACK) != 0)
            continue;
        const auto* ipv4 = reinterpret_cast<const sockaddr_in*>(entry->ifa_addr);
        addresses.push_back(dotted(ipv4->sin_addr));
    }
    // The addresses live inside the list, so it is freed only after they were copied into text.
    freeifaddrs(list);
    return addresses;
}

} // namespace pellory
