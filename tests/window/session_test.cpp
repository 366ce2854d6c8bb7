// SPDX-License-Identifier: GPL-3.0-or-later
// Hosting, connecting, the handshake, cancel and disconnect, with two real windows on loopback and
// with a raw socket in place of the partner.

#include "app/about_dialog.h"
#include "platform/net/socket_calls.h"
#include "platform/net/tcp_listener.h"
#include "platform/widgets/modal_result.h"
#include "session/port_setting.h"
#include "session/session_commands.h"
#include "support/modal.h"
#include "support/raw_peer.h"
#include "support/session_helpers.h"
#include "support/wine.h"

#include <QAction>
#include <QMenu>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QSettings>
#include <QTemporaryDir>
#include <QTextBlock>
#include <QTextDocument>
#include <QTextEdit>
#include <QToolButton>

#include <gtest/gtest.h>

#include <set>
#include <string>

#ifdef _WIN32
#include <mstcpip.h>
#else
#include <linux/capability.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <sys/socket.h>
#include <sys/syscall.h>
#include <unistd.h>
#endif

namespace pellory {
namespace {

using namespace pellory::testing;

// True when the window offers only what it offers without a partner. Both the stored statusText()
// and the label are compared because they can differ: while connecting or hosting, the label shows
// progress and statusText() still reads "Now in OFFLINE mode". The test therefore also needs the
// label and the Cancel state to tell offline from an attempt under way.
bool offline(const Table& table) {
    const MainWindow& w = *table.window;
    return w.statusText() == "Now in OFFLINE mode" &&
           w.controls().statusLine->simpleText() == QStringLiteral("Now in OFFLINE mode") &&
           w.controls().connectAction->isEnabled() && w.controls().connectButton->isEnabled() &&
           w.controls().hostAction->isEnabled() && !w.controls().cancelAction->isEnabled() &&
           !w.controls().disconnectAction->isEnabled() && !w.controls().chatInput->isEnabled() &&
           w.controls().sendUrlButton->isHidden();
}

// The counterpart of offline() for a completed handshake. It leaves the status texts out, as the
// two ends show different ones. isHidden() is asked rather than isVisible(), since it reports the
// widget's own setting and does not depend on whether the window around it is on screen.
bool connectedPresentation(const Table& table) {
    const MainWindow& w = *table.window;
    return !w.controls().connectAction->isEnabled() && !w.controls().hostAction->isEnabled() &&
           !w.controls().cancelAction->isEnabled() && w.controls().disconnectAction->isEnabled() &&
           w.controls().disconnectButton->isEnabled() && w.controls().chatInput->isEnabled() &&
           w.controls().chatHistory->isEnabled() && w.controls().diceAction->isEnabled() &&
           w.controls().cardsMenu->menuAction()->isEnabled() &&
           !w.controls().colourButton->isHidden() && !w.controls().sendUrlButton->isHidden() &&
           !w.controls().soundButton->isHidden();
}

// The whole history as one string, with a newline between its lines. Comparing it as a whole means
// that a line too many fails a test just as a wrong or missing one does.
QString history(const Table& table) {
    return table->controls().chatHistory->toPlainText();
}

// The fixture gives each test a fresh pair of windows that share one port but are not yet
// connected, so a test may replace either partner with a RawPeer on that port.
class Session : public ::testing::Test {
protected:
    // Declared before the tables because members are initialised in this order and both
    // constructors read it.
    std::uint16_t port = freePort();
    Table host{port};
    Table client{port};
};

TEST_F(Session, HandshakeConnectsBothSides) {
    ASSERT_TRUE(playTogether(host, client));
    EXPECT_EQ(client->statusText(), "Connected to host at IP 127.0.0.1");
    EXPECT_EQ(host->statusText(), "Hosting client from IP 192.168.1.20");
    EXPECT_EQ(host->controls().statusLine->simpleText(),
              QStringLiteral("Hosting client from IP 192.168.1.20"));
    EXPECT_EQ(host->session().roleText(), "HOST");
    EXPECT_EQ(client->session().roleText(), "CLIENT");
    EXPECT_TRUE(connectedPresentation(host));
    EXPECT_TRUE(connectedPresentation(client));
    // The whole log is compared, so this also requires that the connection sound was played once
    // and that nothing else was.
    EXPECT_EQ(host.sound.log, std::vector<std::string>{"wave 1065"});
    EXPECT_EQ(client.sound.log, std::vector<std::string>{"wave 1065"});
    // The client looked its address up for the address message.
    EXPECT_EQ(client.out.str(), "Host name is tablehost.\n");
    EXPECT_TRUE(host.errors.shown.empty());
    EXPECT_TRUE(client.errors.shown.empty());
    // Each history opens with a note of who is at the other end, in the notes' grey italics.
    EXPECT_EQ(history(host), QStringLiteral("Your partner joined from 192.168.1.20."));
    EXPECT_EQ(history(client), QStringLiteral("Connected to your partner at 127.0.0.1."));
    // Looks at the first fragment of the first block, which is the start of the note; the text
    // checks above have shown that the note is there.
    for (const Table* side : {&host, &client}) {
        const QTextCharFormat format = (*side)
                                           ->controls()
                                           .chatHistory->document()
                                           ->firstBlock()
                                           .begin()
                                           .fragment()
                                           .charFormat();
        EXPECT_EQ(format.foreground().color(), QColor(0x80, 0x80, 0x80));
        EXPECT_TRUE(format.fontItalic());
    }
}

#ifdef _WIN32
// A Winsock socket is a kernel handle, a multiple of four.
constexpr int kHandleStep = 4;
// With steps of 4 this tries 65536 / 4 = 16384 handle values.
constexpr int kLastHandle = 1 << 16;
// Widens the int that the scan counts in to the type Winsock takes, so that connectionsAt() is
// written once for both systems.
SOCKET handleOf(int fd) {
    return static_cast<SOCKET>(fd);
}
#else
constexpr int kHandleStep = 1;
// The end of the scan, itself not tried. A socket numbered higher would go unseen, and the count
// of two ends in the test below would then fail.
constexpr int kLastHandle = 4096;
int handleOf(int fd) {
    return fd;
}
#endif

// This process's connected TCP sockets with port at one end or the other.
std::vector<int> connectionsAt(std::uint16_t port) {
    // The windows keep their sockets to themselves, so the scan tries the possible numbers one
    // after another and asks the system about each. A number that is no socket fails getsockname
    // and is passed over.
    std::vector<int> found;
    for (int fd = 0; fd < kLastHandle; fd += kHandleStep) {
        sockaddr_in self{};
        sockaddr_in other{};
        // The calls read these lengths and write them back, so they are set afresh for each number
        // tried.
        net::Length selfSize = sizeof self;
        net::Length otherSize = sizeof other;
        // Three filters in one: a socket, of IPv4, with a peer. The last drops a listener, which
        // has a local port but nobody at the other end.
        if (::getsockname(handleOf(fd), reinterpret_cast<sockaddr*>(&self), &selfSize) != 0 ||
            self.sin_family != AF_INET ||
            ::getpeername(handleOf(fd), reinterpret_cast<sockaddr*>(&other), &otherSize) != 0)
            continue;
        // Ports come in network byte order, hence ntohs. The host's accepted socket has the port
        // as its own and the client's has it as its peer's, so one connection between two windows
        // of this process gives two entries.
        if (ntohs(self.sin_port) == port || ntohs(other.sin_port) == port)
            found.push_back(fd);
    }
    return found;
}

// -1 where the option cannot be read. A boolean may come back in fewer bytes than an int.
int option(int fd, int level, int name) {
    // Starts at zero so that an answer shorter than an int leaves the other bytes zero: a one-byte
    // true then reads as 1 on a little-endian machine.
    int value = 0;
    if (net::getOption(fd, level, name, value) != 0)
        return -1;
    return value;
}

// The options that this system let be set but cannot read back; none but under wine, which
// answers getsockopt for the TCP keep-alive and retransmission options with WSAENOPROTOOPT.
bool unreadable(int value) {
#ifdef _WIN32
    // Must be asked straight after option(), since it reads the error of the last socket call. The
    // test for -1 comes first so that an old error is not taken for one about a value that was
    // read.
    return value == -1 && underWine() && net::lastError() == WSAENOPROTOOPT;
#else
    (void)value;
    return false;
#endif
}

#ifdef _WIN32
// The idle time before the first keep-alive probe goes by another name on each system, but both
// count it in seconds, so the test expects 30 on either.
constexpr int kIdleOption = TCP_KEEPALIVE;
// Windows counts the time unacknowledged bytes may wait in whole seconds.
constexpr int kUnansweredOption = TCP_MAXRT;
constexpr int kUnanswered = 30;
#else
constexpr int kIdleOption = TCP_KEEPIDLE;
constexpr int kUnansweredOption = TCP_USER_TIMEOUT;
// Linux counts this one in milliseconds: 30000 is the same half minute as the 30 of the Windows
// branch.
constexpr int kUnanswered = 30000;
#endif

// A partner whose machine or network goes away sends no close, so both ends need these options. A
// quiet connection is probed after 30 seconds, then at intervals of 10, with 3 probes allowed.
// Bytes that were sent and not acknowledged have a limit of their own, 30 seconds.
TEST_F(Session, BothEndsWatchForAPartnerThatVanishes) {
    ASSERT_TRUE(playTogether(host, client));
    const std::vector<int> ends = connectionsAt(port);
    // The client's connection and the host's accepted one; the listener has no peer.
    ASSERT_EQ(ends.size(), 2u);
    // A set, because the same option can turn out unreadable at both ends and again after the
    // reconnection, and should be named once.
    std::set<std::string> unread;
    // Sorts an option into one of two outcomes: unreadable on this system, which is noted for the
    // skip message, or read, and then it must match. EXPECT lets the remaining options be checked
    // after a mismatch.
    const auto expectOption = [&](int fd, int level, int name, int expected, const char* what) {
        const int value = option(fd, level, name);
        if (unreadable(value))
            unread.insert(what);
        else
            EXPECT_EQ(value, expected) << what;
    };
    for (int fd : ends) {
        SCOPED_TRACE(fd);
        expectOption(fd, SOL_SOCKET, SO_KEEPALIVE, 1, "keep-alive");
        expectOption(fd, IPPROTO_TCP, kIdleOption, 30, "idle time");
        expectOption(fd, IPPROTO_TCP, TCP_KEEPINTVL, 10, "probe interval");
        expectOption(fd, IPPROTO_TCP, TCP_KEEPCNT, 3, "probes");
        expectOption(fd, IPPROTO_TCP, kUnansweredOption, kUnanswered, "unanswered time");
    }
    // A reconnection gets them again.
    client->session().disconnectFromPartner();
    ASSERT_TRUE(waitFor([&] { return offline(host) && offline(client); }));
    // The new session uses the same port, so the old sockets must be gone before the second scan,
    // or it could count them as the new connection's. The offline look of the windows does not by
    // itself prove that the sockets are closed.
    ASSERT_TRUE(waitFor([&] { return connectionsAt(port).empty(); }));
    ASSERT_TRUE(playTogether(host, client));
    for (int fd : connectionsAt(port)) {
        expectOption(fd, SOL_SOCKET, SO_KEEPALIVE, 1, "keep-alive");
        expectOption(fd, IPPROTO_TCP, kUnansweredOption, kUnanswered, "unanswered time");
    }
    // The skip comes last, after the readable options have been checked. A mismatch found earlier
    // still fails the test, since googletest ranks a failure above a skip.
    if (!unread.empty()) {
        std::string names;
        // Joins the names with commas, in the set's alphabetical order: "idle time" and "probes"
        // become "idle time, probes".
        for (const std::string& name : unread)
            names += (names.empty() ? "" : ", ") + name;
        GTEST_SKIP() << "not checked, since wine cannot read these options back: " << names;
    }
}

// The progress text goes to the label alone; statusText() keeps the offline text during the
// attempt. The role is CLIENT from the start of the attempt, before any answer.
TEST_F(Session, ConnectingShowsItsTextWithoutStoringIt) {
    client->session().ownSocket()->portName = "1"; // nothing listens there
    startConnecting(client);
    EXPECT_EQ(client->controls().statusLine->simpleText(),
              QStringLiteral("CONNECTING:  Attempting to connect to remote host..."));
    EXPECT_EQ(client->statusText(), "Now in OFFLINE mode");
    EXPECT_EQ(client->session().roleText(), "CLIENT");
    EXPECT_TRUE(client->controls().cancelAction->isEnabled());
    EXPECT_FALSE(client->controls().connectAction->isEnabled());
    // The click acts at once, so offline() is checked without waiting.
    client->controls().cancelButton->click();
    EXPECT_TRUE(offline(client));
    EXPECT_EQ(client->session().roleText(), "CLIENT"); // Cancel keeps the role
    // Runs the event loop for a while, so that a late failure from the abandoned attempt would
    // have time to show up in the errors.
    QTest::qWait(300);
    EXPECT_TRUE(client.errors.shown.empty()) << "a cancelled attempt reports nothing";
}

// Compare AnUnknownHostNameIsAFailedAttemptThatReturnsToOffline, where the name lookup fails
// first: there the role stays NOT CONNECTED, while here the attempt reached the socket and CLIENT
// remains.
TEST_F(Session, AFailedAttemptIsShownAndReturnsToOfflineAsCancelDoes) {
    std::vector<std::string> statusWhenShown;
    // Records the status at the moment the box shows. Looking afterwards would not do, since the
    // window ends up offline whichever of the two came first.
    client.errors.onShow = [&] { statusWhenShown.push_back(client->statusText()); };
    client->session().ownSocket()->portName = std::to_string(freePort()); // nothing listens there
    startConnecting(client);
    ASSERT_TRUE(waitFor([&] { return !client.errors.shown.empty(); }));
    EXPECT_EQ(client.errors.shown, std::vector<std::string>{"Connect - Connection Refused"});
    // The reason is kept apart from the title compared above, and it must name the address that
    // was tried.
    EXPECT_NE(client.errors.reasons.front().find("127.0.0.1"), std::string::npos);
    // Offline before the box shows: the player reads it with the window already usable again.
    EXPECT_EQ(statusWhenShown, std::vector<std::string>{"Now in OFFLINE mode"});
    EXPECT_TRUE(offline(client));
    EXPECT_EQ(client->session().roleText(), "CLIENT"); // as after Cancel
    // Time for a second report of the same failure to arrive; the count below must still be one.
    QTest::qWait(200);
    EXPECT_EQ(client.errors.shown.size(), 1u);

    // The next attempt works as usual.
    client->session().ownSocket()->portName = std::to_string(port);
    ASSERT_TRUE(playTogether(host, client));
}

TEST_F(Session, ABrokenConnectionEndsTheSessionOnTheSideThatSeesIt) {
    RawPeer raw;
    ASSERT_TRUE(raw.listen(port));
    startConnecting(client);
    ASSERT_TRUE(raw.accept());
    raw.send("ACCEPTED");
    ASSERT_TRUE(raw.waitForReceived("I192.168.1.20"));
    ASSERT_TRUE(connectedAsClient(client));
    // Breaks the connection instead of closing it in order. The history must then say that the
    // connection broke, where an orderly close gives "Your partner left."
    raw.reset();
    ASSERT_TRUE(waitFor([&] { return offline(client); }));
    EXPECT_EQ(client->session().roleText(), "NOT CONNECTED");
    EXPECT_TRUE(client.errors.shown.empty()) << "ended like an orderly close, without a box";
    // The history tells a break from a partner who left.
    EXPECT_EQ(history(client), QStringLiteral("Connected to your partner at 127.0.0.1.\n"
                                              "The connection to your partner broke."));
}

// While the host waits, its role is still NOT CONNECTED; it becomes HOST when a partner is
// accepted.
TEST_F(Session, CancelWhileHostingStopsListening) {
    startHosting(host);
    EXPECT_EQ(host->controls().statusLine->simpleText(),
              QStringLiteral("HOSTING:  Waiting for players to join... (port %1)").arg(port));
    EXPECT_EQ(host->statusText(), "Now in OFFLINE mode");
    EXPECT_EQ(host->session().roleText(), "NOT CONNECTED");
    host->controls().cancelButton->click();
    EXPECT_TRUE(offline(host));
    // A real connection attempt shows that the port itself is closed, which the state of the
    // buttons could not prove.
    QTcpSocket probe;
    probe.connectToHost(QHostAddress::LocalHost, port);
    EXPECT_FALSE(probe.waitForConnected(1000));
}

// Covers the gap between the accept and the partner's address message. The role is already HOST,
// but the window does not yet show a connection. Cancel puts the window back to offline and leaves
// the accepted socket alone, so the address message that follows still completes the session.
TEST_F(Session, CancelAfterTheAcceptKeepsThePartnerConnection) {
    startHosting(host);
    auto peer = RawPeer::connectTo(port);
    ASSERT_TRUE(peer);
    ASSERT_TRUE(peer->waitForReceived("ACCEPTED"));
    EXPECT_EQ(host->session().roleText(), "HOST");
    // Enabled and hidden are separate settings: after the accept the button is enabled although it
    // is not shown, so both are checked.
    EXPECT_TRUE(host->controls().flipButton->isEnabled());
    EXPECT_TRUE(host->controls().flipButton->isHidden());
    host->controls().cancelButton->click();
    EXPECT_TRUE(offline(host));
    EXPECT_EQ(host->session().roleText(), "HOST");
    // An address that is used nowhere else in this test, so the status text below can only have
    // taken it from this message.
    peer->send("I10.1.2.3");
    ASSERT_TRUE(waitFor([&] { return connectedAsHost(host); }));
    EXPECT_EQ(host->statusText(), "Hosting client from IP 10.1.2.3");
}

// The parameter says who leaves: true for the host, false for the client.
class DisconnectFrom : public Session, public ::testing::WithParamInterface<bool> {};

// The one who leaves is offline as soon as the click returns. The other learns of it through its
// socket, so that side has to be waited for.
TEST_P(DisconnectFrom, EitherSideBringsBothOffline) {
    ASSERT_TRUE(playTogether(host, client));
    Table& leaver = GetParam() ? host : client;
    Table& other = GetParam() ? client : host;
    leaver->controls().disconnectButton->click();
    EXPECT_TRUE(offline(leaver));
    ASSERT_TRUE(waitFor([&] { return offline(other); }));
    EXPECT_EQ(host->session().roleText(), "NOT CONNECTED");
    EXPECT_EQ(client->session().roleText(), "NOT CONNECTED");
    EXPECT_TRUE(host.errors.shown.empty());
    EXPECT_TRUE(client.errors.shown.empty());
    // The one left behind hears so; the one who left knows.
    const QString joined = GetParam() ? QStringLiteral("Connected to your partner at 127.0.0.1.")
                                      : QStringLiteral("Your partner joined from 192.168.1.20.");
    // The mirror of joined: the host's history opens with the partner joining and the client's
    // with having connected, whichever of them leaves.
    const QString leaverJoined = GetParam()
                                     ? QStringLiteral("Your partner joined from 192.168.1.20.")
                                     : QStringLiteral("Connected to your partner at 127.0.0.1.");
    EXPECT_EQ(history(other), joined + QStringLiteral("\nYour partner left."));
    EXPECT_EQ(history(leaver), leaverJoined);
}

INSTANTIATE_TEST_SUITE_P(Session, DisconnectFrom, ::testing::Values(true, false),
                         [](const auto& info) { return info.param ? "host" : "client"; });

// Both windows are used again as they are, to show that the first session leaves behind nothing
// that hinders a second on the same port.
TEST_F(Session, ANewSessionAfterADisconnect) {
    ASSERT_TRUE(playTogether(host, client));
    client->controls().disconnectButton->click();
    ASSERT_TRUE(waitFor([&] { return offline(host); }));
    // Drops the sound of the first connection, so that the comparison below counts that of the
    // second alone.
    host.sound.log.clear();
    ASSERT_TRUE(playTogether(host, client));
    EXPECT_EQ(host.sound.log, std::vector<std::string>{"wave 1065"});
}

// The host takes the connection and closes it before it sends ACCEPTED. The client goes offline as
// after a session, but its role is NOT CONNECTED and not the CLIENT that a refused attempt leaves.
TEST_F(Session, PartnerClosingWhileConnectingGoesOffline) {
    RawPeer raw;
    ASSERT_TRUE(raw.listen(port));
    startConnecting(client);
    ASSERT_TRUE(raw.accept());
    raw.closeOrderly();
    ASSERT_TRUE(waitFor([&] { return offline(client); }));
    EXPECT_EQ(client->session().roleText(), "NOT CONNECTED");
    EXPECT_EQ(history(client), QString()) << "no session began, so none is told to have ended";
}

TEST_F(Session, ClientAnswersAcceptedWithItsAddress) {
    RawPeer raw;
    ASSERT_TRUE(raw.listen(port));
    client.names.addresses = std::vector<std::string>{"127.0.1.1"};
    client.names.interfaces = {"10.9.8.7"};
    startConnecting(client);
    ASSERT_TRUE(raw.accept());
    raw.send("ACCEPTED");
    ASSERT_TRUE(raw.waitForReceived("I10.9.8.7"));
    EXPECT_EQ(client->statusText(), "Connected to host at IP 127.0.0.1");
    // Card messages are answered; nothing else is.
    raw.take();
    // take() empties what was received before each message, so an answer found afterwards belongs
    // to that message. C7 gives GOOD, C123 gives BAD, and the dice roll D35 gives no answer.
    raw.send("C7");
    ASSERT_TRUE(raw.waitForReceived("GOOD"));
    raw.take();
    raw.send("C123");
    ASSERT_TRUE(raw.waitForReceived("BAD"));
    raw.take();
    raw.send("D35");
    // Silence cannot be waited for, so the test allows 200 ms in which an answer would have come.
    QTest::qWait(200);
    EXPECT_EQ(raw.received(), "");
}

// A send after the disconnect is dropped without an error: the partner receives no byte of it and
// no box appears.
TEST_F(Session, NothingIsSentAfterADisconnect) {
    startHosting(host);
    auto peer = RawPeer::connectTo(port);
    ASSERT_TRUE(peer && peer->waitForReceived("ACCEPTED"));
    peer->take();
    host->session().disconnectFromPartner();
    EXPECT_EQ(host->session().roleText(), "NOT CONNECTED");
    host->session().send("GOOD");
    // Waiting for the close first makes the next check conclusive, since bytes sent before the
    // close would arrive ahead of it.
    EXPECT_TRUE(peer->waitForClosed());
    EXPECT_EQ(peer->received(), "");
    EXPECT_TRUE(host.errors.shown.empty());
}

// The .invalid domain is reserved and does not resolve. The error is there when startConnecting
// returns, so the test checks it without waiting.
TEST_F(Session, AnUnknownHostNameIsAFailedAttemptThatReturnsToOffline) {
    std::vector<std::string> statusWhenShown;
    client.errors.onShow = [&] { statusWhenShown.push_back(client->statusText()); };
    startConnecting(client, QStringLiteral("no-such-host.invalid"));
    EXPECT_EQ(client.errors.shown,
              std::vector<std::string>{"Host Lookup - Could Not Find Host Entry"});
    // As after a refused connection: offline before the box, with no Delete needed.
    EXPECT_EQ(statusWhenShown, std::vector<std::string>{"Now in OFFLINE mode"});
    EXPECT_TRUE(offline(client));
    EXPECT_EQ(client->session().roleText(), "NOT CONNECTED");
    QTest::qWait(200);
    EXPECT_EQ(client.errors.shown.size(), 1u);

    // The next attempt works as usual.
    ASSERT_TRUE(playTogether(host, client));
}

// ---------------------------------------------------------------------------------------------
// The port the players choose in the dialogs, remembered in a settings file of the test's own.

class ChosenPort : public Session {
protected:
    // The order of these three matters. The settings take their path from the folder and the port
    // setting points at the settings; they are destroyed in reverse, so the folder goes last,
    // after the settings have written their file.
    QTemporaryDir dir;
    QSettings settings{dir.filePath(QStringLiteral("pellory.conf")), QSettings::IniFormat};
    PortSetting remembered{&settings};

    // Runs the Host or Connect dialog through its command, with the port field set to chosen
    // (0: left alone); returns the port the dialog showed when it opened.
    template <class Dialog>
    int answer(Table& table, std::uint16_t chosen, const QString& address = {}) {
        // Stays -1 if the dialog does not open, which can equal no port that a test expects.
        int shown = -1;
        // Set up before the command is run, because the command does not return until its dialog
        // has been answered.
        whenOpen<Dialog>([&](Dialog* dialog) {
            shown = dialog->portBox->value();
            if (chosen != 0)
                dialog->portBox->setValue(chosen);
            // Decided at compile time, since each branch uses members of its own kind of dialog
            // and would not have to compile for the other.
            if constexpr (std::is_same_v<Dialog, ConnectDialog>) {
                QTest::keyClicks(dialog->addressEdit, address);
                dialog->connectButton->click();
            } else {
                dialog->okButton->click();
            }
        });
        if constexpr (std::is_same_v<Dialog, ConnectDialog>)
            commands::connectToHost(table.window.get(), table->session(), remembered);
        else
            commands::host(table.window.get(), table->session(), remembered);
        return shown;
    }
};

// The dialog opens on the port the session has now, which is the window's own, and not on the
// remembered 123. Accepting it changes both the session's port and the remembered one.
TEST_F(ChosenPort, TheDialogsShowThePortAndTheOneChosenIsUsedAndRemembered) {
    EXPECT_EQ(remembered.port(), 123) << "123 before anything is chosen";
    const std::uint16_t agreed = freePort();
    // freePort() could hand out the same number again, and then the test could not tell the chosen
    // port from the old one.
    ASSERT_NE(agreed, port);
    EXPECT_EQ(answer<HostDialog>(host, agreed), port);
    EXPECT_EQ(host->session().port(), agreed);
    EXPECT_EQ(remembered.port(), agreed);
    EXPECT_EQ(QSettings(settings.fileName(), QSettings::IniFormat).value("session/port").toUInt(),
              agreed)
        << "written to the file at once";
    EXPECT_TRUE(host->controls().cancelAction->isEnabled()) << "hosting";

    // The partner reaches the host only on the chosen port.
    EXPECT_EQ(answer<ConnectDialog>(client, agreed, QStringLiteral("127.0.0.1")), port);
    EXPECT_EQ(client->session().port(), agreed);
    EXPECT_TRUE(waitFor([&] { return connectedAsHost(host) && connectedAsClient(client); }));
}

// The dialog is accepted with its field untouched, and the key must then be missing from the
// settings altogether, not merely hold the same number.
TEST_F(ChosenPort, APortLeftAsItWasIsNotWrittenSoAPortForOneRunStaysOutOfTheSettings) {
    EXPECT_EQ(answer<HostDialog>(host, 0), port);
    EXPECT_EQ(host->session().port(), port);
    EXPECT_FALSE(settings.contains("session/port"));
}

TEST(PortSetting, AValueThatIsNoPortGivesTheDefault) {
    QTemporaryDir dir;
    QSettings settings(dir.filePath(QStringLiteral("pellory.conf")), QSettings::IniFormat);
    PortSetting remembered(&settings);
    // 0 and 65536 lie just outside the range of ports, -5 is negative, and the last two are no
    // numbers. The upper limit itself, 65535, is stored and read back below.
    for (const char* stored : {"0", "65536", "-5", "five", ""}) {
        settings.setValue("session/port", QString::fromLatin1(stored));
        EXPECT_EQ(remembered.port(), 123) << stored;
    }
    remembered.setPort(65535);
    EXPECT_EQ(remembered.port(), 65535);
}

// Takes away, for one test, the right that lets root listen on ports below 1024, so the test
// meets the port as an ordinary player does (as that player, nothing changes). Windows has no
// such right: anyone may listen there.
#ifdef _WIN32
class WithoutBindRight {
public:
    // There is nothing to drop, so the test's precondition holds.
    bool dropped() const { return true; }
};
#else
// Holds the right back for the lifetime of the object and puts it back at the end. Only the
// effective set is lowered; the permitted set keeps the bit, which is what lets the destructor
// raise it again. Both calls concern the calling thread, so the object must be destroyed on the
// thread that made it.
class WithoutBindRight {
public:
    WithoutBindRight() {
        // Version 3 of the interface spreads the capabilities over two 32-bit words, hence the
        // arrays of two. The header's pid stays 0, which means the calling thread.
        header_.version = _LINUX_CAPABILITY_VERSION_3;
        dropped_ = syscall(SYS_capget, &header_, saved_) == 0;
        if (!dropped_)
            return;
        __user_cap_data_struct lowered[2] = {saved_[0], saved_[1]};
        // Picks the word and the bit: CAP_NET_BIND_SERVICE is 10, so word 10 / 32 = 0 and bit 10 %
        // 32 = 10 are cleared. The other rights stay as they were.
        lowered[CAP_NET_BIND_SERVICE / 32].effective &= ~(1u << (CAP_NET_BIND_SERVICE % 32));
        // From here on dropped_ tells whether the change itself worked, and so whether the
        // destructor has something to restore. Clearing a bit that was already clear succeeds as
        // well.
        dropped_ = syscall(SYS_capset, &header_, lowered) == 0;
    }
    ~WithoutBindRight() {
        if (dropped_)
            syscall(SYS_capset, &header_, saved_);
    }
    bool dropped() const { return dropped_; }

private:
    __user_cap_header_struct header_{};
    __user_cap_data_struct saved_[2]{};
    bool dropped_ = false;
};
#endif

// The two answers to the offer, with the name each gives its test.
struct OfferCase {
    const char* name;
    QMessageBox::StandardButton pressed;
};

class HighPortOffer : public ChosenPort, public ::testing::WithParamInterface<OfferCase> {};

// Choosing port 123 without the right must give one box that keeps the original error and adds a
// port that would work. Yes hosts there and remembers the port; No leaves the window offline with
// 123 as the session's port.
TEST_P(HighPortOffer, PortBelow1024WithoutTheRightOffersAFreeHighPortAndNamesIt) {
    // Made before the probe, which has to run without the right, and kept until the test ends, so
    // that the hosting attempt runs without it too.
    WithoutBindRight player;
    ASSERT_TRUE(player.dropped());
    QTcpServer probe;
    // If this listen succeeds, the failure the test is about cannot be brought about here, so it
    // is skipped.
    if (probe.listen(QHostAddress::AnyIPv4, 123))
        GTEST_SKIP() << "this machine lets anyone listen below 1024";
    // Asked for in advance, so the box must name this same number: the test counts on the same
    // answer while nobody takes the port in between.
    const std::optional<std::uint16_t> offered = commands::freeHighPort();
    ASSERT_TRUE(offered);
    EXPECT_GE(*offered, 1024);

    QString text;
    QString informative;
    // Copies the texts out while the box exists and then presses the button; the checks follow
    // once hosting has returned.
    whenModal<QMessageBox>([&](QMessageBox& box) {
        text = box.text();
        informative = box.informativeText();
        box.button(GetParam().pressed)->click();
    });
    answer<HostDialog>(host, 123);
    EXPECT_EQ(text, QStringLiteral("Listen - Error Binding Socket.")) << "the failure stays";
    EXPECT_TRUE(informative.contains(QStringLiteral("Port 123 is below 1024")))
        << informative.toStdString();
    const QString number = QString::number(*offered);
    EXPECT_TRUE(informative.contains(QStringLiteral("Host on port ") + number))
        << informative.toStdString();
    EXPECT_TRUE(
        informative.contains(QStringLiteral("tell your partner to connect to port ") + number))
        << informative.toStdString();

    if (GetParam().pressed == QMessageBox::Yes) {
        EXPECT_EQ(host->session().port(), *offered);
        EXPECT_EQ(remembered.port(), *offered) << "the next run offers this port at once";
        EXPECT_EQ(
            host->controls().statusLine->simpleText(),
            QStringLiteral("HOSTING:  Waiting for players to join... (port %1)").arg(*offered));
        // A real connection proves that the window listens on the port it offered, beyond what the
        // status line says.
        QTcpSocket partner;
        partner.connectToHost(QHostAddress::LocalHost, *offered);
        EXPECT_TRUE(partner.waitForConnected(2000));
    } else {
        EXPECT_EQ(host->session().port(), 123);
        EXPECT_TRUE(offline(host));
        EXPECT_FALSE(host->session().ownListener()->listening());
    }
    EXPECT_TRUE(host.errors.shown.empty()) << "the offer is the one box";
}

INSTANTIATE_TEST_SUITE_P(YesAndNo, HighPortOffer,
                         ::testing::Values(OfferCase{"yes", QMessageBox::Yes},
                                           OfferCase{"no", QMessageBox::No}),
                         [](const auto& info) { return std::string(info.param.name); });

// The other server holds the port for the whole test, so binding fails however often it is tried.
TEST_F(Session, HostingOnABusyPortIsReportedAndChangesNothing) {
    QTcpServer squatter;
    ASSERT_TRUE(squatter.listen(QHostAddress::Any, port));
    startHosting(host);
    EXPECT_EQ(host.errors.shown, std::vector<std::string>{"Listen - Error Binding Socket"});
    EXPECT_TRUE(offline(host));
}

TEST_F(Session, HostingWhileConnectingIsReported) {
    // A host that has taken the connection but not answered yet: the client is still connecting.
    RawPeer silent;
    ASSERT_TRUE(silent.listen(port));
    startConnecting(client);
    ASSERT_TRUE(silent.accept());
    whenOpen<HostDialog>([](HostDialog* dialog) { dialog->okButton->click(); });
    // Calls the command under the window's guard, and its error must end up in client.errors. The
    // attempt to connect goes on untouched, as the Cancel action still being enabled shows.
    client->guard([&] { commands::host(client.window.get(), client->session()); });
    EXPECT_EQ(client.errors.shown, std::vector<std::string>{"Listen - Socket Already In Use"});
    EXPECT_TRUE(client->controls().cancelAction->isEnabled());
}

// Calls acceptPartner with no request waiting. The role still becomes HOST, and the greeting then
// goes to a socket that was not opened, which gives the one error shown. The waiting state and the
// listener must survive this.
TEST_F(Session, AFailedAcceptSendsToTheUnopenedSocket) {
    startHosting(host);
    // A request that is gone by the time it is taken: nothing to accept.
    host->guard([&] { host->session().acceptPartner(host->session().ownListener()); });
    EXPECT_EQ(host.errors.shown, std::vector<std::string>{"Send - Socket Not Connected"});
    EXPECT_EQ(host->session().roleText(), "HOST");
    EXPECT_TRUE(host->controls().cancelAction->isEnabled());
    EXPECT_EQ(host->controls().statusLine->simpleText(),
              QStringLiteral("HOSTING:  Waiting for players to join... (port %1)").arg(port));
    // The listener still listens, and the next request is accepted normally.
    auto peer = RawPeer::connectTo(port);
    ASSERT_TRUE(peer && peer->waitForReceived("ACCEPTED"));
}

// The second connection is closed without a word, not even ACCEPTED, and the session goes on: the
// first partner's address stays in the status and its card message is still answered.
TEST_F(Session, ASecondClientCannotTakeOverTheSession) {
    startHosting(host);
    auto partner = RawPeer::connectTo(port);
    ASSERT_TRUE(partner && partner->waitForReceived("ACCEPTED"));
    partner->take();
    partner->send("I1.1.1.1");
    ASSERT_TRUE(waitFor([&] { return connectedAsHost(host); }));

    auto intruder = RawPeer::connectTo(port);
    ASSERT_TRUE(intruder);
    EXPECT_TRUE(intruder->waitForClosed());
    EXPECT_EQ(intruder->received(), "");
    EXPECT_EQ(host->statusText(), "Hosting client from IP 1.1.1.1");
    EXPECT_EQ(host->session().roleText(), "HOST");
    partner->send("C5");
    EXPECT_TRUE(partner->waitForReceived("GOOD"));

    // A partner whose connection breaks ends the session, as an orderly close would.
    partner->reset();
    ASSERT_TRUE(waitFor([&] { return offline(host); }));
    EXPECT_TRUE(host.errors.shown.empty());
}

// The About box runs its own event loop inside showAbout(). The handler closes the box only once
// the partner's line stands in the history, so the flag proves that the message was handled during
// that loop.
TEST_F(Session, MessagesAreHandledWhileADialogIsOpen) {
    ASSERT_TRUE(playTogether(host, client));
    bool seenWhileOpen = false;
    // Returning false means not yet: the box stays open and the handler looks again later.
    // Returning true after done() ends it.
    onModal([&](QWidget* modal) {
        if (!qobject_cast<AboutDialog*>(modal))
            return false;
        if (!host->controls().chatHistory->toPlainText().contains(QStringLiteral(">> hello")))
            return false;
        seenWhileOpen = true;
        qobject_cast<QDialog*>(modal)->done(mrOk);
        return true;
    });
    // Fires after showAbout() below has been entered, so the client sends its line while the
    // host's box is open.
    QTimer::singleShot(50, [&] {
        client->controls().chatInput->setPlainText(QStringLiteral("hello"));
        client->chat().sendChatLine(13);
    });
    host->showAbout();
    EXPECT_TRUE(seenWhileOpen);
}

} // namespace
} // namespace pellory
