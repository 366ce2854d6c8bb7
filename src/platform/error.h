// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <stdexcept>
#include <string>

namespace pellory {

// Every failure that the program shows to the player travels as this one type, so the handler
// guard can catch it and show its message in the error box.
class PlatformError : public std::runtime_error {
public:
    explicit PlatformError(const std::string& message, std::string reason = {})
        : std::runtime_error(message), message_(message), reason_(std::move(reason)) {}
    // The whole text: what() ends at the first code 0, and a partner's bytes may hold one.
    const std::string& message() const { return message_; }
    // Why it happened and what the player can do about it, shown on a line of its own under the
    // message; empty when the message says all there is.
    const std::string& reason() const { return reason_; }

private:
    std::string message_;
    std::string reason_;
};

} // namespace pellory
