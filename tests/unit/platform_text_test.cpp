// SPDX-License-Identifier: GPL-3.0-or-later
// Texts as Windows-1252 bytes and the decimal conversion with its error.

#include "platform/error.h"
#include "platform/text.h"

#include <QString>

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

namespace pellory {
namespace {

// Checks the two conversions that texts go through: decimal text to a 32-bit integer and back, and
// Windows-1252 bytes to Qt strings and back. The integer side accepts an optional sign and digits
// within range and throws an error quoting the text for the rest. The character side keeps every
// byte on a round trip, but loses characters that the code page lacks. Most tests run a table of
// cases and trace the current one, so a failure names its input.
struct Converts {
    std::string text;
    std::int32_t value;
};

// Leading zeros and a plus sign are accepted, and both ends of the 32-bit range are included. The
// lowest value is written as a subtraction because 2147483648 does not fit an int, so its negation
// would not be an int constant.
TEST(ToInt, ConvertsDecimalTextWithinRange) {
    const std::vector<Converts> cases = {
        {"0", 0},
        {"7", 7},
        {"52", 52},
        {"007", 7},
        {"-5", -5},
        {"+12", 12},
        {"-0", 0},
        {"16777215", 16777215},
        {"2147483647", 2147483647},
        {"-2147483648", -2147483647 - 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(toInt(c.text), c.value);
    }
}

// The whole text must be a number: spaces are not trimmed, and "12a" is not read as 12. Two rows
// lie just one beyond each end of the range, and the longest exceeds 64 bits too, so a wider
// intermediate type alone would not catch it.
TEST(ToInt, RejectsEverythingElseWithTheConversionError) {
    const std::vector<std::string> cases = {
        "",    "-",   "+",          "abc",         "12a",
        "a12", " 1",  "1 ",         "1.5",         "0x10",
        "--1", "+-1", "2147483648", "-2147483649", "99999999999999999999",
    };
    for (const auto& text : cases) {
        SCOPED_TRACE(text);
        try {
            toInt(text);
            // Records the failure without leaving the test, so the remaining texts are still
            // tried.
            ADD_FAILURE() << "converted";
        } catch (const PlatformError& error) {
            EXPECT_EQ(std::string(error.what()), "'" + text + "' is not a valid integer value");
        }
    }
}

// The length is given because a string built from the bare literal would end at the zero byte and
// hold a valid "1". The literal is in two parts because "\02" would be read as one octal escape.
TEST(ToInt, RejectsAnEmbeddedNulByte) {
    // A received value may hold byte 0; it is no digit.
    EXPECT_THROW(toInt(std::string("1\0"
                                   "2",
                                   3)),
                 PlatformError);
}

TEST(ToInt, EmptyTextNamesItselfInTheMessage) {
    try {
        toInt("");
        FAIL() << "converted";
    } catch (const PlatformError& error) {
        EXPECT_STREQ(error.what(), "'' is not a valid integer value");
    }
}

TEST(ToText, WritesDecimalWithoutLeadingZeros) {
    EXPECT_EQ(toText(0), "0");
    EXPECT_EQ(toText(123), "123");
    EXPECT_EQ(toText(-45), "-45");
    EXPECT_EQ(toText(16711680), "16711680");
}

// The byte is held in a string and not as a C string, so that byte 0 can be a case.
struct Mapping {
    std::string bytes;
    char16_t unicode;
};

TEST(Windows1252, MapsBytesToTheirCharactersAndBack) {
    const std::vector<Mapping> cases = {
        {"A", u'A'},
        {"\x80", u'\u20AC'},
        {"\x8A", u'\u0160'},
        {"\x92", u'\u2019'},
        {"\x99", u'\u2122'},
        {"\x9F", u'\u0178'},
        {"\xA0", u'\u00A0'},
        {"\xE9", u'\u00E9'},
        {"\xFF", u'\u00FF'},
        {std::string(1, '\0'), u'\0'},
        // The five bytes Windows-1252 leaves undefined pass through as the C1 controls.
        {"\x81", u'\u0081'},
        {"\x8D", u'\u008D'},
        {"\x8F", u'\u008F'},
        {"\x90", u'\u0090'},
        {"\x9D", u'\u009D'},
    };
    for (const auto& c : cases) {
        // The cast through unsigned char makes the trace show 128 for byte 0x80, where a signed
        // char would give -128.
        SCOPED_TRACE(static_cast<int>(static_cast<unsigned char>(c.bytes[0])));
        const QString text = toQt(c.bytes);
        // Must hold before the first character is read below.
        ASSERT_EQ(text.size(), 1);
        EXPECT_EQ(text.at(0).unicode(), c.unicode);
        EXPECT_EQ(fromQt(text), c.bytes);
    }
}

// Covers the bytes the table above leaves out. The size check shows that each byte became exactly
// one UTF-16 unit, with none dropped or merged.
TEST(Windows1252, EveryByteSurvivesTheRoundTrip) {
    std::string all;
    for (int b = 0; b < 256; ++b)
        all.push_back(static_cast<char>(b));
    const QString text = toQt(all);
    EXPECT_EQ(text.size(), 256);
    EXPECT_EQ(fromQt(text), all);
}

TEST(Windows1252, CharactersItLacksBecomeQuestionMarks) {
    // Three UTF-8 bytes but one UTF-16 unit, hence one question mark.
    EXPECT_EQ(fromQt(QString::fromUtf8("\xE4\xB8\xAD")), "?");          // U+4E2D
    // Characters that can be mapped survive around one that cannot: the accented e becomes E9, the
    // euro sign 80 and the delta "?". The expected literal is split because a hex escape would
    // otherwise take in the 5 that follows.
    EXPECT_EQ(fromQt(QString::fromUtf16(u"caf\u00E9 \u20AC5 \u0394x")), // a Greek capital delta
              "caf\xE9 \x80"
              "5 ?x");
    // A character outside the basic plane is one character, one question mark per half.
    EXPECT_EQ(fromQt(QString::fromUtf16(u"\U0001F600")), "??");
    // A null Qt string gives an empty text, not an error.
    EXPECT_EQ(fromQt(QString()), "");
}

} // namespace
} // namespace pellory
