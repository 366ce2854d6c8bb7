// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// The real routers: UPnP IGD first (miniupnpc parses its XML; the search and the HTTP are our
// own, bounded in time and size), NAT-PMP (our own client) where no IGD answers. Every call is
// bounded to a few seconds.
// The program loads them as a module of their own when it first looks for a router
// (router_finder.h); only localIPv4 is part of the program itself.

#include "router/router.h"

#include <chrono>
#include <memory>
#include <string>

namespace pellory::router {

// Looks for a UPnP IGD until the deadline: listens to the search's answers for 2 s, then reads
// the descriptions of at most 3 devices; nullptr when none is an IGD.
std::unique_ptr<Router> findUpnpRouter(std::chrono::steady_clock::time_point deadline);
// Asks the default gateway over NAT-PMP until the deadline; nullptr when it is silent.
std::unique_ptr<Router> findNatpmpRouter(std::chrono::steady_clock::time_point deadline);

// This computer's IPv4 address on the way to the default gateway, else its first non-loopback
// one; empty when it has none. Only reads the routing table and the interfaces.
std::string localIPv4();
// The default gateway's dotted address; empty when there is none.
std::string defaultGatewayIPv4();
// This computer's address on the way to `host`; empty when there is no route.
std::string localIPv4Towards(const std::string& host);

// What the module offers: the router that answers, UPnP first, else NAT-PMP; nullptr when none
// does, all within `budgetMs`. The caller owns it. Safe to call from several threads at once.
using FindRouter = Router* (*)(int budgetMs);
inline constexpr int kSearchBudgetMs = 10000;
inline constexpr char kFindRouter[] = "pellory_find_router";

} // namespace pellory::router
