// SPDX-License-Identifier: GPL-3.0-or-later
#include "cards/card_names.h"

#include <array>
#include <string_view>

namespace pellory {

namespace {

// Builds a card's spoken name from its catalogue rank and suit, giving the empty text when either
// is not recognised.
constexpr std::array<std::string_view, 13> kRanks = {"ace",  "two",   "three", "four", "five",
                                                     "six",  "seven", "eight", "nine", "ten",
                                                     "jack", "queen", "king"};

} // namespace

Text spokenCardName(const CatalogueEntry& entry) {
    if (entry.rank < 1 || entry.rank > 13)
        return {};
    Text suit;
    if (entry.suit == "Spades")
        suit = "spades";
    else if (entry.suit == "Hearts")
        suit = "hearts";
    else if (entry.suit == "Clubs")
        suit = "clubs";
    else if (entry.suit == "Mines")
        suit = "diamonds";
    else
        return {};
    // Ranks count from 1 and the array from 0, so rank 12 reads slot 11 and, with suit "Mines",
    // gives "queen of diamonds".
    return Text(kRanks[static_cast<std::size_t>(entry.rank - 1)]) + " of " + suit;
}

} // namespace pellory
