#pragma once

// What the router made of our request to forward the hosting port: what the Internet Address
// dialog shows.

#include <cstdint>
#include <string>

namespace pellory::router {

enum class ForwardingStatus {
    NotHosting,  // nothing asked: no game is hosted
    SwitchedOff, // hosting, but the player turned automatic forwarding off
    Searching,   // looking for the router and asking it
    Forwarded,   // the router forwards the port to this computer
    NoRouter,    // neither UPnP nor NAT-PMP answered
    Refused,     // the router answered no
    Conflict,    // the router forwards the port to another computer already
    ProviderNat, // forwarded, but the router's own internet address is private or shared
};

struct ForwardingState {
    ForwardingStatus status = ForwardingStatus::NotHosting;
    std::string externalAddress; // the router's internet address; empty when unknown
    std::string localAddress;    // this computer's address inside the home network
    std::uint16_t port = 0;
    std::string reason; // the router's own words when it said no
    std::string method; // "UPnP" or "NAT-PMP", once a router answered
};

} // namespace pellory::router
