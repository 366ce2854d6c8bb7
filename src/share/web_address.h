// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "platform/text.h"

namespace pellory {

// Only an http or https address is handed to the desktop's URL handler on Launch: anything else a
// partner sends could name a local file or program.
bool isWebAddress(const Text& address);

inline constexpr const char* kNotAWebAddress =
    "Only web addresses (http:// or https://) can be opened.";

} // namespace pellory
