// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// What the transport itself knows of one connection (TCP_INFO).

#include <cstddef>
#include <cstdint>

namespace pellory {

struct TransportFigures {
    // The smoothed round trip, its variation and the transport's own retransmission time-out,
    // in microseconds; 0 where it has no measure yet.
    std::uint32_t smoothedUs = 0;
    std::uint32_t variationUs = 0;
    std::uint32_t retransmissionUs = 0;
    // The largest segment received from the partner so far (the transport's estimate of the
    // partner's segment size), in bytes; 0 where it has no measure.
    std::uint32_t receivedSegmentSize = 0;
    // The largest segment this end told the partner it may send, in bytes; 0 where unknown.
    std::uint32_t advertisedSegmentSize = 0;
    // A sign of loss on the way here: the segments that came out of order (with a gap before
    // them, which a retransmission fills), counted since the connection began. Only its growth
    // means anything.
    std::uint32_t outOfOrder = 0;
    // The segment this end sends the partner, in bytes; 0 where unknown. The path and the
    // options are the same both ways, so it is also the partner's full segment here.
    std::uint32_t sentSegmentSize = 0;
};

// The figures of a connected descriptor; all zero where the transport gives none.
TransportFigures transportFigures(int descriptor);

// The bytes that have arrived and wait to be read; 0 where unknown.
std::size_t bytesWaiting(int descriptor);

} // namespace pellory
