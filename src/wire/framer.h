// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// Cuts one connection's byte stream into its messages, in arrival order.
//
// The stream carries no framing, so a text is split only where a boundary is certain, and only
// while the stream is known to be at a message boundary:
//   - after a whole fixed word, a three-byte roll or a card's one or two digits, when what
//     follows itself begins a message (wire::splitMessages);
//   - a fixed-length message cut short by the transport ("D3", "GO", "C", "C4") is held back,
//     however the read ended, and finished by the next bytes only when they really are its rest;
//     otherwise, or when nothing more comes in time, it is handed on by itself;
//   - a chat, sound, address or URL message runs to the end of the text, and the transport may
//     still be delivering its rest, unless the read ended where a write of the sender ended: it
//     is held back until that end comes or the stream has been quiet for a moment, and bytes that
//     come meanwhile are its continuation. Only bytes that hold nothing but whole
//     fixed-length messages (answers, flips, rolls that came by themselves) end it at once: no
//     message text is that likely to be cut just before such a run and nothing else. Nor do
//     bytes that begin a message and arrive well after the text's last read was taken
//     (Read::apart): the segments of one write come back to back, so those were written later.
// A held text never grows past kTextCap; what follows a text cut at the cap is the rest of that
// message and is dropped until the stream is quiet again (or fixed-length messages come by
// themselves), so no piece of it runs as a message.
//
// Plain code: the caller feeds bytes with the time they came, tells it when the stream has been
// quiet or has ended, and asks whether anything is held and so needs a quiet call later.

#include "platform/text.h"

#include <chrono>
#include <cstddef>
#include <string_view>
#include <vector>

namespace pellory::wire {

// What is known of one read besides its bytes.
struct Read {
    // The read ended where one of the sender's writes ended (it was shorter than one full
    // segment of the transport), so a text that runs to the end is whole.
    bool ended = false;
    // When the read's first bytes arrived, and when this end took them (default: at). Gaps are
    // judged from the previous read's taking to this one's arrival: a sender held back by a full
    // window sends again only once this end has read.
    std::chrono::steady_clock::time_point at{};
    std::chrono::steady_clock::time_point taken{};
    // Bytes that begin a message and come at least this long after the last byte of a held text
    // were written after it, and start a message of their own. Zero: no judging by time.
    std::chrono::microseconds apart{0};
};

class Framer {
public:
    static constexpr std::size_t kTextCap = 1024 * 1024;

    // The texts that the bytes complete, in order.
    std::vector<Text> feed(std::string_view bytes, const Read& read = {});

    // Nothing has come for a moment: whatever is held is handed on as it is.
    std::vector<Text> quiet();

    // The stream has ended: as quiet, and the next stream starts afresh.
    std::vector<Text> finish();

    // Whether something is held back, waiting for more bytes or a quiet call.
    bool holding() const { return !held_.empty() || dropping_; }

private:
    enum class Held { Nothing, Tail, Open };

    void feedAtBoundary(std::string_view bytes, bool ended, std::vector<Text>& out);
    void release(std::vector<Text>& out);
    // Whether bytes of this read come long enough after the held text's last byte, and begin a
    // message, to be a later write.
    bool writtenLater(std::string_view bytes, const Read& read) const;

    Held kind_ = Held::Nothing;
    Text held_;
    bool dropping_ = false; // inside the rest of a text cut at the cap
    // When the held text's (or dropped rest's) last read was taken.
    std::chrono::steady_clock::time_point lastTaken_{};
};

} // namespace pellory::wire
