// SPDX-License-Identifier: GPL-3.0-or-later
#include "wire/decode.h"

#include "wire/messages.h"

namespace pellory::wire {

namespace {

Chat decodeChat(std::string_view message) {
    const std::int32_t length = toInt(characterAt(message, 2));
    // The length is one character, so it is at most 9; a negative one cannot pass the
    // conversion of a single character.
    const auto count = static_cast<std::size_t>(length);
    std::string_view colourText =
        message.size() > 2 ? message.substr(2, count) : std::string_view{};
    Chat line;
    line.colour = toInt(colourText);
    line.text = fromPosition(message, count + 3);
    return line;
}

} // namespace

Text fromPosition(std::string_view text, std::size_t p) {
    if (p == 0 || text.size() < p)
        return {};
    return Text(text.substr(p - 1));
}

Text characterAt(std::string_view text, std::size_t p) {
    if (p == 0 || text.size() < p || text[p - 1] == '\0')
        return {};
    return Text(1, text[p - 1]);
}

Event decode(std::string_view message) {
    if (message == kAccepted)
        return Accepted{};
    if (message == kGood)
        return Good{};
    if (message == kBad)
        return Bad{};
    if (message == kStartCards1)
        return StartCards{1};
    if (message == kStartCards2)
        return StartCards{2};
    if (message == kStartDice)
        return StartDice{};
    if (message == kShuffle)
        return Shuffle{};
    if (message.empty())
        return Unknown{};
    // No fixed word begins with a letter, so a text is never both.
    switch (message.front()) {
    case kCardLetter:
        return Card{fromPosition(message, 2)};
    case kDiceLetter:
        return Dice{characterAt(message, 2), characterAt(message, 3)};
    case kChatLetter:
        return decodeChat(message);
    case kSoundLetter:
        return Sound{fromPosition(message, 2)};
    case kAddressLetter:
        return Address{fromPosition(message, 2)};
    case kUrlLetter:
        return Url{fromPosition(message, 2)};
    default:
        return Unknown{Text(message)};
    }
}

} // namespace pellory::wire
