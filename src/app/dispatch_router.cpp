/*
 * Passes each message call on to the subsystem that owns it and hands any answer back unchanged.
 * attach() stores plain pointers to the five subsystems, and the forwarding methods use them
 * unchecked, so it must succeed before the first call. The subsystems are not owned here and must
 * outlive the calls.
 */
#include "dispatch_router.h"

#include "cards/card_table.h"
#include "dice/dice_table.h"
#include "session/session.h"
#include "share/chat.h"
#include "share/sharing.h"

#include <stdexcept>

namespace pellory {

void DispatchRouter::attach(Subsystems subsystems) {
    // Checked before anything is stored, so a refused set leaves the earlier pointers in place.
    if (!subsystems.session || !subsystems.cards || !subsystems.dice || !subsystems.chat ||
        !subsystems.sharing)
        throw std::invalid_argument("DispatchRouter: every subsystem is needed");
    to_ = subsystems;
}

void DispatchRouter::send(const Text& message) {
    to_.session->send(message);
}

void DispatchRouter::showTransmissionLost() {
    to_.cards->showTransmissionLost();
}

void DispatchRouter::confirmOwnCard() {
    to_.cards->confirmOwnCard();
}

Text DispatchRouter::clientHostName() {
    return to_.session->clientHostName();
}

bool DispatchRouter::takeAccepted() {
    return to_.session->takeAccepted();
}

void DispatchRouter::enterConnectedAsClient(const Text& host) {
    to_.session->enterConnectedAsClient(host);
}

Text DispatchRouter::localAddress() {
    return to_.session->localAddress();
}

void DispatchRouter::startCardTable(std::int32_t mode) {
    to_.cards->startCardTable(mode);
}

void DispatchRouter::setUpDiceTable() {
    to_.dice->setUpDiceTable();
}

void DispatchRouter::shuffleFromPartner() {
    to_.cards->shuffleFromPartner();
}

// The number goes on as text; nothing is converted here, so text that is no number is for the card
// table to handle.
void DispatchRouter::showPartnerCard(const Text& number) {
    to_.cards->showPartnerCard(number);
}

void DispatchRouter::showDice(const Text& first, const Text& second) {
    to_.dice->showDice(first, second);
}

void DispatchRouter::showPartnerLine(std::int32_t colour, const Text& line) {
    to_.chat->showPartnerLine(colour, line);
}

// The path is handed over just as the partner's message gave it.
void DispatchRouter::playReceivedSound(const Text& senderPath) {
    to_.sharing->playReceivedSound(senderPath);
}

void DispatchRouter::enterConnectedAsHost(const Text& address) {
    to_.session->enterConnectedAsHost(address);
}

void DispatchRouter::showIncomingUrl(const Text& address) {
    to_.sharing->showIncomingUrl(address);
}

} // namespace pellory
