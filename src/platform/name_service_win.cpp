// SPDX-License-Identifier: GPL-3.0-or-later
#include "name_service.h"

#include "platform/net/host_lookup.h"
#include "platform/net/socket_calls.h"

#include <iphlpapi.h>

#include <array>

namespace pellory {

namespace {

// Finds this machine's name and addresses and looks up other names through Winsock and the IP
// Helper library, giving IPv4 addresses as dotted text. Failures share lastError_, which success
// leaves untouched, so it is to be read right after a failed call.
std::string dotted(const in_addr& address) {
    std::array<char, INET_ADDRSTRLEN> text{};
    if (inet_ntop(AF_INET, &address, text.data(), text.size()) == nullptr)
        return std::string();
    return std::string(text.data());
}

} // namespace

std::optional<std::string> WindowsNameService::hostName() {
    // The classic name buffer: 80 bytes, terminator included.
    std::array<char, 80> buffer{};
    // Winsock calls fail until the library is started, so the start comes first and a failed start
    // skips gethostname.
    if (!net::startNetwork() || gethostname(buffer.data(), static_cast<int>(buffer.size())) != 0) {
        lastError_ = WSAGetLastError();
        return std::nullopt;
    }
    buffer.back() = '\0';
    return std::string(buffer.data());
}

int WindowsNameService::lastError() {
    return lastError_;
}

std::optional<std::vector<std::string>> WindowsNameService::lookUp(const std::string& name) {
    // One entry per address: without a socket type the resolver repeats each for every type.
    HostLookup how;
    how.family = AF_INET;
    how.socketType = SOCK_STREAM;
    const std::optional<std::vector<in_addr>> found = lookUpIPv4(name, how, lastError_);
    if (!found)
        return std::nullopt;
    std::vector<std::string> addresses;
    for (const in_addr& address : *found)
        addresses.push_back(dotted(address));
    return addresses;
}

std::vector<std::string> WindowsNameService::interfaceAddresses() {
    std::vector<std::string> addresses;
    ULONG size = 16 * 1024;
    std::vector<unsigned char> buffer;
    // Starting from the overflow code lets the loop condition admit the first pass.
    ULONG result = ERROR_BUFFER_OVERFLOW;
    for (int attempt = 0; attempt < 3 && result == ERROR_BUFFER_OVERFLOW; ++attempt) {
        buffer.resize(size);
        // When the buffer is too small, the call writes the needed size into size and the next
        // pass grows to it: if 20000 bytes are needed, the first pass with 16384 overflows and the
        // second fits. The adapters may change between calls, hence a third try.
        result =
            GetAdaptersAddresses(AF_INET, GAA_FLAG_SKIP_ANYCAST | GAA_FLAG_SKIP_MULTICAST, nullptr,
                                 reinterpret_cast<IP_ADAPTER_ADDRESSES*>(buffer.data()), &size);
    }
    if (result != ERROR_SUCCESS) {
        // This call returns its error code instead of setting the one WSAGetLastError reads. A
        // third overflow ends here too.
        lastError_ = static_cast<int>(result);
        return addresses;
    }
    // The adapter and address records are linked by pointers into buffer, so it must not be
    // resized during this walk.
    for (auto* adapter = reinterpret_cast<IP_ADAPTER_ADDRESSES*>(buffer.data()); adapter != nullptr;
         adapter = adapter->Next) {
        if (adapter->OperStatus != IfOperStatusUp || adapter->IfType == IF_TYPE_SOFTWARE_LOOPBACK)
            continue;
        for (auto* entry = adapter->FirstUnicastAddress; entry != nullptr; entry = entry->Next) {
            const sockaddr* address = entry->Address.lpSockaddr;
            if (address == nullptr || address->sa_family != AF_INET)
                continue;
            addresses.push_back(dotted(reinterpret_cast<const sockaddr_in*>(address)->sin_addr));
        }
    }
    return addresses;
}

} // namespace pellory
