// SPDX-License-Identifier: GPL-3.0-or-later
// The socket component over loopback: real sockets on free ports, events through the event loop.

#include "platform/error.h"
#include "platform/net/tcp_listener.h"
#include "platform/net/tcp_socket.h"

#include <QApplication>
#include <QDialog>
#include <QElapsedTimer>
#include <QPointer>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

#include "platform/net/socket_calls.h"

#include <chrono>
#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <vector>

namespace pellory {
namespace {

// Checks which events the listener and socket classes raise, in what order, and what state a
// close, a reset or a failed attempt leaves behind. The fixture pairs a listener with a client,
// and their handlers write into two records, one for each side. A test acts on the sockets, turns
// the event loop with waitFor until a record shows the expected state, and often calls settle
// afterwards to catch events that must not come. Where the other end has to reset the connection
// or occupy a port, a plain Qt socket or server plays it.
constexpr int kWait = 5000;

// A port nobody listens on just now: the stack picks it, then we let it go again.
std::string freePort() {
    QTcpServer probe;
    if (!probe.listen(QHostAddress::AnyIPv4, 0))
        return "0";
    // Read before close(), because a QTcpServer that no longer listens reports port 0.
    const auto port = probe.serverPort();
    probe.close();
    return std::to_string(port);
}

template <class Predicate> bool waitFor(Predicate predicate, int ms = kWait) {
    // qWaitFor checks the predicate first and then between rounds of event handling, so a
    // condition that already holds returns at once. The predicate runs many times and must give
    // the right answer on every call.
    return QTest::qWaitFor(predicate, ms);
}

// Lets the event loop run for a while, for checks that something does NOT happen.
void settle(int ms = 400) {
    QTest::qWait(ms);
}

std::string allByteValues() {
    std::string bytes;
    // The counter is an int because an 8-bit type could not reach 256 and the loop would not end.
    for (int i = 0; i < 256; ++i)
        bytes.push_back(static_cast<char>(i));
    return bytes;
}

#ifdef _WIN32
// Wine's ntdll names itself; Windows' does not.
bool runsUnderWine() {
    // GetModuleHandleW does not raise the module's reference count, so there is nothing to
    // release.
    const HMODULE ntdll = GetModuleHandleW(L"ntdll.dll");
    return ntdll != nullptr && GetProcAddress(ntdll, "wine_get_version") != nullptr;
}
#endif

// Makes the next close of a plain Qt socket a reset instead of an orderly close.
void resetOnClose(QTcpSocket& socket) {
    // Linger switched on with a time of zero makes the close drop unsent data and send a reset.
    // Both numbers matter: {0, 0} would leave the orderly close in place.
    const linger option{1, 0};
    // A failing ASSERT leaves just this function, so the calling test would carry on after it.
    ASSERT_EQ(
        net::setOption(static_cast<int>(socket.socketDescriptor()), SOL_SOCKET, SO_LINGER, option),
        0);
}

// What the handlers of one socket (and the connections it accepts) saw.
struct Events {
    // The pointers in this record are kept for comparing identity; the record owns none of the
    // sockets.
    std::vector<TcpListener*> accepts;
    std::vector<TcpSocket*> readSenders;
    // The bytes of all reads joined together, so a test can compare content without depending on
    // how the stream was split into reads.
    std::string received;
    std::vector<std::size_t> readSizes;
    int reads = 0;
    std::vector<TcpSocket*> disconnects;
    std::vector<TcpSocket*> breaks;
    std::vector<PlatformError> failures; // failed connection attempts
    // Set with |=, so one event under a modal dialog is enough and later events do not clear it.
    bool readWhileModal = false;
    bool acceptWhileModal = false;

    // Whole copies, so the cut flag, the times and the transport figures can still be checked
    // after the handler has returned.
    std::vector<Arrival> arrivals;

    // Reading handlers that note everything each event hands over.
    void attach(TcpSocket& socket) {
        // The handlers capture the address of this record. Clearing it by assignment, as the
        // failure table does, keeps them valid; moving the record elsewhere would not.
        socket.onRead = [this](TcpSocket* sender, const Arrival& arrival) {
            ++reads;
            readSenders.push_back(sender);
            readWhileModal |= QApplication::activeModalWidget() != nullptr;
            readSizes.push_back(arrival.bytes.size());
            received += arrival.bytes;
            arrivals.push_back(arrival);
        };
        socket.onDisconnect = [this](TcpSocket* sender) { disconnects.push_back(sender); };
        socket.onBroken = [this](TcpSocket* sender) { breaks.push_back(sender); };
        socket.onConnectFailed = [this](TcpSocket*, const PlatformError& failure) {
            failures.push_back(failure);
        };
    }
};

class TcpSocketTest : public ::testing::Test {
public: // the failure table's actions work on the fixture from outside
    // Prepares both ends but neither listens nor connects, so a test can still change the host,
    // port or handlers. It is also called by hand to rebuild the fixture for each row of the
    // failure table.
    void SetUp() override {
        listener = std::make_unique<TcpListener>();
        listener->portName = freePort();
        listener->onAccept = [this](TcpListener* sender) {
            hostEvents.accepts.push_back(sender);
            hostEvents.acceptWhileModal |= QApplication::activeModalWidget() != nullptr;
            TcpSocket* target = nullptr;
            if (sender->acceptInto(target)) {
                EXPECT_FALSE(target->onRead) << "an accepted connection starts without handlers";
                // Attached inside the accept handler, so the connection has its handlers before
                // control goes back to the event loop.
                hostEvents.attach(*target);
                // Runs after attach(), so a test can wrap or replace the standard handlers, and
                // before the push_back below, so whoever waits for accepted to grow finds the hook
                // already done.
                if (onAccepted)
                    onAccepted(*target);
                accepted.push_back(target);
            }
        };
        client = std::make_unique<TcpSocket>();
        client->hostName = "127.0.0.1";
        client->portName = listener->portName;
        clientEvents.attach(*client);
    }

    quint16 port() const { return static_cast<quint16>(std::stoi(listener->portName)); }

    // A client connected to the listener, with the listener's side accepted.
    void connectPair() {
        // Listening comes first, since an attempt at a port nobody listens on is refused.
        listener->setListen(true);
        client->open();
        // Waits for exactly one entry, so accepted must be empty when this is called.
        ASSERT_TRUE(waitFor([&] { return accepted.size() == 1; })) << "no connection accepted";
    }

    // Owns the accepted sockets as their parent. Once it is destroyed the pointers in accepted
    // dangle, so that vector has to be cleared along with it.
    std::unique_ptr<TcpListener> listener;
    std::unique_ptr<TcpSocket> client;
    std::function<void(TcpSocket&)> onAccepted; // after the accepted connection got its handlers
    std::vector<TcpSocket*> accepted;           // children of the listener
    Events hostEvents;
    Events clientEvents;
};

TEST_F(TcpSocketTest, AcceptedConnectionCarriesEveryByteValueBothWays) {
    listener->setListen(true);
    client->open();
    // Sent while the connection is still being made: queued, and it leaves once connected.
    const std::string bytes = allByteValues() + std::string("\0\0end", 5);
    // The message is 261 bytes: all 256 values, then two more zeros and "end". The explicit length
    // 5 keeps those zeros, at which a conversion from a plain literal would stop.
    client->send(bytes);
    ASSERT_TRUE(waitFor([&] { return hostEvents.received.size() == bytes.size(); }));
    EXPECT_EQ(hostEvents.received, bytes);

    ASSERT_EQ(hostEvents.accepts.size(), 1u);
    EXPECT_EQ(hostEvents.accepts.front(), listener.get());
    ASSERT_EQ(accepted.size(), 1u);
    TcpSocket* partner = accepted.front();
    EXPECT_EQ(partner->parent(), listener.get());
    EXPECT_EQ(partner->hostName, "127.0.0.1");
    EXPECT_TRUE(partner->connected());
    EXPECT_TRUE(listener->listening()) << "accepting must not stop the listener";
    // The accepted connection reports itself.
    for (TcpSocket* sender : hostEvents.readSenders)
        EXPECT_EQ(sender, partner);

    // Eleven bytes, three of them above 0x7F, where a signed char turns negative. The space after
    // \x01 also ends that escape, which would otherwise swallow any hex digits that follow.
    const std::string reply = "\x80\xFF\x01 reply \xE9";
    partner->send(reply);
    ASSERT_TRUE(waitFor([&] { return clientEvents.received.size() == reply.size(); }));
    EXPECT_EQ(clientEvents.received, reply);
    for (TcpSocket* sender : clientEvents.readSenders)
        EXPECT_EQ(sender, client.get());
    EXPECT_TRUE(hostEvents.disconnects.empty());
    EXPECT_TRUE(clientEvents.disconnects.empty());
}

TEST_F(TcpSocketTest, EachConnectionRequestRaisesOneAccept) {
    listener->setListen(true);
    QTcpSocket first, second;
    first.connectToHost(QHostAddress::LocalHost, port());
    second.connectToHost(QHostAddress::LocalHost, port());
    ASSERT_TRUE(waitFor([&] { return accepted.size() == 2; }));
    // Both connections are in by now; the extra time lets a surplus accept event show itself
    // before the count is checked.
    settle(200);
    EXPECT_EQ(hostEvents.accepts.size(), 2u);
    EXPECT_NE(accepted[0], accepted[1]);

    // Without a waiting request an accept fails and leaves the reference alone.
    TcpSocket* target = client.get();
    // The target starts out as a real pointer rather than null, so that a failed accept which
    // overwrote it would be noticed.
    EXPECT_FALSE(listener->acceptInto(target));
    EXPECT_EQ(target, client.get());
    TcpListener idle;
    EXPECT_FALSE(idle.acceptInto(target)) << "a listener that does not listen accepts nothing";
    EXPECT_EQ(target, client.get());
}

TEST_F(TcpSocketTest, EachReadHandsOverWhatHasArrivedUpToTheReadLimit) {
    connectPair();
    TcpSocket* partner = accepted.front();
    std::string bytes;
    const std::size_t limit = static_cast<std::size_t>(TcpSocket::kReadLimit);
    // Two and a half read limits of data. The i * 7 term repeats every 256 bytes, and i / 256
    // shifts each repetition by one: byte 0 is 0, byte 256 is 1. A lost or swapped block of 256
    // bytes therefore changes the content.
    for (std::size_t i = 0; i < 2 * limit + limit / 2; ++i)
        bytes.push_back(static_cast<char>((i * 7 + i / 256) & 0xFF));
    client->send(bytes);
    ASSERT_TRUE(waitFor([&] { return hostEvents.received.size() == bytes.size(); }, 20000));
    EXPECT_EQ(hostEvents.received, bytes);
    // A read holds at most one limit, so two and a half limits need at least three reads. There
    // may be more, as the stream can arrive in smaller pieces.
    EXPECT_GE(hostEvents.readSizes.size(), 3u);
    for (std::size_t i = 0; i < hostEvents.arrivals.size(); ++i) {
        const Arrival& arrival = hostEvents.arrivals[i];
        EXPECT_LE(arrival.bytes.size(), limit);
        // The cut flag goes by size alone: it is expected on a read that fills the limit exactly,
        // and on no shorter one.
        EXPECT_EQ(arrival.cut, arrival.bytes.size() == limit) << "read " << i;
    }
    (void)partner;
}

TEST_F(TcpSocketTest, AShortMessageArrivesInOneRead) {
    connectPair();
    const std::string message = "F10" + std::string(3000, 'x');
    client->send(message);
    ASSERT_TRUE(waitFor([&] { return hostEvents.received.size() == message.size(); }));
    // Comparing the whole vector checks both things at once: there was one read, and it held all
    // 3003 bytes.
    EXPECT_EQ(hostEvents.readSizes, (std::vector<std::size_t>{message.size()}));
    // Shorter than the read limit, with the transport's figures of the connection.
    const Arrival& arrival = hostEvents.arrivals.front();
    EXPECT_FALSE(arrival.cut);
#ifdef _WIN32
    // Windows tells no retransmission time-out; wine implements none of the figures.
    if (!runsUnderWine()) {
        EXPECT_GT(arrival.transport.receivedSegmentSize, 0u);
        EXPECT_GT(arrival.transport.smoothedUs, 0u);
    }
#else
    EXPECT_GT(arrival.transport.receivedSegmentSize, 0u);
    EXPECT_GT(arrival.transport.retransmissionUs, 0u);
#endif
}

// A read taken late (the window was busy) says when its bytes arrived, not when it was taken:
// the gaps between reads must tell the partner's timing, not this end's.
TEST_F(TcpSocketTest, AReadTakenLateSaysWhenItsBytesArrived) {
#ifdef _WIN32
    // GTEST_SKIP returns from the test, so nothing below it runs on Windows.
    GTEST_SKIP() << "Winsock stamps no arrival time: there a read says when it was taken";
#endif
    connectPair();
    // A first exchange proves that the connection works before any timing starts. Just the
    // arrivals are cleared afterwards, which is why the later wait expects "readylate" and the
    // arrivals count is 1.
    client->send("ready");
    ASSERT_TRUE(waitFor([&] { return hostEvents.received == "ready"; }));
    hostEvents.arrivals.clear();
    using Clock = std::chrono::steady_clock;
    // Taken before the send, so it is a lower bound for the arrival time.
    const Clock::time_point sent = Clock::now();
    client->send("late");
    // Sleeping blocks this thread and with it the event loop: the bytes reach the stack at once
    // but cannot be read for 300 ms. The arrival must then lie within 100 ms of sent, and the
    // taking at 300 ms or later.
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    ASSERT_TRUE(waitFor([&] { return hostEvents.received == "readylate"; }));
    ASSERT_EQ(hostEvents.arrivals.size(), 1u);
    const Arrival& arrival = hostEvents.arrivals.front();
    EXPECT_GE(arrival.at, sent);
    EXPECT_LT(arrival.at, sent + std::chrono::milliseconds(100)) << "the read's time, not theirs";
    EXPECT_GE(arrival.taken, sent + std::chrono::milliseconds(300));
}

TEST_F(TcpSocketTest, DataLeftAfterAReadRaisesAFurtherRead) {
    connectPair();
    TcpSocket* partner = accepted.front();
    // More than one read waits: the rest comes with an event of its own, through the loop.
    const std::size_t limit = static_cast<std::size_t>(TcpSocket::kReadLimit);
    std::vector<std::size_t> sizes;
    // Replaces the handler from attach(), so hostEvents.received stays empty here and progress has
    // to be counted through sizes.
    partner->onRead = [&](TcpSocket*, const Arrival& arrival) {
        sizes.push_back(arrival.bytes.size());
    };
    const std::string bytes(limit + 40000, 'q');
    client->send(bytes);
    std::size_t total = 0;
    ASSERT_TRUE(waitFor([&] {
        // Reset on each call, because waitFor evaluates the predicate repeatedly and the sum would
        // otherwise count earlier reads again.
        total = 0;
        for (std::size_t size : sizes)
            total += size;
        return total == bytes.size();
    }));
    for (std::size_t size : sizes)
        EXPECT_LE(size, limit);
    EXPECT_GE(sizes.size(), 2u);
}

TEST_F(TcpSocketTest, OrderlyCloseRaisesDisconnectOnlyOnTheOtherSide) {
    connectPair();
    TcpSocket* partner = accepted.front();
    client->send("bye");
    // Follows the send without a turn of the event loop, so the close must not overtake the three
    // bytes.
    client->close();
    EXPECT_FALSE(client->connected());
    ASSERT_TRUE(waitFor([&] { return !hostEvents.disconnects.empty(); }));
    // What was sent before the close arrives before the close does.
    EXPECT_EQ(hostEvents.received, "bye");
    EXPECT_EQ(hostEvents.disconnects, std::vector<TcpSocket*>{partner});
    // The component closes the partner's socket itself after the event.
    EXPECT_FALSE(partner->connected());
    EXPECT_THROW(partner->send("late"), PlatformError);
    // Time for a second disconnect, or one on the closing side, to turn up before the counts are
    // checked.
    settle();
    EXPECT_EQ(hostEvents.disconnects.size(), 1u);
    EXPECT_TRUE(clientEvents.disconnects.empty()) << "a close by this side raises nothing here";
    EXPECT_EQ(clientEvents.reads, 0);
}

TEST_F(TcpSocketTest, CloseFlushesWhatIsStillQueued) {
    connectPair();
    // More than the stack takes at once, so part of it is still queued in the component.
    const std::string bytes(8 * 1024 * 1024, '\xA5');
    client->send(bytes);
    client->close();
    // Waits for the disconnect and not for a byte count: it should come after the last byte, so
    // any data missing at that point was lost.
    ASSERT_TRUE(waitFor([&] { return !hostEvents.disconnects.empty(); }, 20000));
    // Checked ahead of the content so that a short delivery shows up as two plain numbers.
    EXPECT_EQ(hostEvents.received.size(), bytes.size());
    EXPECT_EQ(hostEvents.received, bytes);
}

TEST_F(TcpSocketTest, DestroyingASocketClosesItsConnection) {
    connectPair();
    client.reset();
    ASSERT_TRUE(waitFor([&] { return !hostEvents.disconnects.empty(); }));
    EXPECT_EQ(hostEvents.disconnects.front(), accepted.front());
}

TEST_F(TcpSocketTest, CloseOnAClosedSocketDoesNothing) {
    // Neither end has been opened yet, so this covers closing something that never had a
    // connection.
    client->close();
    listener->close();
    EXPECT_FALSE(client->connected());
    EXPECT_FALSE(listener->listening());

    connectPair();
    TcpSocket* partner = accepted.front();
    // Closing twice must look like closing once: the client sees a single disconnect, and the
    // closing side sees none.
    partner->close();
    partner->close();
    ASSERT_TRUE(waitFor([&] { return !clientEvents.disconnects.empty(); }));
    settle();
    EXPECT_TRUE(hostEvents.disconnects.empty());
    EXPECT_EQ(clientEvents.disconnects.size(), 1u);
}

TEST_F(TcpSocketTest, ClosingTheListenerStopsListeningAndKeepsAcceptedConnections) {
    connectPair();
    TcpSocket* partner = accepted.front();
    listener->close();
    EXPECT_FALSE(listener->listening());
    QTcpSocket late;
    // The port is the one the listener has just given up, so a successful connection would mean
    // that it is still being served.
    late.connectToHost(QHostAddress::LocalHost, port());
    EXPECT_FALSE(late.waitForConnected(2000)) << "the port must no longer accept";
    settle(200);
    EXPECT_EQ(hostEvents.accepts.size(), 1u);

    partner->send("still here");
    ASSERT_TRUE(waitFor([&] { return clientEvents.received == "still here"; }));
    // The listener can listen again after it was closed.
    listener->setListen(true);
    EXPECT_TRUE(listener->listening());
}

TEST_F(TcpSocketTest, ResetByThePartnerIsReportedAsABreakNotAsAnOrderlyClose) {
    listener->setListen(true);
    QTcpSocket raw;
    raw.connectToHost(QHostAddress::LocalHost, port());
    ASSERT_TRUE(raw.waitForConnected(kWait));
    ASSERT_TRUE(waitFor([&] { return accepted.size() == 1; }));
    TcpSocket* partner = accepted.front();
    std::string order;
    // This handler and the one below write into the same string, which records the order of reads
    // and break across two kinds of event.
    partner->onRead = [&](TcpSocket*, const Arrival& arrival) {
        order += "read " + arrival.bytes + ";";
    };
    partner->onBroken = [&](TcpSocket* sender) {
        hostEvents.breaks.push_back(sender);
        order += "broken;";
    };
    raw.write("x");
    ASSERT_TRUE(raw.waitForBytesWritten(kWait));
    // The first read is awaited so that the connection is known to deliver data before the reset
    // comes.
    ASSERT_TRUE(waitFor([&] { return order == "read x;"; }));
    raw.write("last");
    ASSERT_TRUE(raw.waitForBytesWritten(kWait));
    // Must come before abort(), since the linger option takes effect when the socket is closed.
    resetOnClose(raw);
    raw.abort();
    ASSERT_TRUE(waitFor([&] { return !hostEvents.breaks.empty(); }));
    settle(300);
    EXPECT_EQ(hostEvents.breaks, std::vector<TcpSocket*>{partner});
    // Just the end of the string is fixed. A reset may discard bytes not yet read, so "last" can
    // be missing, but no read may follow the break.
    EXPECT_TRUE(order.ends_with("broken;")) << order << ": data read before a break comes first";
    EXPECT_TRUE(hostEvents.disconnects.empty()) << "a reset is no orderly close";
    // The socket stays open until it is closed; what is sent is lost without report.
    EXPECT_TRUE(partner->connected());
    EXPECT_FALSE(partner->carriesConnection());
    EXPECT_NO_THROW(partner->send("lost"));
    settle(200);
    EXPECT_EQ(hostEvents.breaks.size(), 1u) << "a break is reported once";
    EXPECT_TRUE(hostEvents.disconnects.empty());
}

TEST_F(TcpSocketTest, BreakFoundWhileSendingIsRaisedLaterFromTheEventLoop) {
    QTcpServer raw;
    ASSERT_TRUE(raw.listen(QHostAddress::LocalHost, 0));
    client->portName = std::to_string(raw.serverPort());
    client->open();
    ASSERT_TRUE(waitFor([&] { return raw.hasPendingConnections(); }));
    // Declared after the server, so it is destroyed first. The server is the parent of this
    // socket, and deleting the child first takes it off the parent's list and avoids a double
    // delete.
    std::unique_ptr<QTcpSocket> peer(raw.nextPendingConnection());
    client->send("hello");
    ASSERT_TRUE(waitFor([&] { return peer->bytesAvailable() == 5; }));
    resetOnClose(*peer);
    peer->abort();
    // The reset reaches the stack while no event is handled, so the sends are what find it. A
    // handler that sends goes on undisturbed; the break comes as an event of its own.
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
    EXPECT_NO_THROW(client->send("into the reset"));
    EXPECT_NO_THROW(client->send("and again"));
    // No event has been handled since the sends, so a break recorded here could only have been
    // raised during one of them.
    EXPECT_TRUE(clientEvents.breaks.empty()) << "never raised from inside send()";
    ASSERT_TRUE(waitFor([&] { return !clientEvents.breaks.empty(); }));
    settle(200);
    EXPECT_EQ(clientEvents.breaks, std::vector<TcpSocket*>{client.get()});
    EXPECT_TRUE(clientEvents.disconnects.empty());
}

TEST_F(TcpSocketTest, ResetSeenByTheConnectingSideIsABreak) {
    QTcpServer raw;
    ASSERT_TRUE(raw.listen(QHostAddress::LocalHost, 0));
    client->portName = std::to_string(raw.serverPort());
    client->open();
    // Blocks on the server alone. The stack completes the handshake by itself, and the client's
    // events are handled in the later waitFor.
    ASSERT_TRUE(raw.waitForNewConnection(kWait));
    std::unique_ptr<QTcpSocket> peer(raw.nextPendingConnection());
    peer->write("hello");
    ASSERT_TRUE(peer->waitForBytesWritten(kWait));
    ASSERT_TRUE(waitFor([&] { return clientEvents.received == "hello"; }));
    resetOnClose(*peer);
    peer->abort();
    ASSERT_TRUE(waitFor([&] { return !clientEvents.breaks.empty(); }));
    EXPECT_EQ(clientEvents.breaks, std::vector<TcpSocket*>{client.get()});
    EXPECT_TRUE(clientEvents.disconnects.empty());
    EXPECT_TRUE(clientEvents.failures.empty()) << "the attempt itself had succeeded";
    EXPECT_TRUE(client->connected());
}

TEST_F(TcpSocketTest, RefusedAttemptIsReportedWithWhatHappenedAndWhy) {
    // Nothing listens at the port.
    client->open();
    EXPECT_TRUE(clientEvents.failures.empty()) << "open() returns before the attempt ends";
    // Sending during the attempt must be accepted without a throw, even though this attempt is
    // going to fail.
    client->send("into the void");
    ASSERT_TRUE(waitFor([&] { return !clientEvents.failures.empty(); }));
    settle(200);
    ASSERT_EQ(clientEvents.failures.size(), 1u);
    const PlatformError& failure = clientEvents.failures.front();
    EXPECT_EQ(failure.message(), "Connect - Connection Refused");
    EXPECT_NE(failure.reason().find("127.0.0.1"), std::string::npos) << failure.reason();
    EXPECT_NE(failure.reason().find("port " + client->portName), std::string::npos)
        << failure.reason();
    // The socket stays "connecting", carrying nothing, until it is closed.
    EXPECT_TRUE(client->connected());
    // The two queries differ here: connected() stays true until close(), while carriesConnection()
    // tells whether data can still travel.
    EXPECT_FALSE(client->carriesConnection());
    EXPECT_NO_THROW(client->send("more"));
    EXPECT_EQ(clientEvents.reads, 0);
    EXPECT_TRUE(clientEvents.disconnects.empty());
    EXPECT_TRUE(clientEvents.breaks.empty());
    client->close();
    EXPECT_FALSE(client->connected());
}

TEST_F(TcpSocketTest, InvalidDottedAddressIsReportedAsNoAddress) {
    for (const char* host : {"999.1.2.3", "1.2.3.4.5", "12abc"}) {
        SCOPED_TRACE(host);
        // Cleared for each host, so the wait below cannot be satisfied by the previous failure,
        // and the count of 1 after the loop belongs to the last host alone.
        clientEvents.failures.clear();
        client->hostName = host;
        EXPECT_NO_THROW(client->open());
        EXPECT_TRUE(client->connected());
        EXPECT_EQ(client->hostName, host) << "the host text stays as it was typed";
        ASSERT_TRUE(waitFor([&] { return !clientEvents.failures.empty(); }));
        EXPECT_EQ(clientEvents.failures.front().message(), "Connect - Not An IP Address");
        EXPECT_NE(clientEvents.failures.front().reason().find(std::string("'") + host + "'"),
                  std::string::npos);
        // Returns the socket to its closed state so that the next round starts a fresh attempt.
        client->close();
    }
    settle(200);
    EXPECT_EQ(clientEvents.failures.size(), 1u);
    EXPECT_EQ(clientEvents.reads, 0);
    EXPECT_TRUE(clientEvents.disconnects.empty());
}

TEST_F(TcpSocketTest, AnAttemptClosedBeforeItsFailureArrivesReportsNothing) {
    // As Cancel does right after Connect: the late report belongs to an attempt that is gone.
    client->open();
    // Closed before the event loop gets a turn, so any report of the refused attempt finds it
    // already ended. The second pair does the same with a malformed address.
    client->close();
    client->hostName = "1.2.3.x";
    client->open();
    client->close();
    settle(600);
    EXPECT_TRUE(clientEvents.failures.empty());
}

TEST_F(TcpSocketTest, HostNameIsLookedUp) {
    listener->setListen(true);
    client->hostName = "localhost";
    client->open();
    ASSERT_TRUE(waitFor([&] { return accepted.size() == 1; }));
    EXPECT_EQ(client->hostName, "localhost");
    // The accepted side shows the peer's numeric address, while the client above keeps the name it
    // was given.
    EXPECT_EQ(accepted.front()->hostName, "127.0.0.1");
}

// One row of the failure table. The action receives the fixture, must throw a PlatformError, and
// message is compared with the error's what() text.
struct ErrorCase {
    const char* name;
    std::function<void(TcpSocketTest&)> action;
    const char* message;
    std::vector<std::string> reasonHas = {}; // parts of the line under the message; none: no line
};

TEST_F(TcpSocketTest, EachFailureRaisesItsOwnText) {
    const std::vector<ErrorCase> cases = {
        {"unknown host name",
         [](TcpSocketTest& t) {
             // The .invalid domain is reserved and does not resolve. This error is expected as an
             // exception out of open(), unlike a malformed dotted address or a refused connection,
             // which arrive through onConnectFailed.
             t.client->hostName = "no-such-host.invalid";
             t.client->open();
         },
         "Host Lookup - Could Not Find Host Entry"},
        {"port in use",
         [](TcpSocketTest& t) {
             // Local to the action, so it still holds the port when setListen() throws and gives
             // it up as the exception unwinds.
             QTcpServer occupant;
             ASSERT_TRUE(occupant.listen(QHostAddress::AnyIPv4, 0));
             t.listener->portName = std::to_string(occupant.serverPort());
             t.listener->setListen(true);
         },
         "Listen - Error Binding Socket",
         {"Another program", "already uses port", "--port 5123"}},
        {"send on a socket never opened", [](TcpSocketTest& t) { t.client->send("x"); },
         "Send - Socket Not Connected"},
        {"send after close",
         [](TcpSocketTest& t) {
             t.connectPair();
             t.client->close();
             t.client->send("x");
         },
         "Send - Socket Not Connected"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Each row gets new sockets and a newly picked port, so a changed host or port cannot leak
        // into the next one. The accepted pointers are cleared because their sockets go with the
        // listener.
        client.reset();
        listener.reset();
        accepted.clear();
        hostEvents = Events();
        clientEvents = Events();
        SetUp();
        try {
            c.action(*this);
            // Reached when the action returns normally, which counts as a failure of that row.
            ADD_FAILURE() << "no error raised";
        } catch (const PlatformError& error) {
            EXPECT_STREQ(error.what(), c.message);
            if (c.reasonHas.empty()) {
                EXPECT_EQ(error.reason(), "");
            }
            for (const std::string& part : c.reasonHas)
                EXPECT_NE(error.reason().find(part), std::string::npos) << error.reason();
        }
    }
}

TEST_F(TcpSocketTest, FailedListenLeavesTheListenerClosed) {
    QTcpServer occupant;
    ASSERT_TRUE(occupant.listen(QHostAddress::AnyIPv4, 0));
    listener->portName = std::to_string(occupant.serverPort());
    EXPECT_THROW(listener->setListen(true), PlatformError);
    EXPECT_FALSE(listener->listening());
    occupant.close();
    // The same listener with the same port name now succeeds, which shows that the failed attempt
    // left nothing behind that blocks a retry.
    listener->setListen(true);
    EXPECT_TRUE(listener->listening());
}

TEST_F(TcpSocketTest, EventsArriveWhileAModalDialogIsOpen) {
    listener->setListen(true);
    QDialog dialog;
    // The dialog's own loop is the only one running while the connection is made and used.
    QTimer::singleShot(0, [&] {
        client->open();
        client->send("while modal");
    });
    onAccepted = [&](TcpSocket& partner) {
        // A copy of the recording handler. The wrapper calls it first, so hostEvents.received is
        // already up to date when it is compared.
        const auto read = partner.onRead;
        partner.onRead = [&, read](TcpSocket* sender, const Arrival& arrival) {
            read(sender, arrival);
            if (hostEvents.received == "while modal")
                dialog.accept();
        };
    };
    // With the dialog as context object, the timer call is dropped if the dialog is destroyed
    // earlier, so it cannot reach a dead object.
    QTimer::singleShot(kWait, &dialog, &QDialog::reject); // a fault must not hang the test
    const int result = dialog.exec();
    EXPECT_EQ(result, QDialog::Accepted) << "the data did not arrive while the dialog was open";
    EXPECT_TRUE(hostEvents.acceptWhileModal);
    EXPECT_TRUE(hostEvents.readWhileModal);
}

TEST_F(TcpSocketTest, HandlerMayCloseAndDeleteItsSocket) {
    connectPair();
    // QPointer turns null when the object is destroyed, which lets the wait below see the deletion
    // without touching the socket.
    QPointer<TcpSocket> partner = accepted.front();
    partner->onRead = [](TcpSocket* sender, const Arrival&) {
        sender->close();
        // Deletes the socket inside its own event, so the component must not use it after the
        // handler returns, even with more data waiting.
        delete sender;
    };
    client->send(std::string(100000, 'z')); // several reads' worth
    ASSERT_TRUE(waitFor([&] { return partner.isNull(); }));
    // The stored pointer dangles after the deletion, so it is dropped before the event loop runs
    // again.
    accepted.clear();
    ASSERT_TRUE(waitFor([&] { return !clientEvents.disconnects.empty(); }));
    settle(200);
}

TEST_F(TcpSocketTest, DisconnectHandlerMayCloseBothSides) {
    connectPair();
    TcpSocket* partner = accepted.front();
    // As the window does: the handler closes the listener and the partner connection.
    partner->onDisconnect = [&](TcpSocket* sender) {
        hostEvents.disconnects.push_back(sender);
        listener->close();
        // The component also closes the socket after this event, so the connection is closed twice
        // and must still report a single disconnect.
        sender->close();
    };
    client->close();
    ASSERT_TRUE(waitFor([&] { return !hostEvents.disconnects.empty(); }));
    settle(200);
    EXPECT_EQ(hostEvents.disconnects.size(), 1u);
    EXPECT_FALSE(listener->listening());
    EXPECT_FALSE(partner->connected());
}

TEST_F(TcpSocketTest, AnErrorEscapingAHandlerDoesNotStopTheComponent) {
    connectPair();
    TcpSocket* partner = accepted.front();
    int reads = 0;
    std::string received;
    partner->onRead = [&](TcpSocket*, const Arrival& arrival) {
        ++reads;
        received += arrival.bytes;
        // Thrown on both messages, after the bytes are stored. The exception must not end the
        // event loop or stop later reads.
        throw PlatformError("from a handler");
    };
    client->send("one");
    ASSERT_TRUE(waitFor([&] { return reads == 1; }));
    // Sent after the first exception, so its arrival proves that reading goes on. Waiting for
    // "onetwo" rather than a read count leaves open how the bytes are split.
    client->send("two");
    ASSERT_TRUE(waitFor([&] { return received == "onetwo"; }));
}

} // namespace
} // namespace pellory
