// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// What the router made of our request to forward the hosting port: what the Internet Address
// dialog shows.

#include <cstdint>
#include <string>

namespace pellory::router {

enum class ForwardingStatus {
    NotHosting,      // nothing asked: no game is hosted
    SwitchedOff,     // hosting, but the player turned automatic forwarding off
    Searching,       // looking for the router and asking it
    Forwarded,       // the router forwards the port to this computer
    NoRouter,        // neither UPnP nor NAT-PMP answered
    Refused,         // the router answered no
    Conflict,        // the router forwards the port to another computer already
    ProviderNat,     // forwarded, but the router's own internet address is private or shared
    NoUsableAddress, // forwarded, but what the router gave as its address is none to tell:
                     // 0.0.0.0, multicast, broadcast, or no dotted IPv4 address at all
    PermanentOnly,   // the router would forward only for good, which we never ask for
};

struct ForwardingState {
    ForwardingStatus status = ForwardingStatus::NotHosting;
    std::string externalAddress; // the router's internet address, dotted; empty when unknown
    std::string localAddress;    // this computer's address inside the home network
    std::uint16_t port = 0;
    std::string reason; // the router's own words when it said no, without control characters
    std::string method; // "UPnP" or "NAT-PMP", once a router answered
};

} // namespace pellory::router
