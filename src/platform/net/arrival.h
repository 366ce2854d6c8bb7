// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// One read of a connection, as it is handed to whoever reads it.

#include "platform/net/transport_figures.h"
#include "platform/text.h"

#include <chrono>

namespace pellory {

struct Arrival {
    Text bytes; // never empty
    // The read stopped at its limit: more is surely waiting.
    bool cut = false;
    // The read was shorter than one full segment of the transport and came on its own (not
    // the rest of a cut read). The transport sends full segments while more of a write waits
    // behind them, so such a read ends where one of the partner's writes ended.
    bool endedAtWrite = false;
    // When the read was taken; the gaps between reads tell one write from a later one.
    std::chrono::steady_clock::time_point at;
    // The transport's figures just after the read.
    TransportFigures transport;
};

} // namespace pellory
