#include "dispatch_router.h"

#include "cards/card_table.h"
#include "dice/dice_table.h"
#include "session/session.h"
#include "share/chat.h"
#include "share/sharing.h"

#include <stdexcept>

namespace pellory {

void DispatchRouter::attach(Subsystems subsystems) {
    if (!subsystems.session || !subsystems.cards || !subsystems.dice || !subsystems.chat ||
        !subsystems.sharing)
        throw std::invalid_argument("DispatchRouter: every subsystem is needed");
    to_ = subsystems;
}

void DispatchRouter::SendToPeer(const Text& message) {
    to_.session->SendToPeer(message);
}

void DispatchRouter::ShowTransmissionLost() {
    to_.cards->ShowTransmissionLost();
}

void DispatchRouter::ConfirmOwnCard() {
    to_.cards->ConfirmOwnCard();
}

Text DispatchRouter::ClientHostName() {
    return to_.session->ClientHostName();
}

bool DispatchRouter::TakeAccepted() {
    return to_.session->TakeAccepted();
}

void DispatchRouter::EnterConnectedAsClient(const Text& host) {
    to_.session->EnterConnectedAsClient(host);
}

Text DispatchRouter::GetLocalAddress() {
    return to_.session->GetLocalAddress();
}

void DispatchRouter::StartCardTable(std::int32_t mode) {
    to_.cards->StartCardTable(mode);
}

void DispatchRouter::SetUpDiceTable() {
    to_.dice->SetUpDiceTable();
}

void DispatchRouter::ShuffleFromPartner() {
    to_.cards->ShuffleFromPartner();
}

void DispatchRouter::ShowPartnerCard(const Text& number) {
    to_.cards->ShowPartnerCard(number);
}

void DispatchRouter::ShowDice(const Text& first, const Text& second) {
    to_.dice->ShowDice(first, second);
}

void DispatchRouter::ShowPartnerLine(std::int32_t colour, const Text& line) {
    to_.chat->ShowPartnerLine(colour, line);
}

void DispatchRouter::PlayReceivedSound(const Text& senderPath) {
    to_.sharing->PlayReceivedSound(senderPath);
}

void DispatchRouter::EnterConnectedAsHost(const Text& address) {
    to_.session->EnterConnectedAsHost(address);
}

void DispatchRouter::ShowIncomingUrl(const Text& address) {
    to_.sharing->ShowIncomingUrl(address);
}

} // namespace pellory
