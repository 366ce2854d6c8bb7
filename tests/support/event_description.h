// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// Writes down what the decoder makes of each message, one line per event, in order.

#include "wire/decode.h"

#include <string>
#include <variant>
#include <vector>

namespace pellory::testing {

// Merges one lambda per event type into a single visitor, from which std::visit picks the overload
// matching the alternative the event holds. The using-declaration puts the inherited call
// operators into one overload set; without it the call would be ambiguous.
template <class... Handlers> struct Describe : Handlers... { using Handlers::operator()...; };
// Deduces the base list from the lambdas in the braces, whose types cannot be written out.
template <class... Handlers> Describe(Handlers...) -> Describe<Handlers...>;

inline std::string describe(const wire::Event& event) {
    return std::visit(
        Describe{
            [](const wire::Accepted&) { return std::string("accepted"); },
            [](const wire::Good&) { return std::string("confirm"); },
            [](const wire::Bad&) { return std::string("lost"); },
            [](const wire::StartCards& e) { return "cards " + std::to_string(e.mode); },
            [](const wire::StartDice&) { return std::string("dice table"); },
            [](const wire::Shuffle&) { return std::string("shuffle"); },
            [](const wire::Card& e) { return "card " + e.number; },
            [](const wire::Dice& e) { return "dice [" + e.first + "][" + e.second + "]"; },
            [](const wire::Chat& e) { return "line " + std::to_string(e.colour) + " " + e.text; },
            [](const wire::Sound& e) { return "sound " + e.path; },
            [](const wire::Address& e) { return "host " + e.text; },
            [](const wire::Url& e) { return "url " + e.text; },
            [](const wire::Unknown& e) { return "unknown " + e.text; },
        },
        event);
}

} // namespace pellory::testing
