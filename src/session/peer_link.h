// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// The one thing a game or sharing subsystem may do with the connection: hand a message to it.
// The session picks the socket; while offline the message goes nowhere.

#include "platform/text.h"

namespace pellory {

class PeerLink {
public:
    virtual ~PeerLink() = default;
    virtual void send(const Text& message) = 0;
};

} // namespace pellory
