// SPDX-License-Identifier: GPL-3.0-or-later
#include "router/router_text.h"

#include <charconv>
#include <cstdint>

namespace pellory::router {

namespace {

// Reduces text from outside to something that can be shown or a number that can be compared.
// withoutControls() walks the string with decode(), one code point or one invalid byte at a time,
// and isBidiControl() picks what is dropped. Both address checks go through parseIPv4(), while
// upnpErrorCode() parses on its own. No state is kept between calls, and malformed addresses or
// codes come back as false or an empty optional.
bool isBidiControl(char32_t c) {
    return (c >= 0x202A && c <= 0x202E) || (c >= 0x2066 && c <= 0x2069) || c == 0x200E ||
           c == 0x200F || c == 0x061C;
}

// The code point that starts at `at` in UTF-8 and its length; length 0 where it is not valid.
std::pair<char32_t, std::size_t> decode(std::string_view s, std::size_t at) {
    const auto b = static_cast<unsigned char>(s[at]);
    std::size_t length = 0;
    char32_t c = 0;
    if (b < 0x80)
        return {b, 1};
    if ((b & 0xE0) == 0xC0) {
        length = 2;
        c = b & 0x1F;
    } else if ((b & 0xF0) == 0xE0) {
        length = 3;
        c = b & 0x0F;
    } else if ((b & 0xF8) == 0xF0) {
        length = 4;
        c = b & 0x07;
    } else {
        return {0, 0};
    }
    // A sequence cut off by the end of the text is invalid; without this the loop would read past
    // the view.
    if (at + length > s.size())
        return {0, 0};
    for (std::size_t i = 1; i < length; ++i) {
        const auto next = static_cast<unsigned char>(s[at + i]);
        if ((next & 0xC0) != 0x80)
            return {0, 0};
        // Each continuation byte adds six bits: E2 80 AE goes 0x2, 0x80, 0x202E, a bidirectional
        // control.
        c = (c << 6) | (next & 0x3F);
    }
    return {c, length};
}

} // namespace

std::string withoutControls(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    for (std::size_t at = 0; at < text.size();) {
        const auto [c, length] = decode(text, at);
        // Stepping a single byte keeps the loop moving and lets the next byte start afresh: in E2
        // 41 the E2 is kept and 41 is read as "A".
        if (length == 0) {
            out += text[at];
            ++at;
            continue;
        }
        if (isBidiControl(c)) {
            // dropped
        } else if (c < 0x20 || c == 0x7F || (c >= 0x80 && c < 0xA0) || c == 0x2028 || c == 0x2029) {
            out += ' ';
        } else {
            out.append(text.substr(at, length));
        }
        at += length;
    }
    return out;
}

namespace {

std::optional<std::uint32_t> parseIPv4(std::string_view text) {
    std::uint32_t value = 0;
    const char* p = text.data();
    const char* end = text.data() + text.size();
    for (int part = 0; part < 4; ++part) {
        if (part > 0) {
            if (p == end || *p != '.')
                return std::nullopt;
            ++p;
        }
        const char* start = p;
        while (p != end && *p >= '0' && *p <= '9' && p - start < 4)
            ++p;
        // The scan stops after four digits, so "1234" counts as 4 and fails here, and the number
        // below stays small.
        const auto digits = p - start;
        if (digits < 1 || digits > 3)
            return std::nullopt;
        unsigned number = 0;
        std::from_chars(start, p, number);
        if (number > 255)
            return std::nullopt;
        value = (value << 8) | number;
    }
    if (p != end)
        return std::nullopt;
    return value;
}

} // namespace

bool isDottedIPv4(std::string_view text) {
    return parseIPv4(text).has_value();
}

bool isUsableIPv4(std::string_view text) {
    const auto value = parseIPv4(text);
    if (!value)
        return false;
    const std::uint32_t first = *value >> 24;
    return first != 0 && (first < 224 || first > 239) && *value != 0xFFFFFFFFu;
}

std::optional<int> upnpErrorCode(std::string_view text) {
    const auto blank = [](char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; };
    while (!text.empty() && blank(text.front()))
        text.remove_prefix(1);
    while (!text.empty() && blank(text.back()))
        text.remove_suffix(1);
    if (text.empty() || text.front() < '0' || text.front() > '9')
        return std::nullopt; // from_chars would take a sign
    int code = 0;
    const char* end = text.data() + text.size();
    const auto [ptr, ec] = std::from_chars(text.data(), end, code);
    // "718x" stops before the end, and a number too large for int sets ec; both are refused, as is
    // 0.
    if (ec != std::errc() || ptr != end || code < 1 || code > 999)
        return std::nullopt;
    return code;
}

} // namespace pellory::router
