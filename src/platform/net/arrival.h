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
    // When the read's first bytes reached this machine (the transport's own stamp where it gives
    // one, else when the read was taken), and when this end took them. A read leaves the sender
    // room again, so bytes that reach here long after the previous read was taken were written
    // later; a gap before this end gets round to reading says nothing of the sender. (Segments
    // that wait unread may be merged by the transport and then carry the newest one's stamp.)
    std::chrono::steady_clock::time_point at;
    std::chrono::steady_clock::time_point taken;
    // The transport's figures just after the read.
    TransportFigures transport;
};

} // namespace pellory
