// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// The steps of the session, which the session raises and the window shows, and what the status
// line says at each. What each step sets on the controls is the window's (app/control_states.h).

#include "platform/text.h"

namespace pellory {

enum class Transition {
    Start,
    Connecting,
    Hosting,
    HostAccepts,
    ClientConnected,
    HostConnected,
    Cancel,
    Disconnect,
};

// The status line at a transition. Stored texts go into statusText and are shown; shown-only texts
// leave statusText as it was. The connected texts are followed by an address.
struct StatusChange {
    enum class Kind { Unchanged, Stored, ShownOnly } kind = Kind::Unchanged;
    Text text;
};
StatusChange statusOf(Transition transition);

inline constexpr const char* kOfflineStatus = "Now in OFFLINE mode";

} // namespace pellory
