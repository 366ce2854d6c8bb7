#include "card_table.h"

#include "session/protocol.h"

#include <QMessageBox>

namespace pellory {

CardTable::CardTable(QWidget* owner, TableView& view, PeerLink& peer, SoundPlayer& sound,
                     RandomSource& random, SeedSource& seeds)
    : owner_(owner), view_(view), peer_(peer), sound_(sound), random_(random), seeds_(seeds) {}

void CardTable::OneDeck1Click() {
    peer_.SendToPeer(Text(wire::kStartCards1));
    cards_.CardMode = 1;
    SetUpCardTable();
}

void CardTable::SplitDeck1Click() {
    peer_.SendToPeer(Text(wire::kStartCards2));
    cards_.CardMode = 2;
    SetUpCardTable();
}

void CardTable::StartCardTable(std::int32_t mode) {
    cards_.CardMode = mode;
    SetUpCardTable();
}

void CardTable::SetUpCardTable() {
    pellory::SetUpCardTable(cards_, view_, random_, seeds_);
}

void CardTable::ResetDeck() {
    pellory::ResetDeck(cards_, view_);
}

void CardTable::ShuffleButtonClick() {
    peer_.SendToPeer(Text(wire::kShuffle));
    sound_.playEmbedded(kShuffleSound);
    ResetDeck();
}

void CardTable::ShuffleFromPartner() {
    sound_.playEmbedded(kShuffleSound);
    ResetDeck();
}

void CardTable::FlipButton2Click() {
    cards_.PendingCard = PickUndealtCard(cards_, random_);
    peer_.SendToPeer(wire::encodeCard(cards_.PendingCard));
}

void CardTable::ShowCard(const Text& cardText) {
    pellory::ShowCard(cards_, view_, sound_, cardText);
}

void CardTable::ShowPartnerCard(const Text& number) {
    cards_.FlipOwner = 2;
    ShowCard(number);
}

void CardTable::ConfirmOwnCard() {
    cards_.FlipOwner = 1;
    ShowCard(cards_.PendingCard);
}

void CardTable::ShowTransmissionLost() {
    // One box says it; a repeat while it is open adds nothing.
    if (lostShown_)
        return;
    lostShown_ = true;
    QMessageBox box(QMessageBox::NoIcon, QStringLiteral("Quornix"),
                    QStringLiteral("Data lost during transmission. Please try again."),
                    QMessageBox::Ok, owner_);
    box.exec();
    lostShown_ = false;
}

} // namespace pellory
