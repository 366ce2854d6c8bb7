#pragma once

// Where the dispatcher's calls go: each to the subsystem that owns the message.

#include "session/protocol.h"

namespace pellory {

class Session;
class CardTable;
class DiceTable;
class Chat;
class Sharing;

class DispatchRouter final : public wire::DispatchTarget {
public:
    struct Subsystems {
        Session* session = nullptr;
        CardTable* cards = nullptr;
        DiceTable* dice = nullptr;
        Chat* chat = nullptr;
        Sharing* sharing = nullptr;
    };

    // The subsystems are made after the receiver they hand their messages to; nothing arrives
    // before they are attached.
    void attach(Subsystems subsystems);

    void send(const Text& message) override;
    void showTransmissionLost() override;
    void confirmOwnCard() override;
    Text clientHostName() override;
    bool takeAccepted() override;
    void enterConnectedAsClient(const Text& host) override;
    Text localAddress() override;
    void startCardTable(std::int32_t mode) override;
    void setUpDiceTable() override;
    void shuffleFromPartner() override;
    void showPartnerCard(const Text& number) override;
    void showDice(const Text& first, const Text& second) override;
    void showPartnerLine(std::int32_t colour, const Text& line) override;
    void playReceivedSound(const Text& senderPath) override;
    void enterConnectedAsHost(const Text& address) override;
    void showIncomingUrl(const Text& address) override;

private:
    Subsystems to_;
};

} // namespace pellory
