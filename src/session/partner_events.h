// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// Where the session hands each of the partner's messages that a game or sharing subsystem owns.
// The session keeps the connection's own messages (the handshake, a card's answer); every
// handler here is needed.

#include "platform/text.h"

#include <cstdint>
#include <functional>

namespace pellory {

struct PartnerEvents {
    std::function<void()> transmissionLost;            // "BAD"
    std::function<void()> ownCardConfirmed;            // "GOOD"
    std::function<void(std::int32_t mode)> startCards; // "START_CARDS1/2"
    std::function<void()> startDice;                   // "START_DICE"
    std::function<void()> shuffle;                     // "SHUFFLE"
    std::function<void(const Text& number)> partnerCard;
    std::function<void(const Text& first, const Text& second)> dice;
    std::function<void(std::int32_t colour, const Text& text)> chatLine;
    std::function<void(const Text& senderPath)> sound;
    std::function<void(const Text& address)> url;
};

} // namespace pellory
