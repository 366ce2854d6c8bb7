// SPDX-License-Identifier: GPL-3.0-or-later
// The wire: the bytes each message puts on the wire, and what the decoder makes of every text,
// coalesced reads included.

#include "platform/error.h"
#include "support/event_description.h"
#include "wire/decode.h"
#include "wire/messages.h"

#include <gtest/gtest.h>

#include <functional>
#include <variant>

namespace pellory {
namespace {

using Calls = std::vector<std::string>;

std::string hex(const std::string& bytes) {
    static const char* digits = "0123456789ABCDEF";
    std::string out;
    for (unsigned char b : bytes) {
        if (!out.empty())
            out += ' ';
        out += digits[b >> 4];
        out += digits[b & 15];
    }
    return out;
}

// Runs one read's text through splitting and decoding as the session does, noting errors where
// the window would show them. What is nothing this program knows is left out, as the session
// leaves it.
Calls receive(const std::string& text, Calls& calls) {
    for (std::string_view message : wire::splitMessages(text)) {
        try {
            const wire::Event event = wire::decode(message);
            if (!std::holds_alternative<wire::Unknown>(event))
                calls.push_back(testing::describe(event));
        } catch (const PlatformError& error) {
            calls.push_back(std::string("error ") + error.what());
        }
    }
    return calls;
}

Calls receive(const std::string& text) {
    Calls calls;
    return receive(text, calls);
}

struct WorkedExample {
    const char* name;
    std::function<std::string()> encode; // what a sender puts on the wire
    const char* bytes;
    Calls received;
};

class WorkedExamples : public ::testing::TestWithParam<WorkedExample> {};

TEST_P(WorkedExamples, SenderBytesAndReceiverActions) {
    const WorkedExample& example = GetParam();
    const std::string wireBytes = example.encode();
    EXPECT_EQ(hex(wireBytes), example.bytes);
    EXPECT_EQ(receive(wireBytes), example.received);
}

INSTANTIATE_TEST_SUITE_P(
    Protocol, WorkedExamples,
    ::testing::Values(
        WorkedExample{"accepted",
                      [] { return std::string(wire::kAccepted); },
                      "41 43 43 45 50 54 45 44",
                      {"accepted"}},
        WorkedExample{"address",
                      [] { return wire::encodeAddress("192.168.1.20"); },
                      "49 31 39 32 2E 31 36 38 2E 31 2E 32 30",
                      {"host 192.168.1.20"}},
        WorkedExample{"card7", [] { return wire::encodeCard("7"); }, "43 37", {"card 7"}},
        WorkedExample{"card52", [] { return wire::encodeCard("52"); }, "43 35 32", {"card 52"}},
        WorkedExample{"good", [] { return std::string(wire::kGood); }, "47 4F 4F 44", {"confirm"}},
        WorkedExample{"bad", [] { return std::string(wire::kBad); }, "42 41 44", {"lost"}},
        WorkedExample{"startCards1",
                      [] { return std::string(wire::kStartCards1); },
                      "53 54 41 52 54 5F 43 41 52 44 53 31",
                      {"cards 1"}},
        WorkedExample{"startCards2",
                      [] { return std::string(wire::kStartCards2); },
                      "53 54 41 52 54 5F 43 41 52 44 53 32",
                      {"cards 2"}},
        WorkedExample{"startDice",
                      [] { return std::string(wire::kStartDice); },
                      "53 54 41 52 54 5F 44 49 43 45",
                      {"dice table"}},
        WorkedExample{"shuffle",
                      [] { return std::string(wire::kShuffle); },
                      "53 48 55 46 46 4C 45",
                      {"shuffle"}},
        WorkedExample{
            "dice35", [] { return wire::encodeDice("3", "5"); }, "44 33 35", {"dice [3][5]"}},
        WorkedExample{"chatBlack",
                      [] { return wire::encodeChat(0, "hello"); },
                      "46 31 30 68 65 6C 6C 6F",
                      {"line 0 hello"}},
        WorkedExample{"chatRed",
                      [] { return wire::encodeChat(255, "hello"); },
                      "46 33 32 35 35 68 65 6C 6C 6F",
                      {"line 255 hello"}},
        WorkedExample{"chatBlue",
                      [] { return wire::encodeChat(16711680, "hi"); },
                      "46 38 31 36 37 31 31 36 38 30 68 69",
                      {"line 16711680 hi"}},
        WorkedExample{"sound",
                      [] { return wire::encodeSound("D:\\Media\\Sounds\\bell.wav"); },
                      "5A 44 3A 5C 4D 65 64 69 61 5C 53 6F 75 6E 64 73 5C 62 65 6C 6C 2E 77 61 76",
                      {"sound D:\\Media\\Sounds\\bell.wav"}},
        WorkedExample{"url",
                      [] { return wire::encodeUrl("http://"); },
                      "55 68 74 74 70 3A 2F 2F",
                      {"url http://"}}),
    [](const ::testing::TestParamInfo<WorkedExample>& info) { return info.param.name; });

struct ReceivedText {
    const char* name;
    std::string text;
    Calls calls;
};

class Received : public ::testing::TestWithParam<ReceivedText> {};

TEST_P(Received, IsSplitAndDispatchedInOrder) {
    EXPECT_EQ(receive(GetParam().text), GetParam().calls);
}

INSTANTIATE_TEST_SUITE_P(
    Protocol, Received,
    ::testing::Values(
        // Fixed words match only whole and byte for byte.
        ReceivedText{"goodWithBlank", "GOOD ", {}}, ReceivedText{"goodLowerCase", "good", {}},
        ReceivedText{"empty", "", {}}, ReceivedText{"unknownLetter", "Xhello", {}},
        ReceivedText{"shuffleWithTail", "SHUFFLES", {}},
        // Card messages: the length check is the only check.
        ReceivedText{"cardTooLong", "C123", {"card 123"}},
        ReceivedText{"cardFive", "C5", {"card 5"}}, ReceivedText{"cardEmpty", "C", {"card "}},
        ReceivedText{"cardLetters", "Cab", {"card ab"}},
        ReceivedText{"cardNoDigitsThenChat", "CxF10hi", {"card xF10hi"}},
        // Dice: the second and third characters; more are ignored.
        ReceivedText{"diceShort", "D3", {"dice [3][]"}},
        ReceivedText{"diceLong", "D356", {"dice [3][5]"}},
        ReceivedText{"diceZeroByte",
                     std::string("D\0"
                                 "5",
                                 3),
                     {"dice [][5]"}},
        // Chat: the length digit and the colour are converted; the text runs to the end.
        ReceivedText{"chatNoColour", "F0hello", {"error '' is not a valid integer value"}},
        ReceivedText{"chatBadLength", "Fxhello", {"error 'x' is not a valid integer value"}},
        ReceivedText{"chatNoText", "F3255", {"line 255 "}},
        ReceivedText{"chatShortColour", "F512", {"line 12 "}},
        ReceivedText{"chatAlone", "F", {"error '' is not a valid integer value"}},
        ReceivedText{"chatSwallowsFollowers", "F10hiD35", {"line 0 hiD35"}},
        ReceivedText{"addressEmpty", "I", {"host "}}, ReceivedText{"urlEmpty", "U", {"url "}},
        // Coalesced reads are cut where the boundary is certain.
        ReceivedText{"twoRolls", "D35D12", {"dice [3][5]", "dice [1][2]"}},
        ReceivedText{"cardThenChat", "C17F10hi", {"card 17", "line 0 hi"}},
        ReceivedText{"shuffleThenCard", "SHUFFLEC5", {"shuffle", "card 5"}},
        ReceivedText{"oneDigitCardThenRoll", "C5D12", {"card 5", "dice [1][2]"}},
        ReceivedText{"goodThenGood", "GOODGOOD", {"confirm", "confirm"}},
        ReceivedText{"startThenShuffle", "START_CARDS2SHUFFLE", {"cards 2", "shuffle"}},
        ReceivedText{"acceptedThenChat", "ACCEPTEDF10hi", {"accepted", "line 0 hi"}},
        ReceivedText{"badThenCard", "BADC9", {"lost", "card 9"}},
        ReceivedText{"rollThenBlank", "D35 ", {"dice [3][5]"}},
        ReceivedText{"wordThenGarbage", "GOODx", {}},
        ReceivedText{"diceBoundaryNeedsAFollower", "DxD12", {"dice [x][D]"}},
        ReceivedText{"badDiceThenRoll", "D3xD12", {"dice [3][x]", "dice [1][2]"}},
        ReceivedText{"rollThenBrokenChat",
                     "D35F0",
                     {"dice [3][5]", "error '' is not a valid integer value"}},
        ReceivedText{"urlThenWordStaysUrl", "Uhttp://a.bGOOD", {"url http://a.bGOOD"}}),
    [](const ::testing::TestParamInfo<ReceivedText>& info) { return info.param.name; });

// What the decoder does not know keeps its text, for whoever wants to look at it; a fixed word
// with anything after it is no fixed word and no lettered message either.
TEST(Protocol, WhatIsNotKnownIsUnknownWithItsText) {
    for (const char* text : {"Xhello", "GOOD ", "good", "SHUFFLES", "ACCEPTEDX"}) {
        const wire::Event event = wire::decode(text);
        ASSERT_TRUE(std::holds_alternative<wire::Unknown>(event)) << text;
        EXPECT_EQ(std::get<wire::Unknown>(event).text, text);
    }
    EXPECT_EQ(std::get<wire::Unknown>(wire::decode("")).text, "");
}

TEST(Protocol, ManyCoalescedRollsAreAllDispatched) {
    std::string text;
    for (int i = 0; i < 1000; ++i)
        text += wire::encodeDice(std::to_string(i % 6 + 1), std::to_string((i + 3) % 6 + 1));
    Calls calls = receive(text);
    ASSERT_EQ(calls.size(), 1000u);
    EXPECT_EQ(calls.front(), "dice [1][4]");
    EXPECT_EQ(calls.back(), "dice [4][1]");
}

// What a read keeps back for the next one: the start of a message that cannot be whole yet.
struct ReadTail {
    const char* name;
    const char* text;
    const char* kept;
};

class ReadTails : public ::testing::TestWithParam<ReadTail> {};

TEST_P(ReadTails, KeepOnlyAMessageThatCannotBeWholeYet) {
    const std::string text = GetParam().text;
    EXPECT_EQ(text.substr(text.size() - wire::unfinishedTail(text)), GetParam().kept);
}

INSTANTIATE_TEST_SUITE_P(
    Protocol, ReadTails,
    ::testing::Values(
        ReadTail{"rollCutAfterLetter", "D35D", "D"},
        ReadTail{"rollCutAfterFirstDie", "D35D1", "D1"}, ReadTail{"lonelyShortRoll", "D3", "D3"},
        ReadTail{"wholeRolls", "D35D12", ""}, ReadTail{"wordCut", "D35START_CA", "START_CA"},
        ReadTail{"goodCutAfterCard", "C17GO", "GO"}, ReadTail{"wholeWord", "C17GOOD", ""},
        // A card's start is kept like a roll's whatever the read was: the
        // transport may cut "C40" after its first digit in any read, and "C4"
        // handed on at once would show the wrong card.
        ReadTail{"oneDigitCard", "D35C1", "C1"}, ReadTail{"cardLetter", "D35C", "C"},
        ReadTail{"cardAfterWord", "SHUFFLEC", "C"}, ReadTail{"twoDigitCard", "D35C17", ""},
        // What runs to the end of the text is never kept back.
        ReadTail{"chatEndingInRollLetter", "F10hello D", ""},
        ReadTail{"chatEndingInCard", "F10hello C4", ""},
        ReadTail{"urlEndingInWordStart", "Uhttp://a.b/GO", ""}, ReadTail{"damagedRoll", "D356", ""},
        ReadTail{"empty", "", ""}, ReadTail{"fragmentOfEarlierRead", "5D1", ""}),
    [](const ::testing::TestParamInfo<ReadTail>& info) { return info.param.name; });

// A stream of rolls and flips cut into reads of every awkward size arrives whole when each read
// keeps its tail for the next, as the receive path does.
TEST(Protocol, RollsCutIntoReadsAreAllDispatched) {
    std::string stream;
    for (int i = 0; i < 2000; ++i)
        stream += wire::encodeDice(std::to_string(i % 6 + 1), std::to_string(i / 6 % 6 + 1));
    for (std::size_t size : {1u, 2u, 4u, 5u, 64u, 1000u}) {
        Calls calls;
        std::string kept;
        for (std::size_t at = 0; at < stream.size(); at += size) {
            const std::string chunk = stream.substr(at, size);
            const std::string text = kept + chunk;
            const std::size_t tail = wire::unfinishedTail(text);
            receive(text.substr(0, text.size() - tail), calls);
            kept = text.substr(text.size() - tail);
        }
        EXPECT_EQ(kept, "") << "reads of " << size;
        ASSERT_EQ(calls.size(), 2000u) << "reads of " << size;
        EXPECT_EQ(calls.back(), "dice [2][4]") << "reads of " << size;
    }
}

TEST(Protocol, FlipsCutIntoReadsAreAllDispatched) {
    std::string stream;
    Calls expected;
    for (int i = 0; i < 2000; ++i) {
        const std::string card = wire::encodeCard(std::to_string(i % 52 + 1));
        stream += card;
        receive(card, expected);
    }
    for (std::size_t size : {1u, 2u, 3u, 5u, 64u, 1000u}) {
        Calls calls;
        std::string kept;
        for (std::size_t at = 0; at < stream.size(); at += size) {
            const std::string text = kept + stream.substr(at, size);
            const std::size_t tail = wire::unfinishedTail(text);
            receive(text.substr(0, text.size() - tail), calls);
            kept = text.substr(text.size() - tail);
        }
        // The last flip has two digits, so nothing is left behind; none is cut or merged.
        EXPECT_EQ(kept, "") << "reads of " << size;
        EXPECT_EQ(calls, expected) << "reads of " << size;
    }
}

TEST(Protocol, SlicingPositionsCountFromOne) {
    EXPECT_EQ(wire::fromPosition("C17", 2), "17");
    EXPECT_EQ(wire::fromPosition("C", 2), "");
    EXPECT_EQ(wire::fromPosition("C", 3), "");
    EXPECT_EQ(wire::characterAt("D35", 3), "5");
    EXPECT_EQ(wire::characterAt("D3", 3), "");
    EXPECT_EQ(wire::characterAt(std::string_view("D\0"
                                                 "5",
                                                 3),
                                2),
              "");
}

TEST(Protocol, ChatLengthIsTheDigitCountOfTheColour) {
    EXPECT_EQ(wire::encodeChat(0, ""), "F10");
    EXPECT_EQ(wire::encodeChat(9, "x"), "F19x");
    EXPECT_EQ(wire::encodeChat(10, "x"), "F210x");
    EXPECT_EQ(wire::encodeChat(16777215, "x"), "F816777215x");
    // Texts travel as they are, bytes above 127 included.
    EXPECT_EQ(wire::encodeChat(0, "\xE9"
                                  "clair"),
              "F10\xE9"
              "clair");
}

} // namespace
} // namespace pellory
