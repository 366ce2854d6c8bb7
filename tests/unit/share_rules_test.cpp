// SPDX-License-Identifier: GPL-3.0-or-later
// The rules of sharing that need no window: the chat text that is sent, the file a received
// sound plays, and which received addresses may be opened.

#include "share/chat_text.h"
#include "share/sound_name.h"
#include "share/web_address.h"

#include <gtest/gtest.h>

#include <vector>

namespace pellory {
namespace {

// One row for the two text tests below. The input goes through the function under test and must
// equal the expected text exactly; the first field only labels a failure.
struct TextCase {
    const char* what;
    Text input;
    Text expected;
};

// At most one break goes, and CR LF counts as one: "\r\n\r\nhi" keeps its second pair. LF CR is
// not a pair, so only the LF goes and "\rhi" is left. Tabs and other control codes stay.
TEST(chatTextToSend, DropsOnlyALeadingLineBreak) {
    // Some literals are split after a hex escape because the escape takes in every hex digit that
    // follows: "\x1Fab" would be read as one oversized character.
    const std::vector<TextCase> rows = {
        {"plain text", "hello", "hello"},
        {"CR LF first", "\r\nhello", "hello"},
        {"lone LF first", "\nhello", "hello"},
        {"lone CR first", "\rhello", "hello"},
        {"only the first of two breaks", "\r\n\r\nhi", "\r\nhi"},
        {"LF CR is a lone LF", "\n\rhi", "\rhi"},
        {"a break alone", "\r\n", ""},
        {"accented first letter",
         "\xE9"
         "clair",
         "\xE9"
         "clair"},
        {"code 31 first",
         "\x1F"
         "ab",
         "\x1F"
         "ab"},
        {"tab first", "\tab", "\tab"},
        {"DEL first",
         "\x7F"
         "ab",
         "\x7F"
         "ab"},
        {"empty text", "", ""},
        {"several lines kept whole", "one\r\ntwo\r\n", "one\r\ntwo\r\n"},
    };
    for (const auto& row : rows)
        EXPECT_EQ(chatTextToSend(row.input), row.expected) << row.what;
}

// The cut falls at whichever of slash and backslash comes later, so "C:\x\y/ring.wav" gives
// "sounds/ring.wav". Without a separator the result is empty, while a path that ends in one gives
// the bare folder "sounds/".
TEST(receivedSoundFile, PlaysTheNameAfterTheLastSeparatorFromTheSoundsFolder) {
    const std::vector<TextCase> rows = {
        {"a Windows path", "D:\\Media\\Sounds\\bell.wav", "sounds/bell.wav"},
        {"a path ending in a separator", "D:\\Media\\Sounds\\", "sounds/"},
        {"separator only at the start", "\\bell.wav", "sounds/bell.wav"},
        {"no separator", "bell.wav", ""},
        {"empty path", "", ""},
        {"forward slashes", "/home/a/b.wav", "sounds/b.wav"},
        {"mixed, slash last", "C:\\x\\y/ring.wav", "sounds/ring.wav"},
        {"mixed, backslash last", "/home/a\\ring.wav", "sounds/ring.wav"},
        {"a dot dot after the last separator", "C:\\x\\..", "sounds/.."},
        {"spaces kept", "C:\\My Sounds\\door bell.wav", "sounds/door bell.wav"},
    };
    for (const auto& row : rows)
        EXPECT_EQ(receivedSoundFile(row.input), row.expected) << row.what;
}

TEST(isWebAddress, OpensOnlyHttpAndHttpsAddressesWithAHost) {
    struct Row {
        Text address;
        bool open;
    };
    const std::vector<Row> rows = {
        {"http://example.com", true},
        {"https://example.com/a/b?c=d#e", true},
        {"HTTP://EXAMPLE.COM", true},
        {"HtTpS://example.com", true},
        {"http://user@example.com:8080/x", true},
        {"http://127.0.0.1/", true},
        {"http://[::1]:80/", true},
        {"http://", false},
        {"https://", false},
        {"http:///etc/passwd", false},
        {"http://:80/", false},
        {"http://user@/", false},
        {"http://?q", false},
        {"http:\\\\example.com", false},
        {"http://\\\\server\\share", false},
        {"http:example.com", false},
        {"example.com", false},
        {"file:///etc/passwd", false},
        {"calc.exe", false},
        {"", false},
        {"javascript:alert(1)", false},
        {"ftp://example.com", false},
        {"httpx://example.com", false},
        {" http://example.com", false},
        {"xhttp://example.com", false},
        {"http://exa mple.com", false},
        {"http://example.com\n", false},
        {"http://example.com/\r\nfile:///etc/passwd", false},
        {Text("http://example.com/\0x", 21), false},
        {"http://example.com/\x7F", false},
    };
    // Rows have no label here, so the address itself is printed, in quotes that make a leading
    // blank or trailing line break visible.
    for (const auto& row : rows)
        EXPECT_EQ(isWebAddress(row.address), row.open) << '"' << row.address << '"';
}

} // namespace
} // namespace pellory
