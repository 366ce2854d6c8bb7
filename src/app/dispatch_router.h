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

    void SendToPeer(const Text& message) override;
    void ShowTransmissionLost() override;
    void ConfirmOwnCard() override;
    Text ClientHostName() override;
    bool TakeAccepted() override;
    void EnterConnectedAsClient(const Text& host) override;
    Text GetLocalAddress() override;
    void StartCardTable(std::int32_t mode) override;
    void SetUpDiceTable() override;
    void ShuffleFromPartner() override;
    void ShowPartnerCard(const Text& number) override;
    void ShowDice(const Text& first, const Text& second) override;
    void ShowPartnerLine(std::int32_t colour, const Text& line) override;
    void PlayReceivedSound(const Text& senderPath) override;
    void EnterConnectedAsHost(const Text& address) override;
    void ShowIncomingUrl(const Text& address) override;

private:
    Subsystems to_;
};

} // namespace pellory
