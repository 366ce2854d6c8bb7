// SPDX-License-Identifier: GPL-3.0-or-later
#include "wire/framer.h"

#include "wire/messages.h"

#include <algorithm>
#include <utility>

namespace pellory::wire {

namespace {

bool isDigit(char c) {
    return c >= '0' && c <= '9';
}

// Whether bytes really go on with the held start of a fixed-length message: the rest of its
// fixed word, or the digits of its roll or card.
bool continues(std::string_view tail, std::string_view bytes) {
    if (bytes.empty())
        return false;
    if (tail.front() == kDiceLetter || tail.front() == kCardLetter)
        return isDigit(bytes.front());
    const Text joined = Text(tail) + Text(bytes);
    for (std::string_view word : kFixedWords) {
        if (!word.starts_with(tail) || word.size() <= tail.size())
            continue;
        if (std::string_view(joined).starts_with(word) || word.starts_with(joined))
            return true;
    }
    return false;
}

// Whether bytes hold nothing but whole messages of fixed length, perhaps ending in the start of
// one: answers, flips and rolls that came by themselves, never the rest of a message text.
bool onlyFixedLength(std::string_view bytes) {
    const std::string_view body = bytes.substr(0, bytes.size() - unfinishedTail(bytes));
    // A card with one digit is held for a possible second, yet it is a whole message already.
    if (body.empty())
        return bytes.size() == 2 && beginsWithWholeFixedLength(bytes);
    for (std::string_view piece : splitMessages(body)) {
        if (!beginsWithWholeFixedLength(piece))
            return false;
    }
    return true;
}

std::chrono::steady_clock::time_point takenAt(const Read& read) {
    return read.taken == std::chrono::steady_clock::time_point{} ? read.at : read.taken;
}

} // namespace

std::vector<Text> Framer::feed(std::string_view bytes, const Read& read) {
    std::vector<Text> out;
    if (bytes.empty())
        return out;
    const bool later = writtenLater(bytes, read);
    if (dropping_) {
        // The rest of a text cut at the cap, until the stream is quiet or a message surely
        // begins.
        if (!later && !onlyFixedLength(bytes)) {
            lastTaken_ = takenAt(read);
            return out;
        }
        dropping_ = false;
    }
    switch (kind_) {
    case Held::Nothing:
        feedAtBoundary(bytes, read.ended, out);
        break;
    case Held::Tail:
        if (continues(held_, bytes)) {
            const Text joined = std::exchange(held_, Text()) + Text(bytes);
            kind_ = Held::Nothing;
            feedAtBoundary(joined, read.ended, out);
        } else {
            release(out);
            feedAtBoundary(bytes, read.ended, out);
        }
        break;
    case Held::Open:
        if (later || onlyFixedLength(bytes)) {
            release(out);
            feedAtBoundary(bytes, read.ended, out);
            break;
        }
        held_.append(bytes.substr(0, kTextCap - std::min(kTextCap, held_.size())));
        if (held_.size() >= kTextCap) {
            release(out);
            dropping_ = true;
        } else if (read.ended) {
            release(out);
        }
        break;
    }
    lastTaken_ = takenAt(read);
    return out;
}

bool Framer::writtenLater(std::string_view bytes, const Read& read) const {
    // The rest of a text cut at the cap is dropped until the stream is quiet, gaps or not: a
    // write that long crosses a long link in flights a round trip apart, and one lost segment
    // holds its rest back for a time-out, so a gap inside it is no sign of a later write.
    if (read.apart.count() <= 0 || kind_ != Held::Open || dropping_)
        return false;
    return read.at - lastTaken_ >= read.apart && beginsWithMessage(bytes);
}

void Framer::feedAtBoundary(std::string_view bytes, bool ended, std::vector<Text>& out) {
    const std::size_t tail = unfinishedTail(bytes);
    const std::string_view body = bytes.substr(0, bytes.size() - tail);
    const std::vector<std::string_view> pieces = splitMessages(body);
    for (std::size_t i = 0; i < pieces.size(); ++i) {
        const bool last = i + 1 == pieces.size();
        if (last && tail == 0 && !ended && runsToTheEnd(pieces[i])) {
            kind_ = Held::Open;
            held_ = Text(pieces[i].substr(0, kTextCap));
            if (pieces[i].size() >= kTextCap) {
                release(out);
                dropping_ = true;
            }
            return;
        }
        out.emplace_back(pieces[i]);
    }
    if (tail > 0) {
        kind_ = Held::Tail;
        held_ = Text(bytes.substr(bytes.size() - tail));
    }
}

void Framer::release(std::vector<Text>& out) {
    if (!held_.empty())
        out.push_back(std::exchange(held_, Text()));
    kind_ = Held::Nothing;
}

std::vector<Text> Framer::quiet() {
    std::vector<Text> out;
    release(out);
    dropping_ = false;
    return out;
}

std::vector<Text> Framer::finish() {
    return quiet();
}

} // namespace pellory::wire
