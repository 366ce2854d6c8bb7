// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// Addresses that no partner on the internet can reach: the private ranges, the providers' shared
// range 100.64/10, the documentation TEST-NETs and the other special-use IPv4 blocks. A router
// whose internet address is one of these sits behind the provider's own NAT.

#include <string_view>

namespace pellory::router {

// True for a dotted IPv4 address in a reserved block; false for a public one. A text that is no
// IPv4 address counts as reserved: nobody can be told to connect to it.
bool isReservedIPv4(std::string_view address);

} // namespace pellory::router
