#pragma once

// The record of dealt cards, the drawing of undealt cards, the deck pictures that follow from the
// record, and the flip display. Plain code: the window holds a DeckState and hands in its view.

#include "platform/random_source.h"
#include "platform/sound/sound.h"
#include "platform/table_view.h"
#include "platform/text.h"

#include <array>
#include <cstdint>
#include <string_view>

namespace pellory {

struct CatalogueEntry {
    std::string_view suit; // "Spades", "Hearts", "Clubs", "Mines"
    std::int32_t rank = 0; // 1 ace .. 13 king
};

struct DeckState {
    std::array<CatalogueEntry, 52> catalogue{};
    std::array<std::int32_t, 52> dealtCards{};
    Text pendingCard;
    std::int32_t mode = 0;      // 0 none chosen yet, 1 one deck, 2 split deck
    std::int32_t flipOwner = 0; // 0 none yet, 1 local player, 2 partner
};

void buildCardCatalogue(DeckState& state);
bool isCardDealt(const DeckState& state, std::int32_t n);
Text pickUndealtCard(const DeckState& state, RandomSource& random);
void recordDealtCard(DeckState& state, TableView& view, std::int32_t n);
void resetDeck(DeckState& state, TableView& view);

// Puts a card on the table for FlipOwner. Fails with the conversion error for a text that is no
// integer, before anything else happens.
void showCard(DeckState& state, TableView& view, SoundPlayer& sound, const Text& cardText);

// Card table set-up in the current CardMode: seeds the generator, builds the catalogue, shows the
// table, takes the dice away, resets the deck, shows and enables Flip Card and Shuffle.
void setUpCardTable(DeckState& state, TableView& view, RandomSource& random, SeedSource& seeds);

} // namespace pellory
