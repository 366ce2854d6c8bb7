// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// The record of dealt cards, the drawing of undealt cards, the deck pictures that follow from the
// record, and the flip display. Plain code: the window holds a DeckState and hands in its view.

#include "platform/random_source.h"
#include "platform/sound/sound.h"
#include "platform/text.h"
#include "table/card_view.h"

#include <array>
#include <cstdint>
#include <string_view>

namespace pellory {

struct CatalogueEntry {
    std::string_view suit; // "Spades", "Hearts", "Clubs", "Mines"
    std::int32_t rank = 0; // 1 ace .. 13 king
};

// How the cards are dealt: from one deck both players draw from, or from a deck split into a pile
// for each player, who take turns.
enum class CardMode { None, OneDeck, SplitDeck };

// Whose card is being shown: the local player's own flip, confirmed, or the partner's.
enum class FlipOwner { None, Local, Partner };

struct DeckState {
    std::array<CatalogueEntry, 52> catalogue{};
    std::array<std::int32_t, 52> dealtCards{};
    Text pendingCard;
    CardMode mode = CardMode::None;
    FlipOwner flipOwner = FlipOwner::None;
};

// The deck the partner's "START_CARDS1" or "START_CARDS2" names: 1 one deck, 2 split deck.
CardMode cardModeOfWire(std::int32_t deck);

void buildCardCatalogue(DeckState& state);
bool isCardDealt(const DeckState& state, std::int32_t n);
Text pickUndealtCard(const DeckState& state, RandomSource& random);
void recordDealtCard(DeckState& state, CardView& view, std::int32_t n);
void resetDeck(DeckState& state, CardView& view);

// Puts a card on the table for FlipOwner. Fails with the conversion error for a text that is no
// integer, before anything else happens.
void showCard(DeckState& state, CardView& view, SoundPlayer& sound, const Text& cardText);

// Card table set-up in the current CardMode: seeds the generator, builds the catalogue, brings the
// card table up, resets the deck, shows and enables Flip Card and Shuffle.
void setUpCardTable(DeckState& state, CardView& view, RandomSource& random, SeedSource& seeds);

} // namespace pellory
