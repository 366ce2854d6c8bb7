// SPDX-License-Identifier: GPL-3.0-or-later
// Everything that reads what a partner sends, fed arbitrary bytes: splitting, recognition, the
// slicing helpers, every decoder, the text conversions, and the game rules that the received
// values reach. A crash, a sanitizer report, a hang or a broken invariant below is a finding.

#include "cards/deck.h"
#include "dice/dice.h"
#include "platform/error.h"
#include "platform/text.h"
#include "resources/catalogue.h"
#include "share/chat_text.h"
#include "share/sound_name.h"
#include "share/web_address.h"
#include "wire/decode.h"
#include "wire/framer.h"
#include "wire/messages.h"

#include <QString>

#include <algorithm>
#include <array>
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string_view>
#include <variant>

namespace {

using namespace pellory;

void require(bool condition, const char* what) {
    if (!condition) {
        std::fprintf(stderr, "broken invariant: %s\n", what);
        std::abort();
    }
}

bool isDigit(char c) {
    return c >= '0' && c <= '9';
}

constexpr std::array<std::string_view, 7> kFixedWords = {
    wire::kAccepted,    wire::kGood,      wire::kBad,    wire::kStartCards1,
    wire::kStartCards2, wire::kStartDice, wire::kShuffle};

bool isFixedWord(std::string_view text) {
    return std::find(kFixedWords.begin(), kFixedWords.end(), text) != kFixedWords.end();
}

bool beginsMessage(std::string_view text) {
    if (text.empty())
        return false;
    if (std::any_of(wire::kLetters.begin(), wire::kLetters.end(),
                    [&](const wire::Letter& l) { return l.letter == text.front(); }))
        return true;
    return std::any_of(kFixedWords.begin(), kFixedWords.end(),
                       [&](std::string_view word) { return text.starts_with(word); });
}

// A piece cut off before another one must be a whole message of a kind whose end is certain.
bool hasCertainEnd(std::string_view piece) {
    if (isFixedWord(piece))
        return true;
    if (piece.size() == 3 && piece.front() == 'D')
        return true;
    return piece.front() == 'C' && (piece.size() == 2 || piece.size() == 3) &&
           std::all_of(piece.begin() + 1, piece.end(), isDigit);
}

// Every bitmap the rules may load exists in the catalogue, and every embedded wave too.
class CheckedTable : public CardView, public DiceView {
public:
    void setPicture(CardElement, int bitmap) override { check(bitmap); }
    void setShown(CardElement, bool) override {}
    void setEnabled(CardElement, bool) override {}
    void bringUpCards() override {}
    void setPicture(DiceElement, int bitmap) override { check(bitmap); }
    void setShown(DiceElement, bool) override {}
    void setEnabled(DiceElement, bool) override {}
    void bringUpDice() override {}

private:
    static void check(int bitmap) {
        require(bitmap >= 1000 && bitmap <= 1062, "picture outside the catalogue");
    }
};

class SilentSound : public SoundPlayer {
public:
    void playEmbedded(int number) override {
        require(number >= 1064 && number <= 1067, "wave outside the catalogue");
    }
    void playFile(const Text&) override {}
};

class FixedSeed : public SeedSource {
public:
    std::uint32_t nextSeed() override { return 1700000000; }
};

void requireRoundTrip(const Text& bytes) {
    const QString shown = toQt(bytes);
    require(static_cast<std::size_t>(shown.size()) == bytes.size(), "toQt changed the length");
    require(fromQt(shown) == bytes, "toQt/fromQt lost a byte");
}

template <class... Handlers> struct Overloaded : Handlers... { using Handlers::operator()...; };
template <class... Handlers> Overloaded(Handlers...) -> Overloaded<Handlers...>;

// The receiving window with its rules, minus the widgets: each event runs the real rule on the
// received value, as the session and the subsystems it hands the event to do.
class RulesReceiver {
public:
    DeckState cards;
    CheckedTable table;
    SilentSound sound;
    StdRandomSource random;
    FixedSeed seeds;

    void take(const wire::Event& event) {
        std::visit(
            Overloaded{
                [](const wire::Accepted&) {},
                [](const wire::Bad&) {},
                [this](const wire::Good&) {
                    cards.flipOwner = FlipOwner::Local;
                    cards.pendingCard = pickUndealtCard(cards, random);
                    pellory::showCard(cards, table, sound, cards.pendingCard);
                },
                [this](const wire::StartCards& start) {
                    require(start.mode == 1 || start.mode == 2, "a card mode that does not exist");
                    cards.mode = cardModeOfWire(start.mode);
                    pellory::setUpCardTable(cards, table, random, seeds);
                },
                [this](const wire::StartDice&) { pellory::setUpDiceTable(table, random, seeds); },
                [this](const wire::Shuffle&) {
                    sound.playEmbedded(catalogue::kShuffleSound);
                    resetDeck(cards, table);
                },
                [this](const wire::Card& card) {
                    // The session answers a longer number and shows nothing.
                    if (card.number.size() > 2)
                        return;
                    cards.flipOwner = FlipOwner::Partner;
                    pellory::showCard(cards, table, sound, card.number);
                },
                [this](const wire::Dice& dice) {
                    require(dice.first.size() <= 1 && dice.second.size() <= 1,
                            "a die text longer than one character");
                    pellory::showDice(table, sound, dice.first, dice.second);
                },
                [](const wire::Chat& line) {
                    requireRoundTrip(">> " + line.text);
                    // What the local player would send back in answer goes through the same
                    // conversion.
                    requireRoundTrip(chatTextToSend(line.text));
                },
                [](const wire::Sound& received) {
                    const Text file = receivedSoundFile(received.path);
                    require(file.empty() || (file.starts_with("sounds/") &&
                                             file.find_first_of("\\/", 7) == Text::npos),
                            "a received sound names a file outside the sounds folder");
                    requireRoundTrip(file);
                },
                [](const wire::Address& address) { requireRoundTrip(address.text); },
                [](const wire::Url& url) {
                    if (isWebAddress(url.text))
                        require(url.text.find("://") != Text::npos,
                                "a web address without a scheme");
                    requireRoundTrip(url.text);
                },
                [](const wire::Unknown&) {},
            },
            event);
    }
};

void checkSplitting(std::string_view text, const std::vector<std::string_view>& pieces) {
    std::size_t at = 0;
    for (std::size_t i = 0; i < pieces.size(); ++i) {
        const std::string_view piece = pieces[i];
        require(!piece.empty(), "an empty piece");
        require(piece.data() == text.data() + at, "pieces out of order or with gaps");
        at += piece.size();
        if (i + 1 < pieces.size()) {
            require(hasCertainEnd(piece), "a cut where the end of a message is not certain");
            require(beginsMessage(pieces[i + 1]), "a cut before something that is no message");
        }
    }
    require(at == text.size(), "splitting lost bytes at the end");
}

void checkSlicing(std::string_view text) {
    // Every position near both ends, and a sample in between, keeps the work per input linear.
    auto check = [&](std::size_t p) {
        const Text rest = wire::fromPosition(text, p);
        if (p == 0 || p > text.size())
            require(rest.empty(), "fromPosition outside the text is not empty");
        else
            require(rest == text.substr(p - 1), "fromPosition took the wrong part");
        const Text one = wire::characterAt(text, p);
        if (p == 0 || p > text.size() || text[p - 1] == '\0')
            require(one.empty(), "characterAt outside the text or at code 0 is not empty");
        else
            require(one.size() == 1 && one[0] == text[p - 1], "characterAt took the wrong one");
    };
    const std::size_t size = text.size();
    for (std::size_t p = 0; p <= std::min<std::size_t>(size + 2, 16); ++p)
        check(p);
    for (std::size_t p = size > 16 ? size - 16 : 0; p <= size + 2; ++p)
        check(p);
    if (size > 32)
        check(size / 2);
}

void checkDecoder(std::string_view text) {
    try {
        const wire::Event event = wire::decode(text);
        const Text rest = text.empty() ? Text() : Text(text.substr(1));
        if (const auto* dice = std::get_if<wire::Dice>(&event))
            require(dice->first.size() <= 1 && dice->second.size() <= 1,
                    "a die longer than one character");
        if (const auto* card = std::get_if<wire::Card>(&event))
            require(card->number == rest, "a card number lost bytes");
        if (const auto* sound = std::get_if<wire::Sound>(&event))
            require(sound->path == rest, "a sound path lost bytes");
        if (const auto* address = std::get_if<wire::Address>(&event))
            require(address->text == rest, "an address lost bytes");
        if (const auto* url = std::get_if<wire::Url>(&event))
            require(url->text == rest, "a URL lost bytes");
        if (const auto* line = std::get_if<wire::Chat>(&event)) {
            require(text.size() >= 3 && isDigit(text[1]) && text[1] != '0',
                    "a chat message decoded without a length digit");
            const auto count = static_cast<std::size_t>(text[1] - '0');
            require(line->text == wire::fromPosition(text, count + 3),
                    "the chat text starts elsewhere");
        }
        if (std::holds_alternative<wire::Unknown>(event))
            require(text.empty() || (!wire::beginsWithLetter(text) &&
                                     std::get<wire::Unknown>(event).text == text),
                    "a message of a known letter decoded as unknown");
    } catch (const PlatformError&) {
        require(!text.empty() && text.front() == wire::kChatLetter,
                "only a chat's length or colour may fail to convert");
    }
}

void checkInteger(std::string_view text) {
    try {
        const std::int32_t value = toInt(text);
        std::string_view digits = text;
        if (!digits.empty() && (digits.front() == '+' || digits.front() == '-'))
            digits.remove_prefix(1);
        require(!digits.empty() && std::all_of(digits.begin(), digits.end(), isDigit),
                "toInt accepted something that is no decimal integer");
        const bool negative = text.front() == '-';
        require((value < 0) == (negative && value != 0), "toInt lost the sign");
    } catch (const PlatformError& error) {
        require(error.message() == "'" + Text(text) + "' is not a valid integer value",
                "toInt failed with another message");
    }
}

void checkUnicode(const std::uint8_t* data, std::size_t size) {
    // Any text a widget holds, here read as UTF-16, becomes one byte per character.
    QString text;
    for (std::size_t i = 0; i + 1 < size; i += 2)
        text.append(QChar(static_cast<char16_t>(data[i] | (data[i + 1] << 8))));
    const Text bytes = fromQt(text);
    require(bytes.size() == static_cast<std::size_t>(text.size()), "fromQt changed the length");
}

// One message as the window's error guard runs it. The only error a received text may cause is
// the conversion error, with the offending text in full.
void receive(std::string_view message, RulesReceiver& target) {
    try {
        target.take(wire::decode(message));
    } catch (const PlatformError& error) {
        const std::string_view shown = error.message();
        require(shown.starts_with("'") && shown.ends_with("' is not a valid integer value") &&
                    message.find(shown.substr(1, shown.size() - 31)) != std::string_view::npos,
                "an error other than the conversion of a received field");
    }
}

// The stream cut into reads at places the input chooses, each read coming back to back or well
// after the last (a later write), and ending at a write or not, as the input says: every byte
// is handed on once, in order, whatever the reads were, and no handed-on text is empty. Where
// loss was seen the receive path waits longer before its quiet call; '~' marks where it comes.
void checkFraming(std::string_view text) {
    if (text.empty())
        return;
    const std::size_t step = 1 + static_cast<unsigned char>(text.front()) % 17;
    const unsigned char shape = static_cast<unsigned char>(text.back());
    wire::Framer framer;
    std::chrono::steady_clock::time_point at{};
    Text out;
    auto collect = [&](const std::vector<Text>& texts) {
        for (const Text& t : texts) {
            require(!t.empty(), "the framer handed on an empty text");
            out += t;
        }
    };
    for (std::size_t from = 0; from < text.size(); from += step) {
        const unsigned char byte = static_cast<unsigned char>(text[from]);
        wire::Read read;
        // A gap of a round trip or more where the input's byte says so.
        at += std::chrono::milliseconds((byte ^ shape) % 3 == 0 ? 100 : 1);
        read.at = at;
        read.apart = std::chrono::milliseconds(50);
        read.ended = (byte & shape & 1) != 0;
        collect(framer.feed(text.substr(from, step), read));
        if (text[from] == '~')
            collect(framer.quiet()); // the stream went quiet here
    }
    collect(framer.finish());
    require(out == text, "the framer lost, invented or reordered bytes");
    require(!framer.holding(), "the framer holds bytes after the stream ended");
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);

    const std::vector<std::string_view> pieces = wire::splitMessages(text);
    checkSplitting(text, pieces);

    // The window handles each piece through its error guard, so one failure ends only that piece.
    RulesReceiver target;
    for (std::string_view message : pieces)
        receive(message, target);
    // The whole text as one message too, as a read cut in the middle of a message leaves it.
    receive(text, target);

    // What a read keeps back is a proper end of its text, and never more than the longest fixed
    // word; handing the rest over first and the tail in front of the next read loses nothing.
    const std::size_t kept = wire::unfinishedTail(text);
    require(kept <= text.size() && kept < wire::kStartCards1.size(),
            "a read keeps back at most an unfinished fixed word");

    checkFraming(text);
    checkSlicing(text);
    checkDecoder(text);
    checkInteger(text);
    requireRoundTrip(Text(text));
    checkUnicode(data, size);
    return 0;
}
