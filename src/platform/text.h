// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// Texts inside the program are 8-bit strings of Windows-1252 bytes: that is what travels on the
// wire, so keeping them as bytes means a received text is never re-encoded on its way through.
// Conversion to QString happens only where a text meets a Qt widget.

#include <cstdint>
#include <string>
#include <string_view>

class QString;

namespace pellory {

using Text = std::string;

// Decimal text to a 32-bit integer: an optional sign and one or more digits, within range.
// Anything else, the empty text included, fails with "'<text>' is not a valid integer value".
std::int32_t toInt(std::string_view text);

// The decimal form of a number, without leading zeros.
Text toText(std::int64_t value);

// Windows-1252 bytes to Unicode and back. Characters that Windows-1252 lacks become "?".
QString toQt(std::string_view bytes);
Text fromQt(const QString& text);

} // namespace pellory
