// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// The messages the two programs exchange, written once: their grammar, their letters and fixed
// words, the encoders, and where one read's text is cut into messages. decode.h turns one
// message into what it means; framer.h joins reads into messages.
//
// A message is the bytes handed to one send, Windows-1252, with no terminator, length or
// checksum:
//
//   message  = fixed / card / dice / chat / sound / address / url
//   fixed    = "ACCEPTED" / "GOOD" / "BAD" / "START_CARDS1" / "START_CARDS2"
//            / "START_DICE" / "SHUFFLE"                  ; only when the whole text equals it
//   card     = "C" number                                ; number "1".."52", no leading zero
//   dice     = "D" die die                               ; die "1".."6"; more bytes are ignored
//   chat     = "F" length colour text                    ; length one digit L, colour L digits
//   sound    = "Z" path                                  ; the sender's full path, to the end
//   address  = "I" dotted-address                        ; to the end
//   url      = "U" address-text                          ; to the end
//
// Only the card message is answered, with "GOOD" or "BAD". The stream is not framed: a read
// event's bytes are one text. Where several messages arrive in one read, splitMessages cuts them
// apart wherever the boundary is certain: after a whole fixed word, after the three bytes of a
// dice message and after a card message's one or two digits, each only when what follows
// itself begins a message. A chat, sound, address or URL message runs to the end of the text.
// Where the transport cuts the stream inside a roll, a card or a fixed word, the receive path
// holds that start back for its rest (unfinishedTail; see framer.h), so a burst arrives whole.

#include "platform/text.h"

#include <array>
#include <cstdint>
#include <string_view>
#include <vector>

namespace pellory::wire {

inline constexpr std::string_view kAccepted = "ACCEPTED";
inline constexpr std::string_view kGood = "GOOD";
inline constexpr std::string_view kBad = "BAD";
inline constexpr std::string_view kStartCards1 = "START_CARDS1";
inline constexpr std::string_view kStartCards2 = "START_CARDS2";
inline constexpr std::string_view kStartDice = "START_DICE";
inline constexpr std::string_view kShuffle = "SHUFFLE";

// The seven fixed words.
inline constexpr std::array<std::string_view, 7> kFixedWords = {
    kAccepted, kGood, kBad, kStartCards1, kStartCards2, kStartDice, kShuffle};

// The letters that begin a message with a value.
inline constexpr char kCardLetter = 'C';
inline constexpr char kDiceLetter = 'D';
inline constexpr char kChatLetter = 'F';
inline constexpr char kSoundLetter = 'Z';
inline constexpr char kAddressLetter = 'I';
inline constexpr char kUrlLetter = 'U';

// Each letter, and whether its message runs to the end of the text (its end is never certain).
struct Letter {
    char letter;
    bool runsToTheEnd;
};
inline constexpr std::array<Letter, 6> kLetters = {{
    {kCardLetter, false},
    {kDiceLetter, false},
    {kChatLetter, true},
    {kSoundLetter, true},
    {kAddressLetter, true},
    {kUrlLetter, true},
}};

// Whether the text begins with a message: one of the letters, or a whole fixed word.
bool beginsWithMessage(std::string_view text);
// Whether the text begins with one of the letters.
bool beginsWithLetter(std::string_view text);
// Whether the text is a chat, sound, address or URL message: one that runs to the end.
bool runsToTheEnd(std::string_view text);

// Whether the text begins with a whole message of fixed length (a fixed word, a roll of two
// digits, a card of one or two digits) that is all of the text or is followed by the start of a
// message.
bool beginsWithWholeFixedLength(std::string_view text);

// Encoders, one per kind that carries a value.
Text encodeCard(const Text& number);
Text encodeDice(const Text& first, const Text& second);
Text encodeChat(std::int32_t colour, const Text& text);
Text encodeSound(const Text& path);
Text encodeAddress(const Text& address);
Text encodeUrl(const Text& address);

// Cuts one read's text into the messages it certainly holds, in order. Never returns an empty
// piece; an empty text gives no pieces.
std::vector<std::string_view> splitMessages(std::string_view text);

// How many bytes at the end of one read's text begin a message that cannot be whole yet, or may
// not be, also when it follows a whole message: a roll short of its three bytes, a card's letter
// with no digit or one (the transport may have cut it before its second), or a fixed word not yet
// complete. 0 when the text ends where a message surely may end. The rest of such a message is
// most likely still on its way, held up where the transport cut the stream.
std::size_t unfinishedTail(std::string_view text);

} // namespace pellory::wire
