// SPDX-License-Identifier: GPL-3.0-or-later
#include "table_modes.h"

#include <utility>

namespace pellory {

namespace {

// The roll button is disabled as well as hidden, so showing it again does not by itself make it
// usable.
void putAwayDice(DiceView& dice) {
    dice.setShown(DiceElement::FirstDie, false);
    dice.setShown(DiceElement::SecondDie, false);
    dice.setEnabled(DiceElement::RollButton, false);
    dice.setShown(DiceElement::RollButton, false);
}

// The piles are only hidden: their enabled state waits for the next deal.
void putAwayCards(CardView& cards) {
    cards.setShown(CardElement::FlipButton, false);
    cards.setEnabled(CardElement::FlipButton, false);
    cards.setShown(CardElement::ShuffleButton, false);
    cards.setEnabled(CardElement::ShuffleButton, false);
    cards.setShown(CardElement::Deck, false);
    cards.setShown(CardElement::OwnPile, false);
    cards.setShown(CardElement::PartnerPile, false);
    // Unlike the piles, the deck is disabled too, and needs enabling again as well as showing.
    cards.setEnabled(CardElement::Deck, false);
    cards.setShown(CardElement::FaceUpCard, false);
    cards.setShown(CardElement::OwnCard, false);
    cards.setShown(CardElement::PartnerCard, false);
}

} // namespace

// The views are held by reference and must outlive this object. showTable must hold a function,
// since calling an empty one throws.
TableModes::TableModes(CardView& cards, DiceView& dice, std::function<void()> showTable)
    : cards_(cards), dice_(dice), showTable_(std::move(showTable)) {}

// The cards' own elements are left to the caller. Calling the view's bringUpCards() from here
// would recurse, as that is what calls this.
void TableModes::bringUpCards() {
    showTable_();
    putAwayDice(dice_);
}

void TableModes::bringUpDice() {
    showTable_();
    putAwayCards(cards_);
}

} // namespace pellory
