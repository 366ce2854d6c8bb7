/*
 * Operations that act append one string to a shared list, a short word followed by their arguments
 * as text, so a test can compare a whole exchange with one expected list. The two that ask for an
 * address append nothing and answer from fields a test can set before it dispatches.
 */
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
    std::string ownAddress = "192.168.1.20";

    void send(const Text& message) override { calls.push_back("send " + message); }
    void showTransmissionLost() override { calls.push_back("lost"); }
    void confirmOwnCard() override { calls.push_back("confirm"); }
    Text clientHostName() override { return hostName; }
    void enterConnectedAsClient(const Text& host) override { calls.push_back("client " + host); }
    Text localAddress() override { return ownAddress; }
    void startCardTable(std::int32_t mode) override {
        calls.push_back("cards " + std::to_string(mode));
    }
    void setUpDiceTable() override { calls.push_back("dice table"); }
    void shuffleFromPartner() override { calls.push_back("shuffle"); }
    void showPartnerCard(const Text& number) override { calls.push_back("card " + number); }
    // The brackets keep the two texts apart: "1" and "23" give "dice [1][23]", while "12" and "3"
    // give "dice [12][3]"; an empty text still shows as "[]".
    void showDice(const Text& first, const Text& second) override {
        calls.push_back("dice [" + first + "][" + second + "]");
    }
    // The colour is written as a signed decimal number.
    void showPartnerLine(std::int32_t colour, const Text& line) override {
        calls.push_back("line " + std::to_string(colour) + " " + line);
    }
    void playReceivedSound(const Text& senderPath) override {
        calls.push_back("sound " + senderPath);
    }
    void enterConnectedAsHost(const Text& address) override { calls.push_back("host " + address); }
    void showIncomingUrl(const Text& address) override { calls.push_back("url " + address); }
};

} // namespace pellory::testing
