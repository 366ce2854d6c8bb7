// SPDX-License-Identifier: GPL-3.0-or-later
// One connection's receive path fed with reads as the socket hands them over, with the times and
// the transport's figures a real link would give: where a held text ends, and how long it waits.

#include "platform/net/tcp_socket.h"
#include "session/message_reader.h"

#include <QTest>

#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <vector>

namespace pellory {
namespace {

using Clock = std::chrono::steady_clock;
using std::chrono::milliseconds;

// The figures of a link with an 80 ms round trip; outOfOrder counts segments that came out of
// order, so its growth is a lost segment on the way.
TransportFigures link(std::uint32_t outOfOrder) {
    TransportFigures figures;
    figures.smoothedUs = 80000;
    figures.variationUs = 5000;
    figures.retransmissionUs = 280000;
    figures.receivedSegmentSize = 1448;
    figures.advertisedSegmentSize = 1460;
    figures.outOfOrder = outOfOrder;
    return figures;
}

Arrival read(const std::string& bytes, Clock::time_point at, const TransportFigures& figures) {
    Arrival arrival;
    arrival.bytes = bytes;
    arrival.at = at;
    arrival.taken = at;
    arrival.transport = figures;
    return arrival;
}

Arrival read(const std::string& bytes, Clock::time_point at, std::uint32_t outOfOrder) {
    return read(bytes, at, link(outOfOrder));
}

std::string named(const char* text) {
    std::string name;
    for (const char* c = text; *c; ++c)
        name += std::isalnum(static_cast<unsigned char>(*c)) ? *c : '_';
    return name;
}

// A long text is held; its next piece begins like a message and comes 300 ms later (over the
// 80 ms link a lost segment comes again within 440 ms).
struct LatePiece {
    const char* name;
    std::string text;             // the held text, as one read
    std::uint32_t outOfOrderThen; // the count with the late piece (it was 3 before)
    std::vector<std::string> messages;
    int afterMs = 300;
};

void PrintTo(const LatePiece& c, std::ostream* out) {
    *out << c.name;
}

const std::string kText = "F10" + std::string(2997, 'a');     // two segments and a part
const std::string kFullText = "F10" + std::string(2893, 'a'); // two full segments

class LatePieces : public ::testing::TestWithParam<LatePiece> {};

TEST_P(LatePieces, AreALaterWriteOnlyWhereNothingWasLost) {
    TcpSocket socket;
    std::vector<std::string> delivered;
    MessageReader reader(socket, [&](std::string_view m) { delivered.emplace_back(m); });
    const Clock::time_point start = Clock::now();
    // Three segments came out of order earlier on this connection.
    reader.arrived(read("GOOD", start - milliseconds(500), 3));
    reader.arrived(read(GetParam().text, start, 3));
    reader.arrived(
        read("F10rest", start + milliseconds(GetParam().afterMs), GetParam().outOfOrderThen));
    ASSERT_TRUE(QTest::qWaitFor([&] { return delivered.size() >= GetParam().messages.size(); },
                                MessageReader::kLongestWaitMs + 500));
    QTest::qWait(100);
    EXPECT_EQ(delivered, GetParam().messages);
}

INSTANTIATE_TEST_SUITE_P(
    MessageReader, LatePieces,
    ::testing::Values(
        LatePiece{"a later write", kText, 3, {"GOOD", kText, "F10rest"}},
        // The piece after a hole comes with the retransmission, a time-out later.
        LatePiece{"the rest after a lost segment", kText, 5, {"GOOD", kText + "F10rest"}},
        // A lost last segment leaves no hole behind it: whole segments say that
        // more of the write may come.
        LatePiece{"the rest after whole segments", kFullText, 3, {"GOOD", kFullText + "F10rest"}},
        // Later than the lost segment could come, it is a write of its own again.
        LatePiece{"a later write after whole segments",
                  kFullText,
                  3,
                  {"GOOD", kFullText, "F10rest"},
                  500}),
    [](const ::testing::TestParamInfo<LatePiece>& info) { return named(info.param.name); });

// A long text's read ends on a full segment and shows no loss; what follows it, and when. A
// partner held back by its window sends the rest of the write a round trip (80 ms) after the
// read; a lost last segment comes again a time-out later and shows no sign before then, so the
// text waits for it.
struct FullSegmentEnd {
    const char* name;
    int restAfterMs; // real time, after the text's read
    std::vector<std::string> messages;
};

void PrintTo(const FullSegmentEnd& c, std::ostream* out) {
    *out << c.name;
}

class FullSegmentEnds : public ::testing::TestWithParam<FullSegmentEnd> {};

TEST_P(FullSegmentEnds, WaitForTheRetransmission) {
    const FullSegmentEnd& c = GetParam();
    TcpSocket socket;
    std::vector<std::string> delivered;
    MessageReader reader(socket, [&](std::string_view m) { delivered.emplace_back(m); });
    const Clock::time_point start = Clock::now();
    reader.arrived(read(kFullText, start, 0));
    // Only a wait that ended too soon could split the text from a rest that comes in time.
    QTest::qWait(c.restAfterMs);
    reader.arrived(read("xyz", start + milliseconds(c.restAfterMs), 0));
    ASSERT_TRUE(QTest::qWaitFor([&] { return delivered.size() >= c.messages.size(); },
                                MessageReader::kLongestWaitMs + 500));
    QTest::qWait(50);
    EXPECT_EQ(delivered, c.messages);
}

INSTANTIATE_TEST_SUITE_P(
    MessageReader, FullSegmentEnds,
    ::testing::Values(
        FullSegmentEnd{"the rest of a write held back by the window", 30, {kFullText + "xyz"}},
        // Past a round trip and the margin only a lost end can come: it is the
        // text's end all the same.
        FullSegmentEnd{"the lost end of a write", 300, {kFullText + "xyz"}}),
    [](const ::testing::TestParamInfo<FullSegmentEnd>& info) { return named(info.param.name); });

// A segment after the text's read came out of order: the one before it was lost, and the hole
// keeps it and all behind it from being read, so only the transport's count tells. Seen over a
// 40 ms link with 2 % loss: a 32 KiB line was shown cut after its eleventh segment.
TEST(MessageReader, ASegmentOutOfOrderAfterTheLastReadWaitsForTheRetransmission) {
    TcpSocket socket;
    std::vector<std::string> delivered;
    MessageReader reader(socket, [&](std::string_view m) { delivered.emplace_back(m); });
    const TransportFigures hole = link(1);
    reader.transportNow = [&] { return hole; };
    // A read that ends neither a write nor on a full segment: held for a round trip.
    const std::string text = "F10" + std::string(2000, 'a');
    const Clock::time_point start = Clock::now();
    reader.arrived(read(text, start, 0));
    QTest::qWait(300);
    reader.arrived(read("xyz", start + milliseconds(300), hole));
    ASSERT_TRUE(
        QTest::qWaitFor([&] { return !delivered.empty(); }, MessageReader::kLongestWaitMs + 500));
    QTest::qWait(50);
    EXPECT_EQ(delivered, (std::vector<std::string>{text + "xyz"}));
}

} // namespace
} // namespace pellory
