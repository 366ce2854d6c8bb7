// SPDX-License-Identifier: GPL-3.0-or-later
#include "wire/messages.h"

#include <algorithm>

namespace pellory::wire {

namespace {

bool isDigit(char c) {
    return c >= '0' && c <= '9';
}

// The length a message beginning text has when it is one of fixed length: a fixed word, a roll's
// three bytes, or a card's letter and one or two digits; 0 for any other.
std::size_t fixedLength(std::string_view text) {
    for (std::string_view word : kFixedWords) {
        if (text.starts_with(word))
            return word.size();
    }
    if (text.starts_with(kDiceLetter))
        return 3;
    if (text.size() > 1 && text.front() == kCardLetter && isDigit(text[1]))
        return text.size() > 2 && isDigit(text[2]) ? 3 : 2;
    return 0;
}

// Length of the first message of text when a certain boundary follows it, else the whole text.
std::size_t firstMessageLength(std::string_view text) {
    const std::size_t length = fixedLength(text);
    if (length > 0 && length < text.size() && beginsWithMessage(text.substr(length)))
        return length;
    return text.size();
}

// Whether text is the start of a message that cannot be whole yet, or may not be: a roll short
// of its three bytes, a card's letter alone or with one digit (a second may follow), or a fixed
// word not yet complete.
bool cutShort(std::string_view text) {
    if (text.empty())
        return false;
    if (text.front() == kDiceLetter)
        return text.size() < 3;
    if (text.front() == kCardLetter)
        return text.size() == 1 || (text.size() == 2 && isDigit(text[1]));
    for (std::string_view word : kFixedWords) {
        if (word.size() > text.size() && word.starts_with(text))
            return true;
    }
    return false;
}

} // namespace

bool beginsWithMessage(std::string_view text) {
    if (text.empty())
        return false;
    if (beginsWithLetter(text))
        return true;
    for (std::string_view word : kFixedWords) {
        if (text.starts_with(word))
            return true;
    }
    return false;
}

bool beginsWithLetter(std::string_view text) {
    return !text.empty() && std::any_of(kLetters.begin(), kLetters.end(),
                                        [&](const Letter& l) { return l.letter == text.front(); });
}

bool runsToTheEnd(std::string_view text) {
    return !text.empty() && std::any_of(kLetters.begin(), kLetters.end(), [&](const Letter& l) {
        return l.runsToTheEnd && l.letter == text.front();
    });
}

bool beginsWithWholeFixedLength(std::string_view text) {
    const std::string_view first = text.substr(0, firstMessageLength(text));
    for (std::string_view word : kFixedWords) {
        if (first == word)
            return true;
    }
    if (first.size() == 3 && first.front() == kDiceLetter)
        return isDigit(first[1]) && isDigit(first[2]);
    if ((first.size() == 2 || first.size() == 3) && first.front() == kCardLetter)
        return isDigit(first[1]) && (first.size() == 2 || isDigit(first[2]));
    return false;
}

Text encodeCard(const Text& number) {
    return kCardLetter + number;
}

Text encodeDice(const Text& first, const Text& second) {
    return kDiceLetter + first + second;
}

Text encodeChat(std::int32_t colour, const Text& text) {
    Text colourText = toText(colour);
    return kChatLetter + toText(static_cast<std::int64_t>(colourText.size())) + colourText + text;
}

Text encodeSound(const Text& path) {
    return kSoundLetter + path;
}

Text encodeAddress(const Text& address) {
    return kAddressLetter + address;
}

Text encodeUrl(const Text& address) {
    return kUrlLetter + address;
}

std::vector<std::string_view> splitMessages(std::string_view text) {
    std::vector<std::string_view> pieces;
    while (!text.empty()) {
        std::size_t length = firstMessageLength(text);
        pieces.push_back(text.substr(0, length));
        text.remove_prefix(length);
    }
    return pieces;
}

std::size_t unfinishedTail(std::string_view text) {
    std::size_t start = 0;
    for (;;) {
        const std::size_t length = firstMessageLength(text.substr(start));
        if (start + length >= text.size())
            break;
        start += length;
    }
    const std::string_view last = text.substr(start);
    if (cutShort(last))
        return last.size();
    // A whole message followed by the beginning of a fixed word: it stayed one piece only because
    // the word is not complete yet.
    const std::size_t length = fixedLength(last);
    if (length > 0 && length < last.size() && cutShort(last.substr(length)))
        return last.size() - length;
    return 0;
}

} // namespace pellory::wire
