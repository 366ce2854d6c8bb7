#pragma once

// The real routers: UPnP IGD through miniupnpc first, NAT-PMP through libnatpmp where no IGD
// answers. Only the port forwarder's thread calls these; each call is bounded to a few seconds.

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

class SystemRouterFinder : public RouterFinder {
public:
    std::unique_ptr<Router> find() override;
    std::string localAddress() override { return localIPv4(); }
};

} // namespace pellory::router
