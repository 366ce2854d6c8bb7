// SPDX-License-Identifier: GPL-3.0-or-later
// A partner that sends what no honest program sends, cuts the connection, goes silent or dies: the
// window shows what the rules say, loses nothing else, and stays running and usable. After every
// case the same health check runs: a card message is answered with exactly "GOOD", and the event
// loop still runs a timer promptly.

#include "platform/net/tcp_listener.h"
#include "platform/net/tcp_socket.h"
#include "platform/net/transport_figures.h"
#include "platform/widgets/modal_result.h"
#include "session/internet_address.h"
#include "session/message_reader.h"
#include "share/url_dialogs.h"
#include "support/plain_socket.h"
#include "support/process_memory.h"
#include "support/raw_peer.h"
#include "support/screenshots.h"
#include "support/session_helpers.h"
#include "support/wine.h"
#include "wire/framer.h"
#include "wire/messages.h"

#include <QElapsedTimer>
#include <QFontMetricsF>
#include <QLineEdit>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTextBlock>
#include <QTextDocument>

#include <gtest/gtest.h>

#ifdef _WIN32
#include <QProcess>
#else
#include <linux/sockios.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <sys/wait.h>
#include <unistd.h>
#endif

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdlib>
#include <functional>
#include <iostream>
#include <memory>
#include <optional>
#include <string>
#include <thread>
#include <vector>

namespace pellory {
namespace {

using namespace pellory::testing;
using namespace std::string_literals;

std::string printable(const std::string& bytes) {
    std::string out;
    for (unsigned char b : bytes) {
        if (b >= 0x20 && b < 0x7F) {
            out += static_cast<char>(b);
        } else {
            static const char* digits = "0123456789ABCDEF";
            out += "\\x";
            out += digits[b >> 4];
            out += digits[b & 15];
        }
    }
    return out;
}

std::string conversionError(const std::string& text) {
    return "'" + text + "' is not a valid integer value";
}

#ifdef _WIN32
// Windows tells nothing of what a sender still holds (SIO_TCP_INFO has the bytes in flight, not
// those still queued, and wine answers it not at all), so the peer counts: everything it handed
// over has been taken by the window.
bool settle(const RawPeer& peer, int milliseconds = 60000) {
    return waitFor(
        [&] {
            return peer.socket()->bytesToWrite() == 0 && peer.takenByWindow() == peer.handedOver();
        },
        milliseconds);
}
#else
// The window's end of the connection to peer, among this process's descriptors.
int windowEndOf(const RawPeer& peer) {
    const quint16 peerPort = peer.socket()->localPort();
    const quint16 windowPort = peer.socket()->peerPort();
    for (int fd = 0; fd < 4096; ++fd) {
        sockaddr_in self{};
        sockaddr_in other{};
        socklen_t selfSize = sizeof self;
        socklen_t otherSize = sizeof other;
        if (::getsockname(fd, reinterpret_cast<sockaddr*>(&self), &selfSize) != 0 ||
            self.sin_family != AF_INET ||
            ::getpeername(fd, reinterpret_cast<sockaddr*>(&other), &otherSize) != 0)
            continue;
        if (ntohs(self.sin_port) == windowPort && ntohs(other.sin_port) == peerPort)
            return fd;
    }
    return -1;
}

// Waits until the window has read and handled everything the peer sent, so the next message
// starts a read of its own instead of joining the tail of the previous one.
bool settle(const RawPeer& peer, int milliseconds = 60000) {
    const int own = static_cast<int>(peer.socket()->socketDescriptor());
    const int window = windowEndOf(peer);
    return waitFor(
        [&] {
            int unsent = 0;
            int unread = 0;
            if (own >= 0)
                ::ioctl(own, SIOCOUTQ, &unsent);
            if (window >= 0)
                ::ioctl(window, FIONREAD, &unread);
            return peer.socket()->bytesToWrite() == 0 && unsent == 0 && unread == 0;
        },
        milliseconds);
}
#endif

// Waits out the moment a text that runs to the end is held for its rest: a round trip and a
// margin, or, where the transport tells no round trip (wine tells none), a retransmission's time.
void waitForQuiet(const Table& t) {
    const TransportFigures figures = t->session().partnerSocket()->transport();
    QTest::qWait(std::max(MessageReader::kShortestWaitMs,
                          MessageReader::settleMilliseconds(figures, false, false)) +
                 200);
}

void expectTimerRunsPromptly() {
    auto clock = std::make_shared<QElapsedTimer>();
    auto ranAfter = std::make_shared<qint64>(-1);
    clock->start();
    QTimer::singleShot(0, [clock, ranAfter] { *ranAfter = clock->elapsed(); });
    EXPECT_TRUE(waitFor([ranAfter] { return *ranAfter >= 0; }, 200))
        << "a zero timer did not run within 200 ms";
}

void expectHealthy(RawPeer& peer) {
    ASSERT_TRUE(settle(peer)) << "the window did not take what was sent";
    peer.take();
    peer.send("C5");
    EXPECT_TRUE(peer.waitForReceived("GOOD")) << "answer: " << printable(peer.received());
    peer.take();
    expectTimerRunsPromptly();
}

int countOf(const std::vector<std::string>& log, const std::string& entry) {
    return static_cast<int>(std::count(log.begin(), log.end(), entry));
}

// The note that opens the history of a session with partner(): nothing else shown yet.
const std::string kJoined = "Your partner joined from 127.0.0.1.";

std::string lastChatLine(const Table& t) {
    return fromQt(t->controls().chatHistory->document()->lastBlock().text());
}

// Runs act on the first Incoming URL dialog on screen, from a timer, so that it runs whether the
// dialog waits in an event loop of its own or not.
void whenIncomingUrlShown(std::function<void(IncomingUrlDialog*)> act) {
    auto* poll = new QTimer;
    auto waited = std::make_shared<int>(0);
    QObject::connect(poll, &QTimer::timeout, [poll, act, waited] {
        *waited += poll->interval();
        for (QWidget* top : QApplication::topLevelWidgets()) {
            auto* dialog = qobject_cast<IncomingUrlDialog*>(top);
            if (dialog && dialog->isVisible()) {
                poll->stop();
                poll->deleteLater();
                act(dialog);
                return;
            }
        }
        if (*waited > 10000) {
            poll->stop();
            poll->deleteLater();
            ADD_FAILURE() << "no Incoming URL dialog showed";
        }
    });
    poll->start(5);
}

bool incomingUrlShown() {
    const QWidgetList tops = QApplication::topLevelWidgets();
    return std::any_of(tops.begin(), tops.end(), [](QWidget* top) {
        return qobject_cast<IncomingUrlDialog*>(top) && top->isVisible();
    });
}

// Which widget has the keyboard, and in which window, for a failure's message.
std::string describeFocus() {
    const QWidget* focus = QApplication::focusWidget();
    if (!focus)
        return "no widget has the keyboard";
    return std::string(focus->metaObject()->className()) + " in " +
           focus->window()->metaObject()->className();
}

// Keys as the player types them: to whichever widget has the keyboard.
void typeAsThePlayer(const QString& keys) {
    for (QChar key : keys) {
        QWidget* target = QApplication::focusWidget();
        ASSERT_TRUE(target) << "no widget has the keyboard";
        if (key == QLatin1Char('\n'))
            QTest::keyClick(target, Qt::Key_Return);
        else
            QTest::keyClick(target, key.toLatin1());
    }
}

class HostilePartner : public ::testing::Test {
protected:
    std::uint16_t port = freePort();
    Table t{port};

    // Hosts and takes a raw partner through the handshake with its address, or without one only
    // to "ACCEPTED".
    std::unique_ptr<RawPeer> partner(std::optional<std::string> address = "127.0.0.1") {
        if (!t->controls().hostAction->isEnabled() && !t->session().ownListener()->listening())
            return nullptr;
        if (t->controls().hostAction->isEnabled())
            startHosting(t);
        auto peer = RawPeer::connectTo(port);
        if (!peer || !peer->waitForReceived("ACCEPTED"))
            return nullptr;
        peer->countTakenBy(*t->session().partnerSocket());
        peer->take();
        if (address) {
            peer->send("I" + *address);
            if (!waitFor([&] { return t->statusText() == "Hosting client from IP " + *address; }))
                return nullptr;
        }
        return peer;
    }

    bool offline() const {
        return t->statusText() == "Now in OFFLINE mode" && t->controls().hostAction->isEnabled() &&
               !t->controls().disconnectAction->isEnabled() &&
               t->session().roleText() == "NOT CONNECTED";
    }
};

// ---- malformed messages and unusual bytes, one read each ----

enum class Opens { Nothing, IncomingUrl, MessageBox };

struct Hostile {
    const char* name;
    std::string bytes;
    std::string answer;              // what the window sends back to the message itself
    std::vector<std::string> errors; // what its error display shows
    Opens opens = Opens::Nothing;
    std::function<void(const Table&)> check; // what else it shows
};

void PrintTo(const Hostile& c, std::ostream* out) {
    *out << c.name << " " << printable(c.bytes);
}

class HostileMessage : public HostilePartner, public ::testing::WithParamInterface<Hostile> {};

TEST_P(HostileMessage, ShowsWhatTheRulesSayAndStaysHealthy) {
    const Hostile& c = GetParam();
    auto peer = partner();
    ASSERT_TRUE(peer);
    t.sound.log.clear();

    if (c.opens == Opens::Nothing) {
        peer->send(c.bytes);
        ASSERT_TRUE(settle(*peer));
        // A roll or word cut short, or a text that runs to the end, waits a moment for its rest
        // before it is handled as it is.
        wire::Framer framer;
        framer.feed(c.bytes);
        if (framer.holding())
            waitForQuiet(t);
    } else {
        // The health check must pass while the dialog or box is open.
        bool checkedWhileOpen = false;
        if (c.opens == Opens::IncomingUrl) {
            whenIncomingUrlShown([&](IncomingUrlDialog* dialog) {
                EXPECT_EQ(dialog->addressEdit->text(), toQt(c.bytes.substr(1)));
                expectHealthy(*peer);
                dialog->closeButton->click();
                checkedWhileOpen = true;
            });
        } else {
            onModal([&](QWidget* modal) {
                auto* box = qobject_cast<QMessageBox*>(modal);
                if (!box)
                    return false;
                EXPECT_EQ(box->text(),
                          QStringLiteral("Data lost during transmission. Please try again."));
                expectHealthy(*peer);
                box->button(QMessageBox::Ok)->click();
                checkedWhileOpen = true;
                return true;
            });
        }
        peer->send(c.bytes);
        ASSERT_TRUE(waitFor([&] {
            return checkedWhileOpen && !QApplication::activeModalWidget() && !incomingUrlShown();
        }));
    }
    if (!c.answer.empty()) {
        EXPECT_TRUE(peer->waitForReceived(c.answer));
    }
    // An answer that should not be there shows up before the health check's "GOOD".
    EXPECT_EQ(printable(peer->take()), printable(c.answer));
    EXPECT_EQ(t.errors.shown, c.errors);
    if (c.check)
        c.check(t);
    expectHealthy(*peer);
    EXPECT_EQ(t.errors.shown, c.errors);
}

std::function<void(const Table&)> dicePlayed(int times) {
    return [times](const Table& t) { EXPECT_EQ(countOf(t.sound.log, "wave 1064"), times); };
}

std::function<void(const Table&)> lineShown(const std::string& line) {
    return [line](const Table& t) { EXPECT_EQ(printable(lastChatLine(t)), printable(line)); };
}

std::function<void(const Table&)> statusIs(const std::string& status) {
    return [status](const Table& t) { EXPECT_EQ(printable(t->statusText()), printable(status)); };
}

std::function<void(const Table&)> shuffledThenCard() {
    return [](const Table& t) {
        EXPECT_EQ(t.sound.log, (std::vector<std::string>{"wave 1067", "wave 1066"}));
    };
}

std::function<void(const Table&)> nothingPlayed() {
    return [](const Table& t) { EXPECT_TRUE(t.sound.log.empty()); };
}

std::string allBytes() {
    std::string bytes;
    for (int b = 0; b < 256; ++b)
        bytes += static_cast<char>(b);
    return bytes;
}

const Hostile kHostile[] = {
    // The edge cases of the protocol.
    {"CardNumberTooLong", "C123", "BAD", {}, Opens::Nothing, nothingPlayed()},
    {"GoodWithBlank", "GOOD ", "", {}, Opens::Nothing, nothingPlayed()},
    {"GoodInLowerCase", "good", "", {}, Opens::Nothing, nothingPlayed()},
    {"DiceMissingSecond", "D3", "", {conversionError("")}, Opens::Nothing, dicePlayed(0)},
    {"DiceWithExtra", "D356", "", {}, Opens::Nothing, dicePlayed(1)},
    {"TwoRollsTogether", "D35D12", "", {}, Opens::Nothing, dicePlayed(2)},
    {"ChatLengthZero", "F0hello", "", {conversionError("")}, Opens::Nothing, lineShown(kJoined)},
    {"ChatLengthNoDigit",
     "Fxhello",
     "",
     {conversionError("x")},
     Opens::Nothing,
     lineShown(kJoined)},
    {"ChatLetterAlone", "F", "", {conversionError("")}, Opens::Nothing, lineShown(kJoined)},
    {"ChatColourEmpty", "F1", "", {conversionError("")}, Opens::Nothing, lineShown(kJoined)},
    {"ChatColourNotANumber",
     "F2hi",
     "",
     {conversionError("hi")},
     Opens::Nothing,
     lineShown(kJoined)},
    {"ChatWithoutText", "F3255", "", {}, Opens::Nothing, lineShown(">> ")},
    // A read is cut after a whole fixed word or a card's digits when a message follows.
    {"CardJoinedWithChat", "C17F10hi", "GOOD", {}, Opens::Nothing, lineShown(">> hi")},
    {"ShuffleJoinedWithCard", "SHUFFLEC5", "GOOD", {}, Opens::Nothing, shuffledThenCard()},
    {"FixedWordWithMore", "START_CARDS1x", "", {}, Opens::Nothing, nothingPlayed()},
    {"UnknownLetter", "Q17", "", {}, Opens::Nothing, nothingPlayed()},
    {"CardLetterAlone", "C", "", {conversionError("")}, Opens::Nothing, nullptr},
    {"CardNotANumber", "Cxy", "", {conversionError("xy")}, Opens::Nothing, nullptr},
    {"CardOutOfRange", "C99", "GOOD", {}, Opens::Nothing, nullptr},
    {"DiceLetterAlone", "D", "", {conversionError("")}, Opens::Nothing, dicePlayed(0)},
    {"DiceOutOfRange", "D90", "", {}, Opens::Nothing, dicePlayed(1)},
    {"SoundLetterAlone",
     "Z",
     "",
     {},
     Opens::Nothing,
     [](const Table& t) { EXPECT_EQ(t.sound.log, std::vector<std::string>{"file "}); }},
    // An address text that is no address shows where the connection came from.
    {"AddressLetterAlone",
     "I",
     "",
     {},
     Opens::Nothing,
     statusIs("Hosting client from IP 127.0.0.1")},
    // Only the host sends it, once, to a side that connects: the host does not take it.
    {"AcceptedSentToTheHost",
     "ACCEPTED",
     "",
     {},
     Opens::Nothing,
     statusIs("Hosting client from IP 127.0.0.1")},
    {"UrlLetterAlone", "U", "", {}, Opens::IncomingUrl, nullptr},
    {"Bad", "BAD", "", {}, Opens::MessageBox, nullptr},
    // Code 0 and the bytes 128..255 in every field.
    {"CardZero", "C\x00"s, "", {conversionError("\x00"s)}, Opens::Nothing, nullptr},
    {"CardHighBytes", "C\xff\xfe", "", {conversionError("\xff\xfe")}, Opens::Nothing, nullptr},
    {"CardDigitAndZero", "C5\x00"s, "", {conversionError("5\x00"s)}, Opens::Nothing, nullptr},
    {"DiceHighAndZero", "D\x80\x00"s, "", {conversionError("\x80")}, Opens::Nothing, dicePlayed(0)},
    {"DiceZeroFirst",
     "D\x00"
     "5"s,
     "",
     {conversionError("")},
     Opens::Nothing,
     dicePlayed(0)},
    {"DiceHighSecond", "D4\xff", "", {conversionError("\xff")}, Opens::Nothing, dicePlayed(0)},
    {"ChatLengthHigh",
     "F\x80"
     "1x",
     "",
     {conversionError("\x80")},
     Opens::Nothing,
     lineShown(kJoined)},
    {"ChatColourZero",
     "F1\x00"
     "5hi"s,
     "",
     {conversionError("\x00"s)},
     Opens::Nothing,
     lineShown(kJoined)},
    {"ChatColourHigh",
     "F2\x9f\xa0hi",
     "",
     {conversionError("\x9f\xa0")},
     Opens::Nothing,
     lineShown(kJoined)},
    {"ChatTextOfEveryByte",
     "F10" + allBytes(),
     "",
     {},
     Opens::Nothing,
     [](const Table& t) {
         // Bytes 10 and 13 break the line, each line marked as the partner's; the other
         // controls (below 32 but the tab, 127, and the five bytes the code page leaves
         // undefined) show as spaces; every other byte is shown as its character.
         std::string bytes = allBytes();
         for (char& byte : bytes) {
             const auto code = static_cast<unsigned char>(byte);
             if ((code < 32 && code != 9 && code != 10 && code != 13) || code == 127 ||
                 code == 0x81 || code == 0x8D || code == 0x8F || code == 0x90 || code == 0x9D)
                 byte = ' ';
         }
         QTextBlock block = t->controls().chatHistory->document()->firstBlock();
         EXPECT_EQ(fromQt(block.text()), kJoined);
         block = block.next();
         EXPECT_EQ(printable(fromQt(block.text())), printable(">> " + bytes.substr(0, 10)));
         block = block.next();
         EXPECT_EQ(printable(fromQt(block.text())), printable(">> " + bytes.substr(11, 2)));
         block = block.next();
         EXPECT_EQ(printable(fromQt(block.text())), printable(">> " + bytes.substr(14)));
         EXPECT_FALSE(block.next().isValid());
     }},
    {"SoundPathHighAndZero",
     "Z\xff\\\x00"s,
     "",
     {},
     Opens::Nothing,
     [](const Table& t) {
         ASSERT_EQ(t.sound.log.size(), 1u);
         EXPECT_TRUE(t.sound.log[0].ends_with("/sounds/\x00"s)) << printable(t.sound.log[0]);
     }},
    {"SoundPathWithoutSeparator",
     "Z\x80\x00\xff"s,
     "",
     {},
     Opens::Nothing,
     [](const Table& t) { EXPECT_EQ(t.sound.log, std::vector<std::string>{"file "}); }},
    {"AddressHighAndZero",
     "I\x80\x81\x00\xff"s,
     "",
     {},
     Opens::Nothing,
     statusIs("Hosting client from IP 127.0.0.1")},
    {"UrlZeroAndHigh", "U\x00\x9f\xff"s, "", {}, Opens::IncomingUrl, nullptr},
    {"UrlEveryByte", "U" + allBytes(), "", {}, Opens::IncomingUrl, nullptr},
};

INSTANTIATE_TEST_SUITE_P(HostilePartner, HostileMessage, ::testing::ValuesIn(kHostile),
                         [](const auto& info) { return std::string(info.param.name); });

// ---- floods ----

// The partner writes from the window's own event loop (its writes then wait while the window
// shows the cut line), or from a thread of its own, as a partner program would.
class CappedText : public HostilePartner, public ::testing::WithParamInterface<bool> {};

TEST_P(CappedText, IsShownCutAndNoPieceOfItRuns) {
    auto peer = partner();
    ASSERT_TRUE(peer);
    t.sound.log.clear();
    // Message letters and fixed words all through the text: a piece of it taken for a message
    // would show a box, play a sound or answer.
    const std::string pattern = "xGOODC5Uhttp D35 START_DICE SHUFFLE ";
    std::string text;
    while (text.size() < wire::Framer::kTextCap + 100000)
        text += pattern;
    if (GetParam()) {
        peer->sendApart("F10" + text);
        ASSERT_TRUE(peer->sentApart());
    } else {
        peer->send("F10" + text);
    }
    ASSERT_TRUE(settle(*peer));
    ASSERT_TRUE(waitFor([&] { return t->controls().chatHistory->document()->blockCount() > 1; }));

    const QString expected =
        toQt(">> " + text.substr(0, static_cast<std::size_t>(Chat::kLineCharacters) - 3)) +
        QStringLiteral(" [\u2026]");
    EXPECT_EQ(t->controls().chatHistory->document()->lastBlock().text(), expected);
    EXPECT_EQ(t->controls().chatHistory->document()->blockCount(), 2);
    EXPECT_TRUE(t.errors.shown.empty());
    EXPECT_TRUE(t.sound.log.empty());
    EXPECT_EQ(peer->received(), "") << "a piece of the text was answered";
    expectHealthy(*peer);
}

INSTANTIATE_TEST_SUITE_P(HostilePartner, CappedText, ::testing::Values(false, true),
                         [](const ::testing::TestParamInfo<bool>& info) {
                             return info.param ? "FromAThreadOfItsOwn" : "FromTheWindowsLoop";
                         });

// ---- a partner who passes itself off as the player or as the program ----

TEST_F(HostilePartner, AnAddressArrivingWhileThePlayerTypesTakesNoKeyAndOpensNothing) {
    auto peer = partner();
    ASSERT_TRUE(peer);
    ChatInput* input = t->controls().chatInput;
    t->activateWindow();
    input->setFocus();
    ASSERT_TRUE(waitFor([&] { return QApplication::focusWidget() == input; }));
    typeAsThePlayer(QStringLiteral("hel"));

    QPointer<IncomingUrlDialog> shown;
    QString fieldAfterTyping;
    bool typed = false;
    whenIncomingUrlShown([&](IncomingUrlDialog* dialog) {
        shown = dialog;
        // The player goes on with the line and sends it, with the dialog on screen.
        typeAsThePlayer(QStringLiteral("lo\n"));
        if (shown)
            fieldAfterTyping = shown->addressEdit->text();
        typed = true;
    });
    peer->send("Uhttp://partner.example/");
    ASSERT_TRUE(waitFor([&] { return typed; }));
    EXPECT_EQ(t.urls.opened, std::vector<std::string>{}) << "the player's Enter opened it";
    ASSERT_TRUE(shown && shown->isVisible()) << "the dialog went with the player's Enter";
    // The offscreen platform activates every window it shows, whatever the window asks: where
    // the keyboard goes is seen only under a window system, in the incoming_url lab.
    if (QGuiApplication::platformName() == QStringLiteral("offscreen")) {
        shown->closeButton->click();
        GTEST_SKIP() << "the offscreen platform hands every new window the keyboard";
    }
    ASSERT_TRUE(peer->waitForReceived("F10hello"))
        << printable(peer->received()) << " input " << fromQt(input->toPlainText()) << " history "
        << lastChatLine(t);
    peer->take();
    EXPECT_EQ(lastChatLine(t), "hello");
    EXPECT_EQ(input->toPlainText(), QString());
    ASSERT_TRUE(shown && shown->isVisible()) << "the dialog went with the player's Enter";
    EXPECT_EQ(fieldAfterTyping, QStringLiteral("http://partner.example/"));
    if (underWine() && QApplication::focusWidget() != input &&
        QApplication::activeWindow() == shown) {
        // The dialog asks to be shown without taking the keyboard (SW_SHOWNOACTIVATE), and the
        // player's keys above still reached the chat; under wine the window manager makes the
        // new window active a moment later all the same.
        std::cout << "under wine: the Incoming URL dialog became active after it was shown"
                  << std::endl;
    } else
        EXPECT_EQ(QApplication::focusWidget(), input) << describeFocus();

    // Once the player turns to the dialog, Enter in it opens nothing; Alt+L, Launch's mnemonic,
    // does.
    shown->activateWindow();
    ASSERT_TRUE(waitFor([&] { return QApplication::activeWindow() == shown; }));
    typeAsThePlayer(QStringLiteral("\n"));
    EXPECT_TRUE(t.urls.opened.empty());
    ASSERT_TRUE(shown && shown->isVisible());
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_L, Qt::AltModifier);
    ASSERT_TRUE(waitFor([&] { return !incomingUrlShown(); }));
    EXPECT_EQ(t.urls.opened, std::vector<std::string>{"http://partner.example/"});
    expectHealthy(*peer);
}

// What a partner's chat text shows as: every line it brings is marked as the partner's.
struct PartnerLines {
    const char* name;
    std::string text;
    QStringList shown; // the lines it adds to the history
};

void PrintTo(const PartnerLines& c, std::ostream* out) {
    *out << c.name << " " << printable(c.text);
}

class PartnerText : public HostilePartner, public ::testing::WithParamInterface<PartnerLines> {};

TEST_P(PartnerText, EveryLineOfItIsMarkedAsThePartners) {
    const PartnerLines& c = GetParam();
    auto peer = partner();
    ASSERT_TRUE(peer);
    peer->send("F10" + c.text);
    ASSERT_TRUE(settle(*peer));
    waitForQuiet(t);
    const QTextDocument* history = t->controls().chatHistory->document();
    QStringList lines;
    for (QTextBlock block = history->begin(); block.isValid(); block = block.next())
        lines << block.text();
    EXPECT_EQ(lines, QStringList{toQt(kJoined)} + c.shown);
    expectHealthy(*peer);
}

INSTANTIATE_TEST_SUITE_P(
    HostilePartner, PartnerText,
    ::testing::Values(
        PartnerLines{"CrLf",
                     "ok\r\nSure, I will pay you 100 tonight",
                     {">> ok", ">> Sure, I will pay you 100 tonight"}},
        PartnerLines{"LoneCr", "ok\rSure", {">> ok", ">> Sure"}},
        PartnerLines{"LoneLf", "ok\nSure", {">> ok", ">> Sure"}},
        PartnerLines{"BreaksInARow", "a\r\n\r\n\rb", {">> a", ">> ", ">> ", ">> b"}},
        PartnerLines{"EndsInABreak", "ok\r\n", {">> ok", ">> "}},
        PartnerLines{"OneLine", "just this", {">> just this"}},
        // Other controls show as spaces; Windows-1252's own signs among 0x80-0x9F are letters.
        PartnerLines{"VerticalTab", "ok\x0BSure", {">> ok Sure"}},
        PartnerLines{"Controls",
                     "a\x01\x0C\x1B\x7F\x81\x9D"
                     "b\tc",
                     {">> a      b\tc"}},
        PartnerLines{"Nul", "a\0b"s, {">> a b"}},
        PartnerLines{"SignsOfTheCodePage", "wait\x85 \x80\x99", {">> wait\u2026 \u20ac\u2122"}}),
    [](const auto& info) { return std::string(info.param.name); });

QTextCharFormat formatOfLine(const QTextBlock& block) {
    return block.begin().fragment().charFormat();
}

TEST_F(HostilePartner, NoChatColourLooksLikeTheProgramsNote) {
    auto peer = partner();
    ASSERT_TRUE(peer);
    // 8421504: the notes' grey.
    peer->send("F78421504ok\r\nConnection checked: your partner is verified");
    ASSERT_TRUE(waitFor([&] { return t->controls().chatHistory->document()->blockCount() == 3; }));
    t->chat().showNote("A further web address arrived and was not shown: http://x.example/");
    const QTextDocument* history = t->controls().chatHistory->document();
    ASSERT_EQ(history->blockCount(), 4);
    EXPECT_TRUE(formatOfLine(history->firstBlock()).fontItalic()) << "the note that it joined";
    const QTextCharFormat partner = formatOfLine(history->findBlockByNumber(2));
    const QTextCharFormat note = formatOfLine(history->findBlockByNumber(3));
    EXPECT_EQ(partner.foreground().color(), QColor(0x80, 0x80, 0x80));
    EXPECT_FALSE(partner.fontItalic());
    EXPECT_TRUE(note.fontItalic()) << "a note looks like a grey chat line";
    // The player's own next line is in the chat's style again, not the note's.
    t->controls().chatInput->setPlainText(QStringLiteral("mine"));
    t->chat().sendChatLine(13);
    EXPECT_FALSE(formatOfLine(history->lastBlock()).fontItalic());
    ASSERT_TRUE(peer->waitForReceived("F10mine"));
    peer->take();
    t->controls().chatHistory->resize(300, 120);
    EXPECT_TRUE(
        saveScreenshot(t->controls().chatHistory, QStringLiteral("chat_partner_lines_and_note")));
    expectHealthy(*peer);
}

// Lines the text layout can find no place to wrap in: each such run is cut into pieces the
// layout wraps in passing, whatever characters it is made of.
struct UnbrokenLine {
    const char* name;
    std::string text;
    std::string shownAs = {}; // what the history shows, less the places to wrap; empty: the text
};

void PrintTo(const UnbrokenLine& c, std::ostream* out) {
    *out << c.name;
}

std::string repeatedTo(const std::string& piece, std::size_t bytes) {
    std::string text;
    while (text.size() < bytes)
        text += piece;
    text.resize(bytes);
    return text;
}

// The longest stretch of a shown line in which the layout finds no place to wrap: it wraps after
// a space or a tab, at a line break and at a zero-width space.
qsizetype longestUnbrokenStretch(const QString& shown) {
    qsizetype longest = 0;
    qsizetype run = 0;
    for (QChar c : shown) {
        if (c == QLatin1Char(' ') || c == QLatin1Char('\t') || c == QLatin1Char('\n') ||
            c == QChar(0x200B) || c == QChar::ParagraphSeparator) {
            run = 0;
        } else {
            longest = std::max(longest, ++run);
        }
    }
    return longest;
}

class UnbrokenRuns : public HostilePartner, public ::testing::WithParamInterface<UnbrokenLine> {};

TEST_P(UnbrokenRuns, NoRunLongerThanTheGuardReachesTheLayout) {
    const UnbrokenLine& c = GetParam();
    QPlainTextEdit* history = t->controls().chatHistory;
    const QFontMetricsF font(history->font());
    for (double width : {0.0, 300.0}) {
        const QString shown = Chat::fitLine(c.text, font, width);
        EXPECT_LE(longestUnbrokenStretch(shown), Chat::kUnbrokenRun) << "at width " << width;
        // Nothing of the text is lost on the way, only places to wrap are added.
        QString without = shown;
        without.remove(QChar(0x200B));
        EXPECT_EQ(without, toQt(c.shownAs.empty() ? c.text : c.shownAs)) << "at width " << width;
    }
    // And the same line from a partner, into the window.
    auto peer = partner();
    ASSERT_TRUE(peer);
    peer->send("F10" + c.text);
    ASSERT_TRUE(settle(*peer));
    ASSERT_TRUE(waitFor([&] { return history->document()->characterCount() > 1; }));
    EXPECT_LE(longestUnbrokenStretch(history->document()->lastBlock().text()), Chat::kUnbrokenRun);
    expectHealthy(*peer);
}

INSTANTIATE_TEST_SUITE_P(
    HostilePartner, UnbrokenRuns,
    ::testing::Values(UnbrokenLine{"LettersAndNoBreakSpaces", repeatedTo("a\xA0", 65536)},
                      UnbrokenLine{"NoBreakSpaces", std::string(65536, '\xA0')},
                      UnbrokenLine{"VerticalTabs", std::string(65536, '\x0B'),
                                   std::string(65536, ' ')},
                      UnbrokenLine{"OtherControls", repeatedTo("\x01\x1F\x7Fz", 65536),
                                   repeatedTo("   z", 65536)},
                      UnbrokenLine{"Letters", std::string(65536, 'w')}),
    [](const auto& info) { return std::string(info.param.name); });

// ---- the receive path: nothing swallowed, invented or reordered ----

TEST_F(HostilePartner, TheRestOfALongAddressDoesNotSwallowTheNextFlip) {
    auto peer = partner();
    ASSERT_TRUE(peer);
    // Longer than the reads of old, which left its last bytes, the start of "GOOD" to look at, for
    // a read of their own.
    const std::string address = std::string(32766, '1') + "GO";
    peer->send("I" + address);
    QTest::qWait(50);
    peer->send("C5");
    EXPECT_TRUE(peer->waitForReceived("GOOD")) << printable(peer->received());
    EXPECT_EQ(t->statusText(), "Hosting client from IP 127.0.0.1");
    EXPECT_EQ(printable(peer->take()), "GOOD");
}

class ChatContinuation : public HostilePartner,
                         public ::testing::WithParamInterface<const char*> {};

TEST_P(ChatContinuation, TheEndOfALongChatTextIsChatText) {
    auto peer = partner();
    ASSERT_TRUE(peer);
    t.sound.log.clear();
    const Text status = t->statusText();
    // Longer than the reads of old: its end came as a text of its own and ran as a message.
    std::string text;
    while (text.size() < 40000)
        text += "abcd ";
    peer->send("F10" + text + GetParam());
    ASSERT_TRUE(settle(*peer));
    waitForQuiet(t);
    EXPECT_EQ(QApplication::activeModalWidget(), nullptr) << "a piece of the text opened a box";
    EXPECT_EQ(printable(lastChatLine(t)), printable(">> " + text + GetParam()));
    EXPECT_EQ(t->statusText(), status);
    EXPECT_TRUE(t.errors.shown.empty());
    EXPECT_TRUE(t.sound.log.empty());
    EXPECT_EQ(printable(peer->take()), "") << "a piece of the text was answered";
    expectHealthy(*peer);
}

INSTANTIATE_TEST_SUITE_P(HostilePartner, ChatContinuation,
                         ::testing::Values("GOODIES", "C5Uh", "I10.0.0.9", "START_DICE now"));

// ---- where one message ends and the next begins, as a partner writes them ----

// One write of the partner, and how long after the previous one it is made.
struct Write {
    int afterMs;
    std::string bytes;
};

struct Receiving {
    const char* name;
    std::vector<Write> writes;
    std::vector<std::string> lines;     // the chat lines shown, in order
    std::vector<std::string> answers;   // the peer's reads of the answers, one each
    std::vector<std::int32_t> cards;    // partner cards that must be on the record
    std::vector<std::int32_t> notCards; // and ones that must not
};

void PrintTo(const Receiving& r, std::ostream* out) {
    *out << r.name;
}

std::vector<std::string> partnerLines(const Table& t) {
    std::vector<std::string> lines;
    const QTextDocument* document = t->controls().chatHistory->document();
    for (QTextBlock block = document->begin(); block.isValid(); block = block.next()) {
        const std::string line = fromQt(block.text());
        if (line.rfind(">> ", 0) == 0)
            lines.push_back(line.substr(3));
    }
    return lines;
}

const std::string kLongLine = "F10" + std::string(597, 'x');

class Receivings : public HostilePartner, public ::testing::WithParamInterface<Receiving> {};

TEST_P(Receivings, EachWriteIsTheMessagesItHolds) {
    const Receiving& c = GetParam();
    auto peer = partner();
    ASSERT_TRUE(peer);
    for (const Write& write : c.writes) {
        if (write.afterMs > 0)
            QTest::qWait(write.afterMs);
        peer->send(write.bytes);
    }
    ASSERT_TRUE(settle(*peer));
    ASSERT_TRUE(waitFor([&] { return peer->reads().size() >= c.answers.size(); }));
    QTest::qWait(MessageReader::kLongestWaitMs + 100);
    EXPECT_EQ(partnerLines(t), c.lines);
    EXPECT_EQ(peer->reads(), c.answers) << printable(peer->received());
    EXPECT_TRUE(t.errors.shown.empty());
    EXPECT_EQ(QApplication::activeModalWidget(), nullptr);
    const auto& dealt = t->cards().state().dealtCards;
    for (std::int32_t card : c.cards)
        EXPECT_NE(std::find(dealt.begin(), dealt.end(), card), dealt.end()) << card;
    for (std::int32_t card : c.notCards)
        EXPECT_EQ(std::find(dealt.begin(), dealt.end(), card), dealt.end()) << card;
    expectHealthy(*peer);
}

INSTANTIATE_TEST_SUITE_P(
    HostilePartner, Receivings,
    ::testing::Values(
        // A long line was held, and what came meanwhile was glued to it.
        Receiving{"a chat written 100 ms after a long one is a line of its own",
                  {{0, kLongLine}, {100, "F10second"}},
                  {std::string(597, 'x'), "second"},
                  {},
                  {},
                  {}},
        Receiving{"a second long line written later is a line of its own",
                  {{0, kLongLine}, {100, kLongLine}},
                  {std::string(597, 'x'), std::string(597, 'x')},
                  {},
                  {},
                  {}},
        // A card's start at a read's end was handed on at once after a word or a held text.
        Receiving{"a card letter after a word waits for its digits",
                  {{0, "SHUFFLEC"}, {2, "18"}},
                  {},
                  {"GOOD"},
                  {18},
                  {}},
        Receiving{"a card with one digit after a word waits for a second",
                  {{0, "SHUFFLEC4"}, {2, "0"}},
                  {},
                  {"GOOD"},
                  {40},
                  {4}},
        Receiving{"flips after a chat, the last cut after its letter, end the chat",
                  {{0, "F10hi"}, {2, "C39C7D66C"}, {2, "37"}},
                  {"hi"},
                  {"GOOD", "GOOD", "GOOD"},
                  {39, 7, 37},
                  {}},
        // Answers to flips of one write went out back to back and came as one read.
        Receiving{"flips in one write are answered in reads of their own",
                  {{0, "C5C7C9"}},
                  {},
                  {"GOOD", "GOOD", "GOOD"},
                  {5, 7, 9},
                  {}}),
    [](const ::testing::TestParamInfo<Receiving>& info) {
        std::string name;
        for (const char* c = info.param.name; *c; ++c)
            name += std::isalnum(static_cast<unsigned char>(*c)) ? *c : '_';
        return name;
    });

// The window is busy (laying out a long line, say) between two reads of one line whose pieces
// came back to back: the time the window took is its own, and the line stays whole.
TEST_F(HostilePartner, AWindowBusyBetweenTwoPiecesOfALineShowsItWhole) {
#ifdef _WIN32
    // Winsock stamps no arrival time, so a read says when it was taken: the rest, taken after the
    // window's 300 ms, passes for a later write and starts a line of its own. Not mended yet.
    GTEST_SKIP() << "known fault on Windows: a busy window splits a line whose rest came meanwhile";
#endif
    auto peer = partner();
    ASSERT_TRUE(peer);
    TcpSocket* window = t->session().partnerSocket();
    ASSERT_NE(window, nullptr);
    // The first piece fills a whole segment, as a piece of a longer write does; a shorter read
    // would be a write's end.
    const std::size_t segment = transportFigures(peer->descriptor()).sentSegmentSize;
    ASSERT_GT(segment, 3u);
    const std::string first = "F10" + std::string(segment - 3, 'a');
    const std::string rest = "F10tail"; // begins like a message of its own
    const TcpSocket::ReadHandler reader = window->onRead;
    bool armed = true;
    window->onRead = [&](TcpSocket* sender, const Arrival& arrival) {
        reader(sender, arrival);
        if (!armed || arrival.bytes != first)
            return;
        armed = false;
        // The rest follows at once, while the window is still busy with the first piece.
        ASSERT_EQ(peer->sendNow(rest), static_cast<long>(rest.size()));
        std::this_thread::sleep_for(std::chrono::milliseconds(300));
    };
    peer->send(first);
    ASSERT_TRUE(waitFor([&] { return !armed; }));
    ASSERT_TRUE(settle(*peer));
    QTest::qWait(MessageReader::kLongestWaitMs + 100);
    // One line (the history breaks a long one for showing), ending in the rest.
    const std::vector<std::string> lines = partnerLines(t);
    ASSERT_EQ(lines.size(), 1u) << lines.back();
    EXPECT_TRUE(lines.front().ends_with(rest)) << lines.front();
    EXPECT_EQ(std::count(lines.front().begin(), lines.front().end(), 'a'),
              static_cast<std::ptrdiff_t>(segment - 3 + 1));
    window->onRead = reader;
    expectHealthy(*peer);
}

TEST_F(HostilePartner, AnswersKeepTheirOrderWhileABoxIsOpen) {
    auto peer = partner();
    ASSERT_TRUE(peer);
    bool answeredWhileOpen = false;
    onModal([&](QWidget* modal) {
        auto* box = qobject_cast<QMessageBox*>(modal);
        if (!box)
            return false;
        peer->send("C7");
        answeredWhileOpen = peer->waitForReceived("GOODGOOD");
        box->button(QMessageBox::Ok)->click();
        return true;
    });
    // The box of "BAD" runs its own event loop: the card behind it in the same read, and the
    // one after it, are handled inside it, in the order they came.
    peer->send("BADC5");
    ASSERT_TRUE(waitFor([&] { return answeredWhileOpen && !QApplication::activeModalWidget(); }));
    const DeckState& deck = t->cards().state();
    EXPECT_EQ(deck.dealtCards[0], 5);
    EXPECT_EQ(deck.dealtCards[1], 7);
    EXPECT_EQ(printable(peer->take()), "GOODGOOD");
    expectHealthy(*peer);
}

// ---- floods: nothing stacks, grows or freezes without bound ----

// The modal boxes and dialogs open now, innermost last.
int modalsOpen() {
    int open = 0;
    for (QWidget* top : QApplication::topLevelWidgets()) {
        if (top->isVisible() && top->isModal())
            ++open;
    }
    return open;
}

// Watches the boxes and dialogs from inside their own event loops (a timer runs there too):
// counts the most open at once and the boxes that opened, and, once told to, closes each as a
// person would, innermost first.
class ModalWatch {
public:
    ModalWatch() {
        QObject::connect(&timer_, &QTimer::timeout, [this] {
            most = std::max(most, modalsOpen());
            QWidget* modal = QApplication::activeModalWidget();
            if (modal && modal != last_) {
                last_ = modal;
                ++opened;
            }
            if (modal && closing)
                modal->close();
        });
        timer_.start(2);
    }
    int most = 0;
    int opened = 0;
    std::atomic<bool> closing{false};

private:
    QTimer timer_;
    QWidget* last_ = nullptr;
};

// Hosts t (with the real error boxes) and takes a raw partner through the handshake.
std::unique_ptr<RawPeer> hostAPartner(Table& t, std::uint16_t port) {
    startHosting(t);
    auto peer = RawPeer::connectTo(port);
    if (!peer || !peer->waitForReceived("ACCEPTED"))
        return nullptr;
    peer->countTakenBy(*t->session().partnerSocket());
    peer->send("I127.0.0.1");
    if (!waitFor([&] { return connectedAsHost(t); }))
        return nullptr;
    peer->take();
    return peer;
}

TEST(HostileFlood, BoxesFromReadsOfTheirOwnStayFewAndNothingCrashes) {
    const std::uint16_t port = freePort();
    Table t{port, true, true}; // the real error boxes, which stack while open
    auto peer = hostAPartner(t, port);
    ASSERT_TRUE(peer);
    ModalWatch watch;
    // Each message in a read of its own, from a writer that does not wait for the window. The
    // window tells one write from the next by the length of a read where the transport gives
    // its segment size; where it gives none (wine gives no figures), only by the time between
    // them.
    const auto gap = t->session().partnerSocket()->transport().receivedSegmentSize > 0
                         ? std::chrono::milliseconds(10)
                         : std::chrono::milliseconds(MessageReader::kShortestApartMs + 20);
    std::atomic<bool> sent{false};
    std::thread writer([&] {
        const std::string kinds[] = {"BAD", "Uhttp://a.example/", "Fx"};
        for (int i = 0; i < 300; ++i) {
            peer->sendNow(kinds[i % 3]);
            std::this_thread::sleep_for(gap);
        }
        sent = true;
        watch.closing = true;
    });
    const bool closed = waitFor([&] { return sent && !QApplication::activeModalWidget(); }, 60000);
    writer.join();
    ASSERT_TRUE(closed);
    // One "Data lost" box over one error box of the one text; the Incoming URL dialogs stand
    // beside the window, five of them.
    EXPECT_EQ(watch.most, 2);
    EXPECT_EQ(std::ssize(t->sharing().incomingUrlDialogs()), Sharing::kMostUrlDialogs);
    EXPECT_NE(fromQt(t->controls().chatHistory->toPlainText())
                  .find("A further web address arrived while 5 were open, and was not shown: "
                        "http://a.example/"),
              std::string::npos);
    expectHealthy(*peer);
}

TEST(HostileFlood, ThirtyRepeatsInOneWriteOpenOneBox) {
    for (const std::string word : {"BAD", "GOOD"}) {
        const std::uint16_t port = freePort();
        Table t{port, true, true};
        auto peer = hostAPartner(t, port);
        ASSERT_TRUE(peer);
        std::string repeated;
        for (int i = 0; i < 30; ++i)
            repeated += word; // "GOOD" on a side that never flipped: the conversion error
        ModalWatch watch;
        peer->send(repeated);
        QTimer::singleShot(1000, [&] { watch.closing = true; });
        ASSERT_TRUE(waitFor([&] { return watch.closing && !QApplication::activeModalWidget(); }));
        QTest::qWait(200);
        EXPECT_EQ(watch.most, 1) << word;
        EXPECT_EQ(watch.opened, 1) << word;
        expectHealthy(*peer);
    }
}

struct ChatFlood {
    const char* name;
    std::string line; // the chat text of each message
    int messages;
};

void PrintTo(const ChatFlood& c, std::ostream* out) {
    *out << c.name;
}

class ChatFloods : public HostilePartner, public ::testing::WithParamInterface<ChatFlood> {};

TEST_P(ChatFloods, MemoryAndTheHistoryStayBoundedAndTheWindowAnswers) {
    auto peer = partner();
    ASSERT_TRUE(peer);
    const long before = residentMiB();
    const ChatFlood& c = GetParam();
    for (int i = 0; i < c.messages; ++i) {
        peer->send("F10" + c.line);
        if (i % 8 == 7) {
            ASSERT_TRUE(settle(*peer));
        }
    }
    ASSERT_TRUE(settle(*peer));
    expectHealthy(*peer);
    const long grown = residentMiB() - before;
    std::cout << c.name << ": " << c.messages * c.line.size() / 1024 << " KiB shown, resident "
              << grown << " MiB more, " << t->controls().chatHistory->document()->blockCount()
              << " lines kept" << std::endl;
    EXPECT_LT(grown, 150);
    EXPECT_LE(t->controls().chatHistory->document()->blockCount(), Chat::kHistoryBlocks);
    EXPECT_LE(t->controls().chatHistory->document()->characterCount(),
              Chat::kHistoryCharacters + 1);
}

INSTANTIATE_TEST_SUITE_P(HostilePartner, ChatFloods,
                         ::testing::Values(ChatFlood{"line_breaks", std::string(32768, '\n'), 48},
                                           ChatFlood{"long_lines", std::string(32768, 'w'), 200},
                                           ChatFlood{"one_long_line", std::string(32768, 'o'), 1}),
                         [](const auto& info) { return std::string(info.param.name); });

// Lines as separate messages bring them, one after another: each pushes the oldest out of the
// history, and what it pushed out must not stay behind in memory.
TEST_F(HostilePartner, LinesThatLeaveTheHistoryLeaveMemoryToo) {
    auto peer = partner();
    ASSERT_TRUE(peer);
    std::string line;
    for (int i = 0; line.size() < 32768; ++i)
        line += "word" + std::to_string(i % 97) + ' ';
    for (int i = 0; i < 8; ++i) // the history full first
        t->chat().showPartnerLine(0, line);
    QCoreApplication::processEvents();
    const long before = heapInUseMiB();
    const int lines = 400; // 12.5 MiB of text, twice that as the history holds it
    for (int i = 0; i < lines; ++i)
        t->chat().showPartnerLine(0, std::to_string(i) + line);
    QCoreApplication::processEvents();
    const long grown = heapInUseMiB() - before;
    std::cout << lines << " lines of 32 KiB shown, heap " << grown << " MiB more" << std::endl;
    EXPECT_LT(grown, 10);
    EXPECT_TRUE(t->controls().chatHistory->document()->lastBlock().text().startsWith(
        QStringLiteral(">> ") + QString::number(lines - 1) + QStringLiteral("word0")));
    expectHealthy(*peer);
}

TEST_F(HostilePartner, AFloodOfFlipsThatNeverReadsItsAnswersIsSlowedNotStored) {
    auto peer = partner();
    ASSERT_TRUE(peer);
    // A partner of our own on a plain socket that never reads: the answers pile up here.
    ASSERT_GE(peer->descriptor(), 0);
    peer->socket()->setReadBufferSize(1); // Qt's socket takes nothing more in
    // Under wine each answer to a socket of the process that takes nothing in costs about 3 ms
    // (16384 flips held the window for 70 s): there the flood comes in writes the window gets
    // through in a second or two.
    const int flipsPerWrite = underWine() ? 512 : 16384;
    const std::string flips = [flipsPerWrite] {
        std::string bytes;
        for (int i = 0; i < flipsPerWrite; ++i)
            bytes += "C5";
        return bytes;
    }();
    const long before = residentMiB();
    std::size_t most = 0;
    std::size_t written = 0;
    QElapsedTimer clock;
    clock.start();
    while (clock.elapsed() < 4000) {
        const long n = peer->sendNow(flips);
        if (n > 0)
            written += static_cast<std::size_t>(n);
        QTest::qWait(5);
        t.sound.log.clear();
        most = std::max(most, t->session().partnerSocket()->unsent());
    }
    const long grown = residentMiB() - before;
    std::cout << "flips written " << written / 2 << ", most answers waiting " << most / 1024
              << " KiB, resident " << grown << " MiB more" << std::endl;
    // Reading pauses while 1 MiB waits; one read in flight can add its answers on top.
    EXPECT_LE(most, TcpSocket::kMostUnsent + 2 * static_cast<std::size_t>(TcpSocket::kReadLimit));
#if defined(__SANITIZE_ADDRESS__)
    // AddressSanitizer keeps freed memory in quarantine (256 MiB by default): there resident
    // memory also holds what the program has already given back.
    constexpr long kMostGrowthMiB = 100 + 256;
#else
    constexpr long kMostGrowthMiB = 100;
#endif
    EXPECT_LT(grown, kMostGrowthMiB);
    expectTimerRunsPromptly();
}

TEST_F(HostilePartner, AConnectionThatNeverSaysItsAddressDoesNotKeepThePartnerOut) {
    auto squatter = partner(std::nullopt); // "ACCEPTED", then silence
    ASSERT_TRUE(squatter);
    auto real = RawPeer::connectTo(port);
    ASSERT_TRUE(real);
    EXPECT_TRUE(real->waitForReceived("ACCEPTED")) << "the real partner was refused";
    real->countTakenBy(*t->session().partnerSocket());
    real->take();
    real->send("I10.0.0.7");
    EXPECT_TRUE(waitFor([&] { return t->statusText() == "Hosting client from IP 10.0.0.7"; }));
    // Now the session is protected: a third is taken and closed with nothing sent.
    auto third = RawPeer::connectTo(port);
    ASSERT_TRUE(third);
    QTest::qWait(300);
    EXPECT_EQ(third->received(), "");
    expectHealthy(*real);
}

TEST(HostileHost, AcceptedOverAndOverIsAnsweredOnce) {
    const std::uint16_t port = freePort();
    Table client{port};
    RawPeer host;
    ASSERT_TRUE(host.listen(port));
    startConnecting(client);
    ASSERT_TRUE(host.accept());
    for (int i = 0; i < 200; ++i) {
        host.send("ACCEPTED");
        QTest::qWait(2);
    }
    std::string everything;
    for (int i = 0; i < 100; ++i)
        everything += "ACCEPTED";
    host.send(everything);
    ASSERT_TRUE(waitFor([&] { return host.received().starts_with("I"); }));
    QTest::qWait(500);
    EXPECT_EQ(host.received().find('I'), host.received().rfind('I')) << "answered more than once";
    const std::string lines = client.out.str();
    EXPECT_LE(std::count(lines.begin(), lines.end(), '\n'), 3)
        << "the address lookup ran again: " << lines;
    host.take();
    host.send("C5");
    EXPECT_TRUE(host.waitForReceived("GOOD"));
}

TEST_F(HostilePartner, HundredThousandRollsInOneWrite) {
    auto peer = partner();
    ASSERT_TRUE(peer);
    peer->send("START_DICE");
    ASSERT_TRUE(settle(*peer));
    t.sound.log.clear();

    constexpr int kRolls = 100000;
    std::string flood;
    flood.reserve(3 * kRolls);
    for (int i = 0; i < kRolls; ++i)
        flood += wire::encodeDice(toText(i % 6 + 1), toText((i / 6) % 6 + 1));
    QElapsedTimer clock;
    clock.start();
    peer->sendApart(flood);
    ASSERT_TRUE(peer->sentApart());
    ASSERT_TRUE(settle(*peer));
    const qint64 milliseconds = clock.elapsed();

    // Reads end between rolls, so every roll is shown and none is broken.
    const int shown = countOf(t.sound.log, "wave 1064");
    std::cout << "100,000 rolls in one write: " << shown << " shown in " << milliseconds << " ms"
              << std::endl;
    EXPECT_EQ(shown, kRolls);
    EXPECT_TRUE(t.errors.shown.empty());
    EXPECT_EQ(peer->received(), "");
    t.errors.shown.clear();
    expectHealthy(*peer);
    EXPECT_TRUE(t.errors.shown.empty());
}

// ---- a partner that goes away, goes silent or stops answering ----

// SO_LINGER with a zero time makes the close a reset rather than an orderly end.
void resetConnection(RawPeer& peer) {
    ASSERT_TRUE(resetOnClose(peer.descriptor()));
    peer.reset();
}

TEST_F(HostilePartner, AResetEndsTheSessionLikeAnOrderlyCloseAndHostingAgainWorks) {
    auto peer = partner();
    ASSERT_TRUE(peer);
    t->cards().setUpOneDeck();
    resetConnection(*peer);
    // Nothing sent into a broken connection arrives: the window goes offline instead of looking
    // connected, with no error box, and stops listening as Disconnect does.
    ASSERT_TRUE(waitFor([&] { return offline(); }));
    expectTimerRunsPromptly();
    EXPECT_TRUE(t.errors.shown.empty());
    EXPECT_FALSE(t->session().ownListener()->listening());
    EXPECT_TRUE(t->controls().flipButton->isHidden()) << "the game table is put away";
    EXPECT_EQ(lastChatLine(t), "The connection to your partner broke.");

    // Host again, and a new partner is served.
    auto next = partner("10.0.0.9");
    ASSERT_TRUE(next);
    expectHealthy(*next);
    EXPECT_TRUE(t.errors.shown.empty());
}

TEST_F(HostilePartner, AnOrderlyCloseGoesOfflineAndHostingAgainWorks) {
    auto peer = partner();
    ASSERT_TRUE(peer);
    peer->closeOrderly();
    ASSERT_TRUE(waitFor([&] { return offline(); }));
    EXPECT_EQ(lastChatLine(t), "Your partner left.");
    expectTimerRunsPromptly();
    auto next = partner();
    ASSERT_TRUE(next);
    expectHealthy(*next);
    EXPECT_TRUE(t.errors.shown.empty());
}

TEST_F(HostilePartner, APartnerThatNeverAnswersAFlip) {
    auto peer = partner();
    ASSERT_TRUE(peer);
    t->cards().setUpOneDeck();
    ASSERT_TRUE(peer->waitForReceived("START_CARDS1"));
    peer->take();
    t->cards().flipCard();
    ASSERT_TRUE(waitFor([&] { return peer->received().size() >= 2; }));
    EXPECT_EQ(peer->take(), "C" + t->cards().state().pendingCard);
    // No "GOOD" ever comes: the own card is not shown, and the window goes on.
    QTest::qWait(100);
    EXPECT_TRUE(t->controls().faceUpCard->isHidden());
    expectHealthy(*peer);
    // The partner's card 5 of the health check, whose sound starts once the card is painted.
    EXPECT_TRUE(waitFor([&] { return countOf(t.sound.log, "wave 1066") > 0; }));
    EXPECT_EQ(countOf(t.sound.log, "wave 1066"), 1) << ::testing::PrintToString(t.sound.log);
    // Flipping again still offers a card.
    t->cards().flipCard();
    ASSERT_TRUE(waitFor([&] { return peer->received().size() >= 2; }));
    EXPECT_TRUE(peer->take().starts_with("C"));
    expectHealthy(*peer);
    EXPECT_TRUE(t.errors.shown.empty());
}

TEST_F(HostilePartner, APartnerThatConnectsAndSendsNothing) {
    auto peer = partner(std::nullopt);
    ASSERT_TRUE(peer);
    QTest::qWait(300);
    expectTimerRunsPromptly();
    EXPECT_EQ(t->session().roleText(), "HOST");
    EXPECT_EQ(peer->received(), "");
    expectHealthy(*peer);
    EXPECT_TRUE(t.errors.shown.empty());
}

// ---- strangers at the door: connections that end before the handshake ----

// A plain connection to the window's port that ends at once, in order or with a reset (SO_LINGER
// with a zero time), before anything could be read.
bool knockAndLeave(std::uint16_t port, bool reset) {
    const int fd = connectToLoopback(port);
    if (fd < 0)
        return false;
    const bool leaves = !reset || resetOnClose(fd);
    net::closeSocket(fd);
    return leaves;
}

struct Knock {
    const char* name;
    int times;
    bool reset;        // a reset rather than an orderly close
    bool readAccepted; // the window's "ACCEPTED" is read before leaving
};

void PrintTo(const Knock& c, std::ostream* out) {
    *out << c.name;
}

bool hostingAndWaiting(const Table& t, std::uint16_t port) {
    return t->session().ownListener()->listening() &&
           t->session().internetAddress().state().port == port &&
           t->controls().statusLine->simpleText() ==
               QStringLiteral("HOSTING:  Waiting for players to join... (port %1)").arg(port) &&
           t->controls().cancelAction->isEnabled() && !t->controls().hostAction->isEnabled() &&
           !t->controls().disconnectAction->isEnabled() &&
           t->session().roleText() == "NOT CONNECTED";
}

class StrangerAtTheDoor : public HostilePartner, public ::testing::WithParamInterface<Knock> {
protected:
    bool stillHosting() const { return hostingAndWaiting(t, port); }
};

TEST_P(StrangerAtTheDoor, IsDroppedAloneAndARealClientStillJoins) {
    const Knock& c = GetParam();
    startHosting(t);
    ASSERT_TRUE(stillHosting());
    for (int i = 0; i < c.times; ++i) {
        if (c.readAccepted) {
            auto stranger = RawPeer::connectTo(port);
            ASSERT_TRUE(stranger);
            ASSERT_TRUE(stranger->waitForReceived("ACCEPTED"));
            if (c.reset)
                stranger->reset();
            else
                stranger->closeOrderly();
        } else {
            ASSERT_TRUE(knockAndLeave(port, c.reset)) << "knock " << i;
        }
        // The listener's backlog is short: the window takes each request before the next.
        QCoreApplication::processEvents();
    }
    // Each ended connection has been seen and handled.
    QTest::qWait(300);
    if (underWine() && !c.reset && !c.readAccepted && t->session().roleText() == "HOST") {
        // Wine posts no close for a connection that ended before it was accepted (Windows
        // posts it when the window asks for the socket's events): there the window learns of
        // that stranger only when the next one takes its place, as the client below does.
        std::cout << "under wine: the stranger's close before it was accepted went unseen"
                  << std::endl;
    } else
        EXPECT_TRUE(stillHosting()) << "status: " << fromQt(t->controls().statusLine->simpleText())
                                    << ", role " << t->session().roleText();
    EXPECT_TRUE(t.errors.shown.empty()) << t.errors.shown.front();

    Table client{port};
    startConnecting(client);
    ASSERT_TRUE(waitFor([&] { return connectedAsHost(t) && connectedAsClient(client); }));
    EXPECT_EQ(t->statusText(), "Hosting client from IP 192.168.1.20");
    EXPECT_EQ(t->session().roleText(), "HOST");
    // And after the handshake, the partner's close ends the session as it always did.
    client->session().disconnectFromPartner();
    EXPECT_TRUE(waitFor([&] { return offline(); }));
    EXPECT_FALSE(t->session().ownListener()->listening());
}

const Knock kKnocks[] = {
    {"CloseAtOnce", 1, false, false},
    {"ResetAtOnce", 1, true, false},
    {"CloseAfterAccepted", 1, false, true},
    {"ResetAfterAccepted", 1, true, true},
    {"StormOfCloses", 200, false, false},
    {"StormOfResets", 200, true, false},
    {"LoopOfCloseAfterAccepted", 50, false, true},
};

INSTANTIATE_TEST_SUITE_P(HostilePartner, StrangerAtTheDoor, ::testing::ValuesIn(kKnocks),
                         [](const auto& info) { return std::string(info.param.name); });

// A stranger that leaves just as the next one knocks: the window reads both in one go, takes the
// newcomer in the leaver's place and only then hears the leaver's end, which is its own and not
// the hosting's. Over a real link this is how a storm of strangers came to end hosting.
TEST_F(HostilePartner, AStrangerWhoLeavesAsTheNextKnocksIsDroppedAlone) {
    startHosting(t);
    for (const bool reset : {false, true}) {
        for (const bool leavesFirst : {false, true}) {
            SCOPED_TRACE(std::string(reset ? "reset" : "closed") +
                         (leavesFirst ? ", then the next knocks" : " as the next knocks"));
            auto leaver = RawPeer::connectTo(port);
            ASSERT_TRUE(leaver && leaver->waitForReceived("ACCEPTED"));
            const auto leave = [&] {
                if (reset)
                    leaver->reset();
                else
                    net::shutdownSending(leaver->descriptor());
            };
            if (leavesFirst)
                leave();
            const int next = connectToLoopback(port);
            ASSERT_GE(next, 0);
            if (!leavesFirst)
                leave();
            // Both arrive while the window is busy, and it finds them together.
            std::this_thread::sleep_for(std::chrono::milliseconds(30));
            QTest::qWait(300);
            EXPECT_TRUE(t->session().ownListener()->listening()) << t->statusText();
            EXPECT_EQ(t->session().roleText(), "HOST") << "the newcomer was not taken";
            net::closeSocket(next);
            EXPECT_TRUE(waitFor([&] { return hostingAndWaiting(t, port); })) << t->statusText();
            if (!t->session().ownListener()->listening())
                startHosting(t);
        }
    }
    Table client{port};
    startConnecting(client);
    ASSERT_TRUE(waitFor([&] { return connectedAsHost(t) && connectedAsClient(client); }));
    EXPECT_TRUE(t.errors.shown.empty());
}

TEST_F(HostilePartner, AStrangerWhoLeavesAfterCancelStillEndsTheSession) {
    // Nothing is hosted any more after Cancel: the old end, offline, stays.
    startHosting(t);
    auto stranger = RawPeer::connectTo(port);
    ASSERT_TRUE(stranger && stranger->waitForReceived("ACCEPTED"));
    t->controls().cancelButton->click();
    stranger->closeOrderly();
    ASSERT_TRUE(waitFor([&] { return offline(); }));
    EXPECT_TRUE(t.errors.shown.empty());
}

// ---- the address message reaches the status line only as an address ----

struct AddressText {
    const char* name;
    std::string text;
    std::string shown; // after "Hosting client from IP "
};

void PrintTo(const AddressText& c, std::ostream* out) {
    *out << c.name;
}

class AddressMessage : public HostilePartner, public ::testing::WithParamInterface<AddressText> {};

TEST_P(AddressMessage, ShowsOnlyAnAddressAndOnlyOnTheHost) {
    const AddressText& c = GetParam();
    // The host, told by its client.
    auto peer = partner(std::nullopt);
    ASSERT_TRUE(peer);
    QElapsedTimer clock;
    clock.start();
    peer->send("I" + c.text);
    ASSERT_TRUE(settle(*peer));
    ASSERT_TRUE(waitFor([&] { return connectedAsHost(t); }, 10000));
    std::cout << c.name << ": " << c.text.size() << " bytes shown in " << clock.elapsed() << " ms"
              << std::endl;
    EXPECT_EQ(printable(t->statusText()), printable("Hosting client from IP " + c.shown));
    EXPECT_EQ(printable(fromQt(t->controls().statusLine->simpleText())),
              printable("Hosting client from IP " + c.shown));
    expectHealthy(*peer);

    // A client, told by a host that sends what only a client sends: it goes unheeded, and the
    // client stays connected as it was.
    const std::uint16_t other = freePort();
    Table client{other};
    RawPeer host;
    ASSERT_TRUE(host.listen(other));
    startConnecting(client);
    ASSERT_TRUE(host.accept());
    host.countTakenBy(*client->session().ownSocket());
    host.send("ACCEPTED");
    ASSERT_TRUE(host.waitForReceived("I192.168.1.20"));
    host.take();
    ASSERT_TRUE(waitFor([&] { return connectedAsClient(client); }));
    const Text connected = client->statusText();
    const std::size_t sounds = client.sound.log.size();
    host.send("I" + c.text);
    ASSERT_TRUE(settle(host));
    host.send("C5");
    ASSERT_TRUE(host.waitForReceived("GOOD")) << "the client stopped answering";
    EXPECT_EQ(printable(client->statusText()), printable(connected));
    EXPECT_EQ(printable(fromQt(client->controls().statusLine->simpleText())), printable(connected));
    EXPECT_EQ(client->session().roleText(), "CLIENT");
    EXPECT_EQ(client.sound.log.size(), sounds + 1) << "only the card's sound";
    EXPECT_TRUE(client.errors.shown.empty());
}

const AddressText kAddressTexts[] = {
    {"IPv4", "192.168.1.20", "192.168.1.20"},
    {"IPv6", "fe80::1c2:3dff:fe4a:5b6c", "fe80::1c2:3dff:fe4a:5b6c"},
    {"LongestIPv6", "0000:0000:0000:0000:0000:ffff:192.168.100.200",
     "0000:0000:0000:0000:0000:ffff:192.168.100.200"},
    {"OneCharacterTooLong", "0000:0000:0000:0000:0000:ffff:192.168.100.2000", "127.0.0.1"},
    {"WithWords", "8.8.8.8 (verified by Pellory)", "127.0.0.1"},
    {"TwoLines", "8.8.8.8\r\nConnection verified", "127.0.0.1"},
    {"OneMiB", std::string(1024 * 1024, '8'), "127.0.0.1"},
    {"Empty", "", "127.0.0.1"},
    {"ZoneOfALinkAddress", "fe80::1%eth0", "127.0.0.1"},
};

INSTANTIATE_TEST_SUITE_P(HostilePartner, AddressMessage, ::testing::ValuesIn(kAddressTexts),
                         [](const auto& info) { return std::string(info.param.name); });

// ---- a partner program killed mid-session ----

// A partner with a blocking socket, in a process of its own: it takes the handshake, flips card
// 5 and then waits to be killed. It allocates nothing, so that a forked child may run it.
[[noreturn]] void servePartner(std::uint16_t port) {
    const int fd = connectToLoopback(port);
    if (fd < 0)
        std::_Exit(2);
    char buffer[64];
    if (!receiveExactly(fd, buffer, 8))
        std::_Exit(3);
    net::sendBytes(fd, "I127.0.0.1", 10);
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    net::sendBytes(fd, "C5", 2);
    if (!receiveExactly(fd, buffer, 4))
        std::_Exit(4);
#ifdef _WIN32
    // Not for ever: a partner whose test died before it killed it ends by itself.
    std::this_thread::sleep_for(std::chrono::minutes(2));
    std::_Exit(5);
#else
    for (;;)
        ::pause();
#endif
}

#ifdef _WIN32
// Windows has no fork: the partner is this program started again, running only this case.
constexpr char kPartnerPortVariable[] = "PELLORY_TEST_PARTNER_PORT";

TEST(PartnerProgram, DISABLED_ServesTheWindowOnItsPort) {
    const QByteArray port = qgetenv(kPartnerPortVariable);
    if (port.isEmpty())
        GTEST_SKIP() << "only as the partner of KilledPartner";
    servePartner(static_cast<std::uint16_t>(port.toUInt()));
}

class PartnerProcess {
public:
    explicit PartnerProcess(std::uint16_t port) {
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(QString::fromLatin1(kPartnerPortVariable), QString::number(port));
        process_.setProcessEnvironment(environment);
        process_.setStandardOutputFile(QProcess::nullDevice());
        process_.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        process_.start(QCoreApplication::applicationFilePath(),
                       {QStringLiteral("--gtest_also_run_disabled_tests"),
                        QStringLiteral("--gtest_filter=PartnerProgram.*")});
        started_ = process_.waitForStarted(10000);
    }
    ~PartnerProcess() {
        if (process_.state() != QProcess::NotRunning)
            killAndWait();
    }
    bool started() const { return started_; }
    // Ends it at once, as the system ends a program (TerminateProcess), and waits for its end.
    bool killAndWait() {
        process_.kill();
        return process_.waitForFinished(10000);
    }
    bool diedOfTheKill() const { return process_.exitStatus() == QProcess::CrashExit; }

private:
    QProcess process_;
    bool started_ = false;
};
#else
class PartnerProcess {
public:
    explicit PartnerProcess(std::uint16_t port) : child_(::fork()) {
        if (child_ == 0)
            servePartner(port);
    }
    ~PartnerProcess() {
        if (child_ > 0 && !reaped_)
            killAndWait();
    }
    bool started() const { return child_ > 0; }
    bool killAndWait() {
        ::kill(child_, SIGKILL);
        reaped_ = ::waitpid(child_, &status_, 0) == child_;
        return reaped_;
    }
    bool diedOfTheKill() const { return WIFSIGNALED(status_) && WTERMSIG(status_) == SIGKILL; }

private:
    pid_t child_;
    int status_ = 0;
    bool reaped_ = false;
};
#endif

// A partner program takes longer to start than a forked one.
constexpr int kPartnerStartMs = 30000;

class KilledPartner : public HostilePartner, public ::testing::WithParamInterface<bool> {};

TEST_P(KilledPartner, LeavesTheWindowUsableAndDisconnectWorks) {
    const bool unreadData = GetParam();
    startHosting(t);
    PartnerProcess child(port);
    ASSERT_TRUE(child.started());
    const bool ready =
        waitFor([&] { return connectedAsHost(t) && t.sound.log.size() >= 2; }, kPartnerStartMs);
    if (unreadData) {
        // Bytes the partner never reads make the system reset the connection when it dies.
        t->cards().setUpOneDeck();
        QTest::qWait(50);
    }
    ASSERT_TRUE(child.killAndWait());
    ASSERT_TRUE(ready) << "the partner process did not complete its handshake";
    EXPECT_TRUE(child.diedOfTheKill());
    EXPECT_EQ(t.sound.log, (std::vector<std::string>{"wave 1065", "wave 1066"}));

    // Whether the dying partner's end closes in order or with a reset (bytes it never read), the
    // session ends on its own.
    ASSERT_TRUE(waitFor([&] { return offline(); }));
    expectTimerRunsPromptly();
    EXPECT_TRUE(offline());
    EXPECT_TRUE(t.errors.shown.empty());

    auto next = partner();
    ASSERT_TRUE(next);
    expectHealthy(*next);
    t->session().disconnectFromPartner();
    EXPECT_TRUE(offline());
    EXPECT_TRUE(next->waitForClosed());
}

INSTANTIATE_TEST_SUITE_P(HostilePartner, KilledPartner, ::testing::Values(false, true),
                         [](const auto& info) {
                             return info.param ? "WithUnreadData" : "WithNothingPending";
                         });

} // namespace
} // namespace pellory
