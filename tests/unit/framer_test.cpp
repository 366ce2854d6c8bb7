// SPDX-License-Identifier: GPL-3.0-or-later
// How one connection's bytes become the texts the dispatcher handles: split only where a
// boundary is certain, a cut roll or word finished only by its real rest, and a text that runs
// to the end held until the stream is quiet, so no piece of it ever runs as a message.

#include "wire/framer.h"

#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <vector>

namespace pellory::wire {
namespace {

// One step of a stream: bytes as one read ("" with quiet or end set: the stream went quiet, or
// ended), and the texts that step hands on.
struct Step {
    std::string bytes;
    std::vector<std::string> texts;
    bool quiet = false;
    bool end = false;
    bool ended = false; // the read ended where a write of the sender ended
    int atMs = 0;       // when the read's bytes arrived; kApartMs or more after the previous
                        // read was taken, they were written apart
    int takenMs = -1;   // when this end took them (-1: as they arrived)
};

constexpr int kApartMs = 50;

struct Stream {
    const char* name;
    std::vector<Step> steps;
    bool holdingAtEnd = false;
};

void PrintTo(const Stream& s, std::ostream* out) {
    *out << s.name;
}

std::string repeat(char c, std::size_t n) {
    return std::string(n, c);
}

const std::string kLongAddress = "I" + repeat('1', 32766) + "GO";
const std::string kChatStart = "F10" + repeat('a', 39990);

class FramerStream : public ::testing::TestWithParam<Stream> {};

TEST_P(FramerStream, HandsOnWhatIsCertainInArrivalOrder) {
    Framer framer;
    int index = 0;
    const std::chrono::steady_clock::time_point start = std::chrono::steady_clock::now();
    for (const Step& step : GetParam().steps) {
        std::vector<Text> got;
        Read read;
        read.ended = step.ended;
        read.at = start + std::chrono::milliseconds(step.atMs);
        if (step.takenMs >= 0)
            read.taken = start + std::chrono::milliseconds(step.takenMs);
        read.apart = std::chrono::milliseconds(kApartMs);
        if (step.quiet)
            got = framer.quiet();
        else if (step.end)
            got = framer.finish();
        else
            got = framer.feed(step.bytes, read);
        EXPECT_EQ(got, step.texts) << "step " << index;
        ++index;
    }
    EXPECT_EQ(framer.holding(), GetParam().holdingAtEnd);
}

INSTANTIATE_TEST_SUITE_P(
    Streams, FramerStream,
    ::testing::Values(
        Stream{"whole messages in one read are cut apart",
               {{"GOODC17D35START_DICE", {"GOOD", "C17", "D35", "START_DICE"}}}},
        Stream{"a card joined by a chat is cut where the chat begins",
               {{"C17F10hi", {"C17"}}, {"", {"F10hi"}, true}}},
        Stream{"dice followed by no message stay one text", {{"D356", {"D356"}}}},
        Stream{"a roll cut by the transport is finished by its rest",
               {{"D35D1", {"D35"}}, {"2D46", {"D12", "D46"}}}},
        Stream{"a fixed word cut by the transport is finished by its rest",
               {{"C17GO", {"C17"}}, {"OD", {"GOOD"}}}},
        // A card with one digit at a read's end waits for a possible second one (below), so the
        // flips that end these streams are handed on when the stream is quiet.
        Stream{"a held start is not glued to a message that is not its rest",
               {{"S", {}}, {"C5", {"S"}}, {"", {"C5"}, true}}},
        Stream{"a held roll is not finished by a letter",
               {{"D3", {}}, {"C5", {"D3"}}, {"", {"C5"}, true}}},
        Stream{"a held start goes on alone when nothing more comes",
               {{"GO", {}}, {"", {"GO"}, true}, {"C5", {}}, {"", {"C5"}, true}}},
        Stream{"a text that runs to the end waits for the stream to be quiet",
               {{"F10hello", {}}, {"", {"F10hello"}, true}}},
        Stream{"the rest of a long address does not swallow the next flip",
               {{kLongAddress, {}}, {"C5", {kLongAddress}}, {"", {"C5"}, true}}},
        Stream{"the rest of a chat is its continuation, never split",
               {{kChatStart, {}}, {"GOODIES", {}}, {"", {kChatStart + "GOODIES"}, true}}},
        Stream{"a continuation that looks like a flip and a URL stays chat text",
               {{kChatStart, {}}, {"C5Uh", {}}, {"", {kChatStart + "C5Uh"}, true}}},
        // The flip ends the read, so it waits for a possible second digit.
        Stream{"answers and flips that come by themselves end a held chat",
               {{"F10hi", {}}, {"GOODC7", {"F10hi", "GOOD"}}, {"", {"C7"}, true}}},
        Stream{"the partner's close hands on what is held",
               {{"F10bye", {}}, {"", {"F10bye"}, false, true}}},
        Stream{"a chat text is held", {{"F10hi", {}}}, true},
        Stream{"a text is whole where the sender's write ended",
               {{"C5F10hello", {"C5", "F10hello"}, false, false, true}}},
        Stream{"a held chat is whole with the last piece of its write",
               {{kChatStart, {}}, {"GOODIES", {kChatStart + "GOODIES"}, false, false, true}}},
        Stream{"a roll cut short waits for its rest however the read ended",
               {{"D3", {}, false, false, true}, {"5", {"D35"}}}},
        // A card's start is held like a roll's, in every state, and finished only by digits.
        Stream{"a card letter after a word waits for its digits",
               {{"SHUFFLEC", {"SHUFFLE"}}, {"18", {"C18"}}}},
        Stream{"a card with one digit waits for a second",
               {{"SHUFFLEC4", {"SHUFFLE"}}, {"0", {"C40"}}}},
        Stream{"a card with one digit waits however the read ended",
               {{"C4", {}, false, false, true}, {"0", {"C40"}}}},
        Stream{"a held card is not finished by a letter", {{"C4", {}}, {"D35", {"C4", "D35"}}}},
        Stream{"a card with two digits is whole at once", {{"C40", {"C40"}}}},
        Stream{"flips after a chat, the last cut after its letter, end the chat",
               {{"F10hi", {}}, {"C39C7D66C", {"F10hi", "C39", "C7", "D66"}}, {"37", {"C37"}}}},
        Stream{"a card start held after a chat ends it",
               {{"F10hi", {}}, {"C3", {"F10hi"}}, {"9", {"C39"}}}},
        // Bytes that come well after a held text's last byte were written later.
        Stream{"a chat written later is never glued to a long held one",
               {{kChatStart, {}},
                {"F10second", {kChatStart}, false, false, false, 100},
                {"", {"F10second"}, true}}},
        Stream{"a sound written later is never glued to a long held chat",
               {{kChatStart, {}},
                {"Z/x.wav", {kChatStart}, false, false, false, kApartMs},
                {"", {"Z/x.wav"}, true}}},
        Stream{"a later piece that begins no message is the held text's rest",
               {{kChatStart, {}},
                {"xyz", {}, false, false, false, 100},
                {"", {kChatStart + "xyz"}, true}}},
        Stream{"a piece that comes back to back is the held text's rest however it begins",
               {{kChatStart, {}},
                {"F10x", {}, false, false, false, kApartMs - 1},
                {"", {kChatStart + "F10x"}, true}}},
        Stream{"the gap counts from the held text's last piece",
               {{kChatStart, {}},
                {"aa", {}, false, false, false, 40},
                {"F10x", {}, false, false, false, 80},
                {"", {kChatStart + "aaF10x"}, true}}},
        // This end may take its reads late (a busy window); the gap that tells a later write
        // runs from when the previous read was taken to when the next bytes arrived.
        Stream{"bytes that arrived back to back are the held text's rest however late taken",
               {{kChatStart, {}},
                {"F10x", {}, false, false, false, 1, 300},
                {"F10y", {}, false, false, false, 310, 320},
                {"", {kChatStart + "F10xF10y"}, true}}},
        Stream{"a sender held back until the text was taken is not a later write",
               {{kChatStart, {}, false, false, false, 0, 80},
                {"F10x", {}, false, false, false, 100},
                {"", {kChatStart + "F10x"}, true}}},
        Stream{"a chat that arrived long after the text was taken is its own however late taken",
               {{kChatStart, {}, false, false, false, 0, 5},
                {"F10second", {kChatStart}, false, false, false, 100, 400},
                {"", {"F10second"}, true}}}),
    [](const ::testing::TestParamInfo<Stream>& info) {
        std::string name;
        for (const char* c = info.param.name; *c; ++c)
            name += std::isalnum(static_cast<unsigned char>(*c)) ? *c : '_';
        return name;
    });

TEST(Framer, ATextPastTheCapIsCutThereAndItsRestDropped) {
    Framer framer;
    const std::string chat = "F10" + repeat('x', Framer::kTextCap);
    const std::size_t first = 300000;
    EXPECT_TRUE(framer.feed(chat.substr(0, first)).empty());
    const std::vector<Text> cut = framer.feed(chat.substr(first));
    ASSERT_EQ(cut.size(), 1u);
    EXPECT_EQ(cut.front(), chat.substr(0, Framer::kTextCap));
    // The rest of that text never runs as messages, whatever it looks like.
    EXPECT_TRUE(framer.feed("Uhttp://x").empty());
    EXPECT_TRUE(framer.feed("BAD and more").empty());
    EXPECT_TRUE(framer.quiet().empty());
    // A two-digit flip: one with a single digit at a read's end waits for a possible second.
    EXPECT_EQ(framer.feed("C15"), (std::vector<Text>{"C15"})) << "after quiet, messages again";
}

TEST(Framer, FlipsEndTheDroppedRestOfACutText) {
    Framer framer;
    framer.feed("F10" + repeat('x', Framer::kTextCap + 10));
    // Held for a possible second digit, then handed on by itself.
    EXPECT_TRUE(framer.feed("C5").empty());
    EXPECT_EQ(framer.quiet(), (std::vector<Text>{"C5"}));
}

// The rest of a text cut at the cap is dropped until the stream is quiet, even after a gap: a
// write of a mebibyte crosses a long link in flights a round trip apart, or waits a time-out for
// a lost segment, and a piece of the rest must never run as a message.
TEST(Framer, TheDroppedRestOfACutTextStaysDroppedAcrossAGap) {
    Framer framer;
    const auto start = std::chrono::steady_clock::now();
    const auto at = [&](int ms) {
        Read read;
        read.at = start + std::chrono::milliseconds(ms);
        read.apart = std::chrono::milliseconds(kApartMs);
        return read;
    };
    framer.feed("F10" + repeat('x', Framer::kTextCap + 10), at(0));
    EXPECT_TRUE(framer.feed("F10still the rest", at(10)).empty());
    EXPECT_TRUE(framer.feed("C5Uhttp D35 SHUFFLE xx", at(10 + kApartMs)).empty());
    EXPECT_TRUE(framer.quiet().empty());
    // Once quiet, the stream starts afresh.
    EXPECT_EQ(framer.feed("F10later", at(20 + 2 * kApartMs)), (std::vector<Text>{}));
    EXPECT_EQ(framer.quiet(), (std::vector<Text>{"F10later"}));
}

TEST(Framer, AReadHoldsACardThatMayGetItsSecondDigit) {
    Framer framer;
    EXPECT_EQ(framer.feed("D35C5"), (std::vector<Text>{"D35"}));
    EXPECT_EQ(framer.feed("2"), (std::vector<Text>{"C52"}));
}

} // namespace
} // namespace pellory::wire
