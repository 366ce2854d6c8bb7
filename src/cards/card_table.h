// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// The card table as the player meets it: choosing a mode, shuffling, flipping, and the cards the
// partner's messages put on the table. It owns the deck record; the rules are in deck.h.

#include "cards/deck.h"
#include "platform/random_source.h"
#include "platform/sound/sound.h"
#include "session/peer_link.h"
#include "table/card_view.h"

#include <cstdint>
#include <functional>

class QWidget;

namespace pellory {

// Whose flip the split deck waits for, as this side's flip button says: either player's after a
// deal, then the other one's after each card, and no one's once the deck ran out.
enum class SplitTurn { Either, Own, Partners, Over };

class CardTable {
public:
    // owner: the window over which the "BAD" box opens. note: writes a grey line into the chat
    // history (the deck ran out, a shuffle); none by default.
    CardTable(QWidget* owner, CardView& view, PeerLink& peer, SoundPlayer& sound,
              RandomSource& random, SeedSource& seeds, std::function<void(const Text&)> note = {});

    // ---- the player ----
    void setUpOneDeck();
    void setUpSplitDeck();
    void shuffle();
    void flipCard();

    // ---- the partner's messages ----
    void startCardTable(std::int32_t deck); // "START_CARDS1/2": 1 one deck, 2 split deck
    void shuffleFromPartner();              // "SHUFFLE"
    void showPartnerCard(const Text& number);
    void confirmOwnCard();       // "GOOD"
    void showTransmissionLost(); // "BAD"

    void setUpCardTable();
    void resetDeck(); // an empty record and a full deck
    void showCard(const Text& cardText);

    const DeckState& state() const { return cards_; }
    SplitTurn turn() const;
    // The cards not yet turned up in this deal, as the deck pictures count them.
    int cardsLeft() const;
    // Called after every change of the deal: a new table, a shuffle, a card shown.
    void onDealChanged(std::function<void()> changed) { changed_ = std::move(changed); }

private:
    QWidget* owner_;
    CardView& view_;
    PeerLink& peer_;
    SoundPlayer& sound_;
    RandomSource& random_;
    SeedSource& seeds_;
    DeckState cards_;        // catalogue, dealtCards, pendingCard, CardMode, FlipOwner
    bool lostShown_ = false; // the "Data lost" box is open
    std::function<void(const Text&)> note_;
    bool ranOut_ = false; // the deck's last card has been shown since the last deal
    FlipOwner lastShown_ = FlipOwner::None; // whose card was shown last in this deal
    std::function<void()> changed_;
    void dealChanged() const;
};

} // namespace pellory
