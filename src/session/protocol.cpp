#include "protocol.h"

#include <array>

namespace pellory::wire {

namespace {

constexpr std::array<std::string_view, 7> kFixedWords = {
    kAccepted, kGood, kBad, kStartCards1, kStartCards2, kStartDice, kShuffle};

constexpr std::string_view kLetters = "CDFZIU";

bool isDigit(char c) {
    return c >= '0' && c <= '9';
}

bool beginsMessage(std::string_view text) {
    if (text.empty())
        return false;
    if (kLetters.find(text.front()) != std::string_view::npos)
        return true;
    for (std::string_view word : kFixedWords) {
        if (text.starts_with(word))
            return true;
    }
    return false;
}

// The length a message beginning text has when it is one of fixed length: a fixed word, a roll's
// three bytes, or a card's letter and one or two digits; 0 for any other.
std::size_t fixedLength(std::string_view text) {
    for (std::string_view word : kFixedWords) {
        if (text.starts_with(word))
            return word.size();
    }
    if (text.starts_with('D'))
        return 3;
    if (text.size() > 1 && text.front() == 'C' && isDigit(text[1]))
        return text.size() > 2 && isDigit(text[2]) ? 3 : 2;
    return 0;
}

// Length of the first message of text when a certain boundary follows it, else the whole text.
std::size_t firstMessageLength(std::string_view text) {
    const std::size_t length = fixedLength(text);
    if (length > 0 && length < text.size() && beginsMessage(text.substr(length)))
        return length;
    return text.size();
}

// Whether text is the start of a message that cannot be whole yet: a roll short of its three
// bytes, or a fixed word not yet complete.
bool cutShort(std::string_view text) {
    if (text.empty())
        return false;
    if (text.front() == 'D')
        return text.size() < 3;
    for (std::string_view word : kFixedWords) {
        if (word.size() > text.size() && word.starts_with(text))
            return true;
    }
    return false;
}

} // namespace

const std::array<std::string_view, 7>& fixedWords() {
    return kFixedWords;
}

bool beginsWithWholeFixedLength(std::string_view text) {
    const std::string_view first = text.substr(0, firstMessageLength(text));
    for (std::string_view word : kFixedWords) {
        if (first == word)
            return true;
    }
    if (first.size() == 3 && first.front() == 'D')
        return isDigit(first[1]) && isDigit(first[2]);
    if ((first.size() == 2 || first.size() == 3) && first.front() == 'C')
        return isDigit(first[1]) && (first.size() == 2 || isDigit(first[2]));
    return false;
}

Text encodeCard(const Text& number) {
    return "C" + number;
}

Text encodeDice(const Text& first, const Text& second) {
    return "D" + first + second;
}

Text encodeChat(std::int32_t colour, const Text& text) {
    Text colourText = toText(colour);
    return "F" + toText(static_cast<std::int64_t>(colourText.size())) + colourText + text;
}

Text encodeSound(const Text& path) {
    return "Z" + path;
}

Text encodeAddress(const Text& address) {
    return "I" + address;
}

Text encodeUrl(const Text& address) {
    return "U" + address;
}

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

std::vector<std::string_view> splitMessages(std::string_view text) {
    std::vector<std::string_view> pieces;
    while (!text.empty()) {
        std::size_t length = firstMessageLength(text);
        pieces.push_back(text.substr(0, length));
        text.remove_prefix(length);
    }
    return pieces;
}

std::size_t unfinishedTail(std::string_view text, bool full) {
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
    const std::size_t length = fixedLength(last);
    // After a full read more is surely waiting, so a card may still get its second digit.
    if (full && last.starts_with('C') && last.size() < 3 && (length > 0 || last.size() == 1))
        return last.size();
    // A whole message followed by the beginning of a fixed word: it stayed one piece only because
    // the word is not complete yet.
    if (length > 0 && length < last.size() && cutShort(last.substr(length)))
        return last.size() - length;
    return 0;
}

Dice decodeDice(std::string_view message) {
    return {characterAt(message, 2), characterAt(message, 3)};
}

ChatLine decodeChat(std::string_view message) {
    const std::int32_t length = toInt(characterAt(message, 2));
    // The length is one character, so it is at most 9; a negative one cannot pass the
    // conversion of a single character.
    const auto count = static_cast<std::size_t>(length);
    std::string_view colourText =
        message.size() > 2 ? message.substr(2, count) : std::string_view{};
    ChatLine line;
    line.colour = toInt(colourText);
    line.text = fromPosition(message, count + 3);
    return line;
}

Text decodeValue(std::string_view message) {
    return fromPosition(message, 2);
}

void dispatch(std::string_view message, DispatchTarget& target) {
    if (message.empty())
        return;
    if (message == kBad)
        target.showTransmissionLost();
    if (message == kGood)
        target.confirmOwnCard();
    if (message == kAccepted && target.takeAccepted()) {
        target.enterConnectedAsClient(target.clientHostName());
        target.send(encodeAddress(target.localAddress()));
    }
    if (message == kStartCards1)
        target.startCardTable(1);
    if (message == kStartCards2)
        target.startCardTable(2);
    if (message == kStartDice)
        target.setUpDiceTable();
    if (message == kShuffle)
        target.shuffleFromPartner();
    switch (message.front()) {
    case 'C': {
        Text number = decodeValue(message);
        if (number.size() > 2) {
            target.send(Text(kBad));
            break;
        }
        target.showPartnerCard(number);
        target.send(Text(kGood));
        break;
    }
    case 'D': {
        Dice dice = decodeDice(message);
        target.showDice(dice.first, dice.second);
        break;
    }
    case 'F': {
        ChatLine line = decodeChat(message);
        target.showPartnerLine(line.colour, ">> " + line.text);
        break;
    }
    case 'Z':
        target.playReceivedSound(decodeValue(message));
        break;
    case 'I':
        target.enterConnectedAsHost(decodeValue(message));
        break;
    case 'U':
        target.showIncomingUrl(decodeValue(message));
        break;
    default:
        break;
    }
}

} // namespace pellory::wire
