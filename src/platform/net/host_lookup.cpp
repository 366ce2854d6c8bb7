#include "platform/net/host_lookup.h"

#include <netdb.h>
#include <sys/socket.h>

#include <cerrno>

namespace pellory {

std::optional<std::vector<in_addr>> lookUpIPv4(const std::string& name, const HostLookup& how,
                                               int& error) {
    addrinfo hints{};
    hints.ai_family = how.family;
    hints.ai_socktype = how.socketType;
    hints.ai_flags = how.configuredKindsOnly ? AI_ADDRCONFIG : 0;
    addrinfo* found = nullptr;
    int status = getaddrinfo(name.c_str(), nullptr, &hints, &found);
    if (status == EAI_BADFLAGS && how.configuredKindsOnly) {
        hints.ai_flags = 0;
        status = getaddrinfo(name.c_str(), nullptr, &hints, &found);
    }
    if (status != 0) {
        error = status == EAI_SYSTEM ? errno : status;
        return std::nullopt;
    }
    std::vector<in_addr> addresses;
    for (const addrinfo* entry = found; entry != nullptr; entry = entry->ai_next) {
        if (entry->ai_family != AF_INET || entry->ai_addr == nullptr)
            continue;
        addresses.push_back(reinterpret_cast<const sockaddr_in*>(entry->ai_addr)->sin_addr);
    }
    freeaddrinfo(found);
    return addresses;
}

} // namespace pellory
