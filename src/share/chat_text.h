// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "platform/text.h"

namespace pellory {

// The text of the chat input as it is sent: a line break left at its start (CR LF, or a lone CR
// or LF) is removed; every other text stays whole.
Text chatTextToSend(const Text& inputText);

} // namespace pellory
