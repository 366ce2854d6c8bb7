// SPDX-License-Identifier: GPL-3.0-or-later
#include "sound_name.h"

namespace pellory {

Text receivedSoundFile(const Text& senderPath) {
    // The sender may run on a desktop of either separator; only the name travels to our folder.
    const auto separator = senderPath.find_last_of("\\/");
    if (separator == Text::npos)
        return Text();
    return "sounds/" + senderPath.substr(separator + 1);
}

} // namespace pellory
