// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// The texts of the network's failures. Those that say why keep their own message and add, for a
// line of its own, the cause and the way out.

#include "platform/error.h"
#include "platform/text.h"

#include <cstdint>

namespace pellory {

// The texts of the failures that say all there is.
inline constexpr const char* kLookupFailed = "Host Lookup - Could Not Find Host Entry";
inline constexpr const char* kListenFailed = "Listen - Error Starting Listen";
inline constexpr const char* kAlreadyInUse = "Listen - Socket Already In Use";
inline constexpr const char* kNotConnected = "Send - Socket Not Connected";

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
