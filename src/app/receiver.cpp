/*
 * Hands each incoming call on to the one subsystem that carries it out, passing its arguments and
 * any result straight through. The object can be built before its targets exist: attach supplies
 * them together as one set of pointers, and the other methods go through that set, so attach has
 * to come first.
 */
#include "receiver.h"

#include "cards/card_table.h"
#include "dice/dice_table.h"
#include "session/session.h"
#include "share/chat.h"
#include "share/sharing.h"

#include <stdexcept>

namespace pellory {

void Receiver::attach(Subsystems subsystems) {
    // A set with a gap is refused whole and to_ stays as it was, because the forwarding methods
    // dereference their pointer without checking it.
    if (!subsystems.session || !subsystems.cards || !subsystems.dice || !subsystems.chat ||
        !subsystems.sharing)
        throw std::invalid_argument("Receiver: every subsystem is needed");
    // Only pointers are copied, so the subsystems must outlive the calls made through here.
    to_ = subsystems;
}

void Receiver::SendToPeer(const Text& message) {
    to_.session->SendToPeer(message);
}

void Receiver::ShowTransmissionLost() {
    to_.cards->ShowTransmissionLost();
}

void Receiver::ConfirmOwnCard() {
    to_.cards->ConfirmOwnCard();
}

Text Receiver::ClientHostName() {
    return to_.session->ClientHostName();
}

void Receiver::EnterConnectedAsClient(const Text& host) {
    to_.session->EnterConnectedAsClient(host);
}

Text Receiver::GetLocalAddress() {
    return to_.session->GetLocalAddress();
}

void Receiver::StartCardTable(std::int32_t mode) {
    to_.cards->StartCardTable(mode);
}

void Receiver::SetUpDiceTable() {
    to_.dice->SetUpDiceTable();
}

void Receiver::ShuffleFromPartner() {
    to_.cards->ShuffleFromPartner();
}

void Receiver::ShowPartnerCard(const Text& number) {
    to_.cards->ShowPartnerCard(number);
}

void Receiver::ShowDice(const Text& first, const Text& second) {
    to_.dice->ShowDice(first, second);
}

void Receiver::ShowPartnerLine(std::int32_t colour, const Text& line) {
    to_.chat->ShowPartnerLine(colour, line);
}

void Receiver::PlayReceivedSound(const Text& senderPath) {
    to_.sharing->PlayReceivedSound(senderPath);
}

void Receiver::EnterConnectedAsHost(const Text& address) {
    to_.session->EnterConnectedAsHost(address);
}

void Receiver::ShowIncomingUrl(const Text& address) {
    to_.sharing->ShowIncomingUrl(address);
}

} // namespace pellory
