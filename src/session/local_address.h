// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "platform/name_service.h"
#include "platform/text.h"

#include <iosfwd>

namespace pellory {

// This machine's IPv4 address as dotted text: the last address its own name resolves to, or
// "Not Connected". Writes the diagnostic lines to out and err, each flushed at once.
//
// Linux resolvers usually answer the machine's own name with a loopback address only (127.0.1.1
// on Debian), which a partner cannot reach; then the addresses of the up, non-loopback
// interfaces stand in for the resolver's list.
Text localAddress(NameService& names, std::ostream& out, std::ostream& err);

} // namespace pellory
