// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// What a router says is its own text, and the program shows or uses it only after these checks:
// a device can send any bytes in its error descriptions and addresses.

#include <optional>
#include <string>
#include <string_view>

namespace pellory::router {

// The text without Unicode's bidirectional controls (which can make a line read backwards) and
// with every other control character as a space. Invalid UTF-8 is kept byte for byte; the
// dialog shows it with replacement characters.
std::string withoutControls(std::string_view text);

// True only for a dotted IPv4 address: four decimal numbers 0..255, nothing else.
bool isDottedIPv4(std::string_view text);

// A dotted IPv4 address that a partner could be told at all: not 0.0.0.0/8 ("this network"),
// not multicast, not the broadcast address.
bool isUsableIPv4(std::string_view text);

// A UPnP errorCode element's text as its number: digits only (blanks around allowed), 1..999.
// Anything else, or out of range, is no number.
std::optional<int> upnpErrorCode(std::string_view text);

} // namespace pellory::router
