// SPDX-License-Identifier: GPL-3.0-or-later
#include "chat_text.h"

namespace pellory {

Text chatTextToSend(const Text& inputText) {
    // Enter in the box can leave the break of the previous line at the start of the next text.
    // Only that break is dropped: an accented first letter is a letter, not a line break.
    if (inputText.starts_with("\r\n"))
        return inputText.substr(2);
    if (inputText.starts_with('\r') || inputText.starts_with('\n'))
        return inputText.substr(1);
    return inputText;
}

} // namespace pellory
