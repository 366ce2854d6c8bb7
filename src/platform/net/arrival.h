#pragma once

// One read of a connection, as it is handed to whoever reads it.

#include "platform/net/transport_figures.h"
#include "platform/text.h"

namespace pellory {

struct Arrival {
    Text bytes; // never empty
    // The read stopped at its limit: more is surely waiting.
    bool cut = false;
    // The read was shorter than one full segment of the transport. The transport sends full
    // segments while more of a write waits behind them, so such a read ends where one of the
    // partner's writes ended.
    bool endedAtWrite = false;
    // The transport's figures just after the read.
    TransportFigures transport;
};

} // namespace pellory
