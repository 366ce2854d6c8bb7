// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// The Internet Address dialog's words for each forwarding state, in plain language: the address
// to tell the partner, a headline, and what to do.

#include "router/forwarding_state.h"

#include <string>

namespace pellory::router {

struct ForwardingText {
    std::string label;     // what the address is
    std::string address;   // the router's internet address; empty when there is none to give
    bool copyable = false; // worth telling the partner
    std::string headline;
    std::string details;
};

ForwardingText describe(const ForwardingState& state);

} // namespace pellory::router
