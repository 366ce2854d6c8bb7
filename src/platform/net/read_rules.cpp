// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/net/read_rules.h"

#include <algorithm>
#include <cstdint>

namespace pellory {

void ReadRules::judge(Arrival& arrival) {
    arrival.cut = arrival.bytes.size() >= limit_;
    // A full segment is the larger of the largest the partner has sent and the one this end
    // sends: the first drops to the length of any lone write that came twice in a row (two
    // 600-byte lines make 600 look full), the second does not.
    const std::uint32_t segment =
        std::max(arrival.transport.receivedSegmentSize, arrival.transport.sentSegmentSize);
    const bool shortRead = segment > 0 && arrival.bytes.size() < segment;
    // The read after a cut one is what was left behind the limit, and its length says nothing
    // of the segments. The one after that came on its own again (the rest drained the queue),
    // so its length counts once more.
    arrival.endedAtWrite = shortRead && !arrival.cut && !lastReadCut_;
    lastReadCut_ = arrival.cut;
}

} // namespace pellory
