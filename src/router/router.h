// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// The home router as the port forwarder sees it, behind one small interface: the real ones speak
// UPnP IGD or NAT-PMP, and the tests put a scripted one in their place. Every call may block for
// a few seconds at most; the forwarder makes them on its own thread only.

#include <chrono>
#include <cstdint>
#include <memory>
#include <string>

namespace pellory::router {

struct RouterAnswer {
    enum class Kind {
        Done,
        Refused,  // the router said no
        Conflict, // the port is forwarded to another computer already
        Silent,   // no usable answer came
        // The router keeps only mappings without a lease, which would outlive the program: we
        // never ask for one.
        PermanentOnly,
    };
    Kind kind = Kind::Silent;
    std::string reason; // the router's words, or what went wrong
};

class Router {
public:
    virtual ~Router() = default;
    virtual std::string method() const = 0;       // "UPnP", "NAT-PMP"
    virtual std::string localAddress() const = 0; // this computer's address towards the router
    // Forwards the TCP port to this computer for the lease (renewing is asking again).
    virtual RouterAnswer addMapping(std::uint16_t port, std::chrono::seconds lease) = 0;
    virtual RouterAnswer removeMapping(std::uint16_t port) = 0;
    // The computer the TCP port is forwarded to now, where the router tells; empty when it does
    // not say. Asked before removing a mapping an earlier run left, which may be another's now.
    virtual std::string mappedClient(std::uint16_t /*port*/) { return {}; }
    // The router's internet address; empty when it did not say.
    virtual std::string externalAddress() = 0;
};

class RouterFinder {
public:
    virtual ~RouterFinder() = default;
    // The router that answers on this network, or nullptr when none did. Bounded in time (about
    // 10 s); may be called again from another thread while an earlier call still runs.
    virtual std::unique_ptr<Router> find() = 0;
    // This computer's address for the manual steps when no router answers; sends nothing.
    virtual std::string localAddress() = 0;
};

} // namespace pellory::router
