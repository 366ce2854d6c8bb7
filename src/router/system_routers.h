#pragma once

// The real routers: UPnP IGD through miniupnpc first, NAT-PMP through libnatpmp where no IGD
// answers. Only the port forwarder's thread calls these; each call is bounded to a few seconds.
// The program loads them as a module of their own when it first looks for a router
// (router_finder.h); only localIPv4 is part of the program itself.

#include "router/router.h"

#include <memory>

namespace pellory::router {

// Looks for a UPnP IGD (waiting `discoveryMs` for answers); nullptr when none answers.
std::unique_ptr<Router> findUpnpRouter(int discoveryMs);
// Asks the default gateway over NAT-PMP (waiting at most `answerMs`); nullptr when it is silent.
std::unique_ptr<Router> findNatpmpRouter(int answerMs);

// This computer's IPv4 address on the way to the default gateway, else its first non-loopback
// one; empty when it has none. Only reads the routing table and the interfaces.
std::string localIPv4();

// What the module offers: the router that answers, UPnP first, else NAT-PMP; nullptr when none
// does. The caller owns it.
using FindRouter = Router* (*)();
inline constexpr char kFindRouter[] = "pellory_find_router";

} // namespace pellory::router
