// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "platform/text.h"

namespace pellory {

// The file a received sound path plays: "sounds/" and the characters after the path's last "\" or
// "/"; the empty text when the path holds no separator.
Text receivedSoundFile(const Text& senderPath);

} // namespace pellory
