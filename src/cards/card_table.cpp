// SPDX-License-Identifier: GPL-3.0-or-later
#include "card_table.h"

#include "resources/catalogue.h"
#include "wire/messages.h"

#include <QMessageBox>

#include <algorithm>
#include <utility>

namespace pellory {

// Runs the card game for both players: it tells the peer about local actions, applies the deal to
// cards_ through the free card functions, and tracks whose card was shown last and whether the
// deck ran out. Actions coming from the partner take the same inner steps without sending. A local
// flip is only picked and sent by flipCard; confirmOwnCard shows it afterwards, so flipCard must
// come first. The changed_ callback runs after each set-up, reset or shown card.
CardTable::CardTable(QWidget* owner, CardView& view, PeerLink& peer, SoundPlayer& sound,
                     RandomSource& random, SeedSource& seeds, std::function<void(const Text&)> note)
    : owner_(owner), view_(view), peer_(peer), sound_(sound), random_(random), seeds_(seeds),
      note_(std::move(note)) {}

void CardTable::setUpOneDeck() {
    peer_.send(Text(wire::kStartCards1));
    cards_.mode = CardMode::OneDeck;
    setUpCardTable();
}

void CardTable::setUpSplitDeck() {
    peer_.send(Text(wire::kStartCards2));
    cards_.mode = CardMode::SplitDeck;
    setUpCardTable();
}

void CardTable::startCardTable(std::int32_t deck) {
    cards_.mode = cardModeOfWire(deck);
    setUpCardTable();
}

void CardTable::setUpCardTable() {
    // A new deal forgets the last turn and the ran-out state before changed_ is called, so a
    // listener asking turn() gets Either.
    ranOut_ = false;
    lastShown_ = FlipOwner::None;
    pellory::setUpCardTable(cards_, view_, random_, seeds_);
    dealChanged();
}

void CardTable::resetDeck() {
    ranOut_ = false;
    lastShown_ = FlipOwner::None;
    pellory::resetDeck(cards_, view_);
    dealChanged();
}

// The turn passes to whoever did not show the last card, and a deck that ran out overrides that.
SplitTurn CardTable::turn() const {
    if (ranOut_)
        return SplitTurn::Over;
    switch (lastShown_) {
    case FlipOwner::Local:
        return SplitTurn::Partners;
    case FlipOwner::Partner:
        return SplitTurn::Own;
    case FlipOwner::None:
        break;
    }
    return SplitTurn::Either;
}

int CardTable::cardsLeft() const {
    if (ranOut_)
        return 0;
    const auto dealt = std::count_if(cards_.dealtCards.begin(), cards_.dealtCards.end(),
                                     [](std::int32_t n) { return n != 0; });
    // A zero in dealtCards is a free entry, so the cards left are the size less the nonzero
    // entries.
    return static_cast<int>(cards_.dealtCards.size() - static_cast<std::size_t>(dealt));
}

void CardTable::dealChanged() const {
    if (changed_)
        changed_();
}

void CardTable::shuffle() {
    peer_.send(Text(wire::kShuffle));
    sound_.playEmbedded(catalogue::kShuffleSound);
    resetDeck();
    if (note_)
        note_("You shuffled the deck.");
}

void CardTable::shuffleFromPartner() {
    sound_.playEmbedded(catalogue::kShuffleSound);
    resetDeck();
    if (note_)
        note_("Your partner shuffled the deck.");
}

void CardTable::flipCard() {
    cards_.pendingCard = pickUndealtCard(cards_, random_);
    peer_.send(wire::encodeCard(cards_.pendingCard));
}

void CardTable::showCard(const Text& cardText) {
    const auto dealt = [this] {
        return std::count_if(cards_.dealtCards.begin(), cards_.dealtCards.end(),
                             [](std::int32_t n) { return n != 0; });
    };
    // The record holds 51 cards; the one that comes with all 51 stored is the deck's last.
    const bool last = cards_.mode != CardMode::None && !ranOut_ &&
                      static_cast<std::size_t>(dealt()) == cards_.dealtCards.size() - 1;
    // Whether this is the last card was settled above, because this call is handed the deal record
    // and may change it.
    pellory::showCard(cards_, view_, sound_, cardText);
    lastShown_ = cards_.flipOwner;
    if (last)
        ranOut_ = true;
    dealChanged();
    if (last && note_)
        note_("The deck ran out: Shuffle brings the cards back.");
}

void CardTable::showPartnerCard(const Text& number) {
    // The owner is set before showCard, which copies it into lastShown_ and so decides the next
    // turn.
    cards_.flipOwner = FlipOwner::Partner;
    showCard(number);
}

void CardTable::confirmOwnCard() {
    cards_.flipOwner = FlipOwner::Local;
    showCard(cards_.pendingCard);
}

void CardTable::showTransmissionLost() {
    // One box says it; a repeat while it is open adds nothing.
    if (lostShown_)
        return;
    // exec() keeps handling events while the box is open, so this method can be entered again; the
    // flag must be set before it and cleared after it.
    lostShown_ = true;
    QMessageBox box(QMessageBox::NoIcon, QStringLiteral("Quornix"),
                    QStringLiteral("Data lost during transmission. Please try again."),
                    QMessageBox::Ok, owner_);
    box.exec();
    lostShown_ = false;
}

} // namespace pellory
