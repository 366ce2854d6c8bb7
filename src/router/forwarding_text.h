#pragma once

// The Internet Address dialog's words for each forwarding state, in plain language: the address
// to tell the partner, a headline, and what to do.

#include "router/forwarding_state.h"

#include <string>

namespace pellory::router {

struct ForwardingText {
    std::string address; // the address to tell the partner; empty when there is none to give
    std::string headline;
    std::string details;
};

ForwardingText describe(const ForwardingState& state);

} // namespace pellory::router
