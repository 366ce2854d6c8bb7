#pragma once

// A receiver that writes down, in order, every operation the dispatcher asks of it.

#include "session/protocol.h"

#include <string>
#include <vector>

namespace pellory::testing {

class RecordingTarget : public wire::DispatchTarget {
public:
    std::vector<std::string> calls;
    std::string hostName = "192.168.1.10";
    std::string localAddress = "192.168.1.20";

    void SendToPeer(const Text& message) override { calls.push_back("send " + message); }
    void ShowTransmissionLost() override { calls.push_back("lost"); }
    void ConfirmOwnCard() override { calls.push_back("confirm"); }
    Text ClientHostName() override { return hostName; }
    void EnterConnectedAsClient(const Text& host) override { calls.push_back("client " + host); }
    Text GetLocalAddress() override { return localAddress; }
    void StartCardTable(std::int32_t mode) override {
        calls.push_back("cards " + std::to_string(mode));
    }
    void SetUpDiceTable() override { calls.push_back("dice table"); }
    void ShuffleFromPartner() override { calls.push_back("shuffle"); }
    void ShowPartnerCard(const Text& number) override { calls.push_back("card " + number); }
    void ShowDice(const Text& first, const Text& second) override {
        calls.push_back("dice [" + first + "][" + second + "]");
    }
    void ShowPartnerLine(std::int32_t colour, const Text& line) override {
        calls.push_back("line " + std::to_string(colour) + " " + line);
    }
    void PlayReceivedSound(const Text& senderPath) override {
        calls.push_back("sound " + senderPath);
    }
    void EnterConnectedAsHost(const Text& address) override { calls.push_back("host " + address); }
    void ShowIncomingUrl(const Text& address) override { calls.push_back("url " + address); }
};

} // namespace pellory::testing
