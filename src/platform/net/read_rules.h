// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// What one read of a connection says of the partner's writes, from its length and the
// transport's figures alone: the same on every system, whatever call took the bytes.

#include "platform/net/arrival.h"

#include <cstddef>

namespace pellory {

class ReadRules {
public:
    explicit ReadRules(std::size_t limit) : limit_(limit) {}

    // Marks the arrival's cut and endedAtWrite from its bytes and transport figures; the
    // answer for one read depends on whether the read before it was cut.
    void judge(Arrival& arrival);

    // A new connection: no read came before.
    void reset() { lastReadCut_ = false; }

private:
    std::size_t limit_;
    bool lastReadCut_ = false; // the last read stopped at the limit
};

} // namespace pellory
