// SPDX-License-Identifier: GPL-3.0-or-later
#include "text.h"

#include "error.h"

#include <QString>

#include <array>
#include <charconv>

namespace pellory {

namespace {

// Code points of bytes 0x80..0x9F; 0 marks the five bytes Windows-1252 leaves undefined, which
// pass through as the C1 control of the same value.
constexpr std::array<char16_t, 32> kHighTable = {
    0x20AC, 0,      0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
    0x2039, 0x0152, 0,      0x017D, 0,      0,      0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
    0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0,      0x017E, 0x0178};

[[noreturn]] void notAnInteger(std::string_view text) {
    throw PlatformError("'" + std::string(text) + "' is not a valid integer value");
}

} // namespace

std::int32_t toInt(std::string_view text) {
    std::string_view digits = text;
    bool negative = false;
    // The sign is taken off here because from_chars accepts no plus, and no minus for an unsigned
    // type; a second sign, as in "--5", therefore fails below.
    if (!digits.empty() && (digits.front() == '-' || digits.front() == '+')) {
        negative = digits.front() == '-';
        digits.remove_prefix(1);
    }
    if (digits.empty())
        notAnInteger(text);
    std::uint64_t magnitude = 0;
    const char* end = digits.data() + digits.size();
    auto [ptr, ec] = std::from_chars(digits.data(), end, magnitude);
    // The negative side reaches one further: "-2147483648" passes, "2147483648" does not.
    const std::uint64_t limit = negative ? 2147483648ull : 2147483647ull;
    // ptr stops short of end at a trailing character, as in "12x"; ec reports a missing digit or a
    // value beyond 64 bits.
    if (ec != std::errc() || ptr != end || magnitude > limit)
        notAnInteger(text);
    // Negated in 64 bits, since a magnitude of 2147483648 does not fit std::int32_t until it is
    // negative.
    return negative ? static_cast<std::int32_t>(-static_cast<std::int64_t>(magnitude))
                    : static_cast<std::int32_t>(magnitude);
}

Text toText(std::int64_t value) {
    return std::to_string(value);
}

QString toQt(std::string_view bytes) {
    QString out;
    out.reserve(static_cast<qsizetype>(bytes.size()));
    for (char c : bytes) {
        // Where char is signed, bytes from 0x80 up would be negative and miss the range test.
        auto b = static_cast<unsigned char>(c);
        if (b >= 0x80 && b <= 0x9F && kHighTable[b - 0x80] != 0)
            out.append(QChar(kHighTable[b - 0x80]));
        else
            out.append(QChar(static_cast<char16_t>(b)));
    }
    return out;
}

Text fromQt(const QString& text) {
    Text out;
    out.reserve(static_cast<std::size_t>(text.size()));
    for (QChar ch : text) {
        char16_t u = ch.unicode();
        if (u < 0x80 || (u >= 0xA0 && u <= 0xFF)) {
            out.push_back(static_cast<char>(u));
            continue;
        }
        char byte = '?';
        for (std::size_t i = 0; i < kHighTable.size(); ++i) {
            // The second test reverses toQt for undefined bytes: U+0081 meets the 0 at i = 1 and
            // becomes 0x81 again. U+0080 has no such slot and ends as "?".
            if (kHighTable[i] == u || (kHighTable[i] == 0 && u == 0x80 + i)) {
                byte = static_cast<char>(0x80 + i);
                break;
            }
        }
        out.push_back(byte);
    }
    return out;
}

} // namespace pellory
