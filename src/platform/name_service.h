// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// The machine's own name and addresses, behind an interface so tests can fake them.

#include <optional>
#include <string>
#include <vector>

namespace pellory {

class NameService {
public:
    virtual ~NameService() = default;
    // The local host name, or nothing when it cannot be obtained.
    virtual std::optional<std::string> hostName() = 0;
    // The last socket error code, for the diagnostic line.
    virtual int lastError() = 0;
    // The IPv4 addresses of a name as dotted text in the resolver's order, or nothing when the
    // lookup fails.
    virtual std::optional<std::vector<std::string>> lookUp(const std::string& name) = 0;
    // Dotted addresses of the up, non-loopback IPv4 interfaces, in their order.
    virtual std::vector<std::string> interfaceAddresses() = 0;
};

#ifdef _WIN32
// gethostname and getaddrinfo of Winsock, GetAdaptersAddresses.
class WindowsNameService final : public NameService {
public:
    std::optional<std::string> hostName() override;
    int lastError() override;
    std::optional<std::vector<std::string>> lookUp(const std::string& name) override;
    std::vector<std::string> interfaceAddresses() override;

private:
    int lastError_ = 0;
};
using SystemNameService = WindowsNameService;
#else
// gethostname, getaddrinfo and getifaddrs.
class PosixNameService final : public NameService {
public:
    std::optional<std::string> hostName() override;
    int lastError() override;
    std::optional<std::vector<std::string>> lookUp(const std::string& name) override;
    std::vector<std::string> interfaceAddresses() override;

private:
    int lastError_ = 0;
};
using SystemNameService = PosixNameService;
#endif

} // namespace pellory
