// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// The UPnP search: one M-SEARCH for an internet gateway, the answers' LOCATIONs collected for a
// short listening time. A network full of answers costs that time and a few candidates, never
// more: those at the default gateway's address come first, and at most `maxDevices` are kept.

#include <chrono>
#include <cstdint>
#include <string>
#include <vector>

namespace pellory::router {

struct SsdpSearch {
    std::string target = "239.255.255.250"; // a unicast address for tests
    std::uint16_t port = 1900;
    std::chrono::milliseconds listen{2000};
    std::size_t maxDevices = 3;
    std::string preferredHost; // the default gateway: its devices come first
};

// The devices' description URLs ("http://A.B.C.D:port/path" only), first answers first.
std::vector<std::string> searchDevices(const SsdpSearch& search,
                                       std::chrono::steady_clock::time_point deadline);

} // namespace pellory::router
