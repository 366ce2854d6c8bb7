// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// One message's bytes to what they say, as a typed event. What an event means, and what is
// shown for it, is decided by whoever receives it.

#include "platform/text.h"

#include <cstdint>
#include <string_view>
#include <variant>

namespace pellory::wire {

struct Accepted {};
struct Good {};
struct Bad {};
struct StartCards {
    std::int32_t mode = 0; // 1 for one deck, 2 for a split deck
};
struct StartDice {};
struct Shuffle {};
struct Card {
    Text number; // everything after the letter, of any length
};
struct Dice {
    Text first; // empty where the byte is missing or holds code 0
    Text second;
};
struct Chat {
    std::int32_t colour = 0;
    Text text;
};
struct Sound {
    Text path; // the sender's full path
};
struct Address {
    Text text;
};
struct Url {
    Text text;
};
// Nothing this program knows, the empty text included.
struct Unknown {
    Text text;
};

using Event = std::variant<Accepted, Good, Bad, StartCards, StartDice, Shuffle, Card, Dice, Chat,
                           Sound, Address, Url, Unknown>;

// A fixed word counts only as the whole text, byte for byte; any other message is known by its
// leading letter. A chat whose length or colour is not a number fails with the conversion error,
// the length's first.
Event decode(std::string_view message);

// Slicing, positions counted from 1 with the leading letter at 1.
// The part from position p to the end; empty when the text is shorter than p.
Text fromPosition(std::string_view text, std::size_t p);
// The one character at position p; empty beyond the end or where it holds code 0.
Text characterAt(std::string_view text, std::size_t p);

} // namespace pellory::wire
