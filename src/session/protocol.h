#pragma once

// The messages the two programs exchange, written once.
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
// Where the transport cuts the stream inside a roll or a fixed word, the receive path holds that
// start back for its rest (unfinishedTail; see framer.h), so a burst arrives whole.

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
const std::array<std::string_view, 7>& fixedWords();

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

// Slicing, positions counted from 1 with the leading letter at 1.
// The part from position p to the end; empty when the text is shorter than p.
Text fromPosition(std::string_view text, std::size_t p);
// The one character at position p; empty beyond the end or where it holds code 0.
Text characterAt(std::string_view text, std::size_t p);

// Cuts one read's text into the messages it certainly holds, in order. Never returns an empty
// piece; an empty text gives no pieces.
std::vector<std::string_view> splitMessages(std::string_view text);

// How many bytes at the end of one read's text begin a message that cannot be whole yet: a roll
// short of its three bytes, or a fixed word not yet complete, also when it follows a whole
// message; after a full read (more is surely waiting) also a card with fewer than two digits.
// 0 when the text ends where a message may end. The rest of such a message is most likely still
// on its way, held up where the transport cut the stream.
std::size_t unfinishedTail(std::string_view text, bool full);

// Decoders over one message's bytes (the leading letter included).
struct Dice {
    Text first;
    Text second;
};
Dice decodeDice(std::string_view message);

struct ChatLine {
    std::int32_t colour = 0;
    Text text;
};
// Fails with the conversion error for a length or colour that is not a number; nothing is decided
// before both conversions succeeded.
ChatLine decodeChat(std::string_view message);

// The value of a card, sound, address or URL message: everything after the letter.
Text decodeValue(std::string_view message);

// What the receiver does with each message. The window implements it.
class DispatchTarget {
public:
    virtual ~DispatchTarget() = default;
    virtual void send(const Text& message) = 0;
    virtual void showTransmissionLost() = 0; // "BAD"
    virtual void confirmOwnCard() = 0;       // "GOOD"
    virtual Text clientHostName() = 0;       // hostName of ownSocket
    // Whether this "ACCEPTED" is the host's one answer to this side's connection attempt; only
    // that one is acted on.
    virtual bool takeAccepted() { return true; }
    virtual void enterConnectedAsClient(const Text& host) = 0;
    virtual Text localAddress() = 0;
    virtual void startCardTable(std::int32_t mode) = 0;   // "START_CARDS1/2"
    virtual void setUpDiceTable() = 0;                    // "START_DICE"
    virtual void shuffleFromPartner() = 0;                // "SHUFFLE"
    virtual void showPartnerCard(const Text& number) = 0; // card message, 1 or 2 characters
    virtual void showDice(const Text& first, const Text& second) = 0;
    virtual void showPartnerLine(std::int32_t colour, const Text& line) = 0;
    virtual void playReceivedSound(const Text& senderPath) = 0;
    virtual void enterConnectedAsHost(const Text& address) = 0;
    virtual void showIncomingUrl(const Text& address) = 0;
};

// Runs the receiver's tests, in order, on one message. Errors of the conversions propagate.
void dispatch(std::string_view message, DispatchTarget& target);

} // namespace pellory::wire
