// SPDX-License-Identifier: GPL-3.0-or-later
#include "connection_states.h"

namespace pellory {

// Maps each session step to its status text and to whether that text is stored, just shown, or
// left alone; the two connected texts end in a space so the address can follow directly.
StatusChange statusOf(Transition transition) {
    using K = StatusChange::Kind;
    switch (transition) {
    case Transition::Start:
    case Transition::Cancel:
    case Transition::Disconnect:
        return {K::Stored, kOfflineStatus};
    case Transition::Connecting:
        return {K::ShownOnly, "CONNECTING:  Attempting to connect to remote host..."};
    case Transition::Hosting:
        return {K::ShownOnly, "HOSTING:  Waiting for players to join..."};
    case Transition::HostAccepts:
        return {K::Unchanged, {}};
    case Transition::ClientConnected:
        return {K::Stored, "Connected to host at IP "};
    case Transition::HostConnected:
        return {K::Stored, "Hosting client from IP "};
    }
    // Reached just for a value outside the enumeration; the default result leaves the status line
    // unchanged.
    return {};
}

} // namespace pellory
