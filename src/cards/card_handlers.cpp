// The card table as the window runs it: choosing a mode, shuffling and flipping.

#include "app/ttest1.h"

#include <QMessageBox>

namespace pellory {

// Starts, shuffles and flips cards for the window by changing the shared Cards state and handing
// it, with the window itself, to the free card functions. The click handlers send to the peer,
// while StartCardTable and ShuffleFromPartner make the same changes without sending anything back.
// A flip has two halves: FlipButton2Click stores and sends PendingCard, and ConfirmOwnCard shows
// it.
void TTest1::OneDeck1Click() {
    SendToPeer(Text(wire::kStartCards1));
    Cards.CardMode = 1;
    SetUpCardTable();
}

void TTest1::SplitDeck1Click() {
    SendToPeer(Text(wire::kStartCards2));
    Cards.CardMode = 2;
    SetUpCardTable();
}

void TTest1::StartCardTable(std::int32_t mode) {
    Cards.CardMode = mode;
    SetUpCardTable();
}

void TTest1::SetUpCardTable() {
    // The qualifier is needed: the bare name would find this member function instead of the free
    // one.
    pellory::SetUpCardTable(Cards, *this, *services_.random, *services_.clock);
}

void TTest1::ShuffleButtonClick() {
    SendToPeer(Text(wire::kShuffle));
    services_.sound->playEmbedded(kShuffleSound);
    ResetDeck(Cards, *this);
}

void TTest1::ShuffleFromPartner() {
    services_.sound->playEmbedded(kShuffleSound);
    ResetDeck(Cards, *this);
}

void TTest1::FlipButton2Click() {
    Cards.PendingCard = PickUndealtCard(Cards, *services_.random);
    SendToPeer(wire::encodeCard(Cards.PendingCard));
}

void TTest1::ShowCard(const Text& cardText) {
    pellory::ShowCard(Cards, *this, *services_.sound, cardText);
}

void TTest1::ShowPartnerCard(const Text& number) {
    Cards.FlipOwner = 2;
    ShowCard(number);
}

void TTest1::ConfirmOwnCard() {
    Cards.FlipOwner = 1;
    ShowCard(Cards.PendingCard);
}

void TTest1::ShowTransmissionLost() {
    QMessageBox box(QMessageBox::NoIcon, QStringLiteral("Quornix"),
                    QStringLiteral("Data lost during transmission. Please try again."),
                    QMessageBox::Ok, this);
    box.exec();
}

} // namespace pellory
