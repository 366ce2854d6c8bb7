// How one connection's bytes become the texts the dispatcher handles: split only where a
// boundary is certain, a cut roll or word finished only by its real rest, and a text that runs
// to the end held until the stream is quiet, so no piece of it ever runs as a message.

#include "wire/framer.h"

#include <gtest/gtest.h>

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
};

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
    for (const Step& step : GetParam().steps) {
        std::vector<Text> got;
        if (step.quiet)
            got = framer.quiet();
        else if (step.end)
            got = framer.finish();
        else
            got = framer.feed(step.bytes, false, step.ended);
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
        Stream{"a held start is not glued to a message that is not its rest",
               {{"S", {}}, {"C5", {"S", "C5"}}}},
        Stream{"a held roll is not finished by a letter", {{"D3", {}}, {"C5", {"D3", "C5"}}}},
        Stream{"a held start goes on alone when nothing more comes",
               {{"GO", {}}, {"", {"GO"}, true}, {"C5", {"C5"}}}},
        Stream{"a text that runs to the end waits for the stream to be quiet",
               {{"F10hello", {}}, {"", {"F10hello"}, true}}},
        Stream{"the rest of a long address does not swallow the next flip",
               {{kLongAddress, {}}, {"C5", {kLongAddress, "C5"}}}},
        Stream{"the rest of a chat is its continuation, never split",
               {{kChatStart, {}}, {"GOODIES", {}}, {"", {kChatStart + "GOODIES"}, true}}},
        Stream{"a continuation that looks like a flip and a URL stays chat text",
               {{kChatStart, {}}, {"C5Uh", {}}, {"", {kChatStart + "C5Uh"}, true}}},
        Stream{"answers and flips that come by themselves end a held chat",
               {{"F10hi", {}}, {"GOODC7", {"F10hi", "GOOD", "C7"}}}},
        Stream{"the partner's close hands on what is held",
               {{"F10bye", {}}, {"", {"F10bye"}, false, true}}},
        Stream{"a chat text is held", {{"F10hi", {}}}, true},
        Stream{"a text is whole where the sender's write ended",
               {{"C5F10hello", {"C5", "F10hello"}, false, false, true}}},
        Stream{"a held chat is whole with the last piece of its write",
               {{kChatStart, {}}, {"GOODIES", {kChatStart + "GOODIES"}, false, false, true}}},
        Stream{"a roll cut short waits for its rest however the read ended",
               {{"D3", {}, false, false, true}, {"5", {"D35"}}}}),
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
    EXPECT_EQ(framer.feed("C5"), (std::vector<Text>{"C5"})) << "after quiet, messages again";
}

TEST(Framer, FlipsEndTheDroppedRestOfACutText) {
    Framer framer;
    framer.feed("F10" + repeat('x', Framer::kTextCap + 10));
    EXPECT_EQ(framer.feed("C5"), (std::vector<Text>{"C5"}));
}

TEST(Framer, ACutReadHoldsACardThatMayGetItsSecondDigit) {
    Framer framer;
    EXPECT_EQ(framer.feed("D35C5", true), (std::vector<Text>{"D35"}));
    EXPECT_EQ(framer.feed("2"), (std::vector<Text>{"C52"}));
}

} // namespace
} // namespace pellory::wire
