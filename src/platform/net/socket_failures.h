#pragma once

// The socket component's failures that say why: each keeps the component's own message and adds,
// for a line of its own, the cause and the way out.

#include "platform/error.h"
#include "platform/text.h"

#include <cstdint>

namespace pellory {

// What stopped a listener from binding its port.
enum class BindTrouble { NeedsAdministrator, PortInUse, Other };
PlatformError bindFailure(BindTrouble trouble, std::uint16_t port);

// A connection attempt to host (as typed) at port that failed with the system's error code.
PlatformError connectFailure(int error, const Text& host, const Text& port);
// One that found no answer within seconds.
PlatformError noAnswerFailure(const Text& host, const Text& port, int seconds);
// A host text that begins with a digit but is no IPv4 address.
PlatformError notAnAddressFailure(const Text& host);

} // namespace pellory
