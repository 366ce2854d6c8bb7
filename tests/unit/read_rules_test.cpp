// SPDX-License-Identifier: GPL-3.0-or-later
// What one read says of the partner's writes: the rules both systems' connections hand their
// reads to, fed with made-up lengths and transport figures.

#include "platform/net/read_rules.h"

#include <gtest/gtest.h>

#include <cstddef>
#include <cstdint>
#include <vector>

namespace pellory {
namespace {

constexpr std::size_t kLimit = 4000;

struct Read {
    std::size_t length;
    std::uint32_t received; // the largest segment the partner has sent
    std::uint32_t sent;     // the segment this end sends
    bool cut;
    bool endedAtWrite;
};

struct Case {
    const char* name;
    std::vector<Read> reads; // one connection's reads, in order
};

Arrival arrivalOf(const Read& read) {
    Arrival arrival;
    arrival.bytes.assign(read.length, 'x');
    arrival.transport.receivedSegmentSize = read.received;
    arrival.transport.sentSegmentSize = read.sent;
    return arrival;
}

TEST(ReadRules, JudgesEachReadOfAConnection) {
    const std::vector<Case> cases = {
        {"no figures: never the end of a write", {{10, 0, 0, false, false}}},
        {"shorter than the partner's segment", {{600, 1448, 0, false, true}}},
        {"a full segment on its own", {{1448, 1448, 1448, false, false}}},
        {"longer than a segment", {{3000, 1448, 1448, false, false}}},
        // Two lone 600-byte writes bring the partner's largest segment down to 600; the segment
        // this end sends still tells a full one.
        {"the received estimate fell to a lone write's length",
         {{600, 600, 1448, false, true}, {600, 600, 1448, false, true}}},
        {"only the sent segment is known", {{700, 0, 1448, false, true}}},
        {"the sent segment smaller than the received one", {{1000, 1448, 536, false, true}}},
        {"a cut read, the rest behind it, then one on its own",
         {{kLimit, 1448, 1448, true, false},
          {100, 1448, 1448, false, false},
          {100, 1448, 1448, false, true}}},
        {"two cut reads in a row",
         {{kLimit, 1448, 1448, true, false},
          {kLimit, 1448, 1448, true, false},
          {5, 1448, 1448, false, false},
          {5, 1448, 1448, false, true}}},
        {"a read beyond the limit counts as cut", {{kLimit + 1, 1448, 1448, true, false}}},
    };
    for (const Case& c : cases) {
        ReadRules rules(kLimit);
        for (std::size_t i = 0; i < c.reads.size(); ++i) {
            const Read& read = c.reads[i];
            Arrival arrival = arrivalOf(read);
            rules.judge(arrival);
            EXPECT_EQ(arrival.cut, read.cut) << c.name << ", read " << i;
            EXPECT_EQ(arrival.endedAtWrite, read.endedAtWrite) << c.name << ", read " << i;
        }
    }
}

TEST(ReadRules, ANewConnectionForgetsTheLastCut) {
    ReadRules rules(kLimit);
    Arrival cut = arrivalOf({kLimit, 1448, 1448, true, false});
    rules.judge(cut);
    rules.reset();
    Arrival alone = arrivalOf({100, 1448, 1448, false, true});
    rules.judge(alone);
    EXPECT_TRUE(alone.endedAtWrite);
}

} // namespace
} // namespace pellory
