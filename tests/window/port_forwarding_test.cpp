// SPDX-License-Identifier: GPL-3.0-or-later
// Port forwarding while hosting: the forwarder's states against a scripted router, the words the
// dialog gives for each, the reserved address blocks, and the window's side (menu items, dialog,
// Copy, the remembered switch). What a router sends is probed here with fake devices on
// loopback (NAT-PMP answers, descriptions that trickle or never end, floods of SSDP answers); the
// real routers are tested in the router lab.

#include "router/forwarding_text.h"
#include "router/http_fetch.h"
#include "router/natpmp_client.h"
#include "router/port_forwarder.h"
#include "router/port_forwarding.h"
#include "router/reserved_address.h"
#include "router/router_text.h"
#include "router/ssdp_search.h"
#include "session/internet_address.h"
#include "session/internet_address_dialog.h"
#include "support/loopback_socket.h"
#include "support/modal.h"
#include "support/screenshots.h"
#include "support/scripted_router.h"

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QFontMetrics>
#include <QLabel>
#include <QMenu>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTextLayout>
#include <QThread>

#include <gtest/gtest.h>

#ifdef _WIN32
#include <windows.h>
// After windows.h, which it needs.
#include <tlhelp32.h>
#else
#include <sys/wait.h>
#include <unistd.h>
#endif

#include <array>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <future>
#include <mutex>
#include <optional>
#include <set>
#include <sstream>
#include <vector>

namespace pellory {
namespace {

using namespace std::chrono_literals;
using router::ForwardingState;
using router::ForwardingStatus;
using router::RouterAnswer;
using testing::LoopbackPeer;
using testing::LoopbackSocket;
using testing::RouterScript;
using testing::ScriptedFinder;

// ------------------------------------------------------------------ reserved addresses

struct AddressCase {
    const char* address;
    bool reserved;
};

class ReservedAddress : public ::testing::TestWithParam<AddressCase> {};

TEST_P(ReservedAddress, TellsTheProvidersNatFromAPublicAddress) {
    EXPECT_EQ(router::isReservedIPv4(GetParam().address), GetParam().reserved)
        << GetParam().address;
}

// The rows sit on the edges of the blocks. In the 172 block a second octet of 16 and 31 is in and
// 32 is out, and in the 100 block 64 and 127 are in while 63 and 128 are out. Text that is no
// address, and empty text, count as reserved too, so a caller cannot take a true result as proof
// that it holds an address.
const AddressCase addressCases[] = {
    {"10.1.2.3", true},        {"172.16.0.1", true},
    {"172.31.255.255", true},  {"172.32.0.1", false},
    {"192.168.1.1", true},     {"100.64.0.1", true},
    {"100.127.255.254", true}, {"100.128.0.1", false},
    {"100.63.255.255", false}, {"192.0.2.7", true},
    {"198.51.100.7", true},    {"203.0.113.7", true},
    {"198.18.0.1", true},      {"169.254.3.4", true},
    {"127.0.0.1", true},       {"6.0.0.1", false},
    {"81.2.69.160", false},    {"203.0.114.1", false},
    {"not an address", true},  {"", true},
};
INSTANTIATE_TEST_SUITE_P(Blocks, ReservedAddress, ::testing::ValuesIn(addressCases));

// ------------------------------------------------------------------ what the router says

struct ErrorCodeCase {
    const char* text;
    // Empty when the text holds no usable code. The rows write that as {}, which makes an empty
    // optional and not the number 0.
    std::optional<int> code;
};

class UpnpErrorCode : public ::testing::TestWithParam<ErrorCodeCase> {};

// Two optionals are compared, so a parser that answered 0 for bad text would fail here instead of
// passing for "no code".
TEST_P(UpnpErrorCode, OnlyAPlainNumberInRangeCounts) {
    EXPECT_EQ(router::upnpErrorCode(GetParam().text), GetParam().code) << GetParam().text;
}

// White space around the number is accepted (" 606\n") but not inside it ("6 06"). Signs, a hex
// prefix and trailing letters are refused. The limits are pinned from outside: 0 and 1000 both
// give nothing. The eleven-digit row does not fit a 32-bit int, so it has to be refused and not
// wrapped into some smaller number that looks like a code.
const ErrorCodeCase errorCodeCases[] = {
    {"718", 718},
    {" 606\n", 606},
    {"725", 725},
    {"606junk", {}},
    {"99999999999", {}},
    {"-606", {}},
    {"+606", {}},
    {"", {}},
    {"0", {}},
    {"1000", {}},
    {"0x2D6", {}},
    {"6 06", {}},
    {"\xd9\xa7\xd9\xa1\xd9\xa8", {}}, // Arabic-Indic digits
};
INSTANTIATE_TEST_SUITE_P(Texts, UpnpErrorCode, ::testing::ValuesIn(errorCodeCases));

struct ControlsCase {
    const char* given;
    const char* shown;
};

class RouterWords : public ::testing::TestWithParam<ControlsCase> {};

TEST_P(RouterWords, LoseTheirBidirectionalAndOtherControls) {
    EXPECT_EQ(router::withoutControls(GetParam().given), GetParam().shown);
}

const ControlsCase controlsCases[] = {
    {"Refused", "Refused"},
    {"evil\u202Etxt.exe", "eviltxt.exe"},       // right-to-left override
    {"a\u202Ab\u202Bc\u202Cd\u202De", "abcde"}, // embeddings and pop
    {"\u2066x\u2067y\u2068z\u2069", "xyz"},     // isolates
    {"l\u200Er\u200Fm\u061C", "lrm"},           // marks
    {"two\nlines\ttab\x01", "two lines tab "},  // C0 controls as spaces
    {"next\xC2\x85line", "next line"},          // C1 control NEL
    {"caf\xC3\xA9 \xD7\xA9\xD7\x9C\xD7\x95\xD7\x9D",
     "caf\xC3\xA9 \xD7\xA9\xD7\x9C\xD7\x95\xD7\x9D"},
    {"cut\xE2\x80", "cut\xE2\x80"}, // a broken sequence stays as it was
};
INSTANTIATE_TEST_SUITE_P(Texts, RouterWords, ::testing::ValuesIn(controlsCases));

struct DottedCase {
    const char* text;
    // The whole text has the form of four numbers from 0 to 255. It says nothing about whether a
    // computer could have that address.
    bool dotted;
    // Stricter than `dotted`: no row is usable without being dotted.
    bool usable;
};

class RouterAddressText : public ::testing::TestWithParam<DottedCase> {};

TEST_P(RouterAddressText, OnlyADottedAddressSomebodyCanHaveIsUsable) {
    EXPECT_EQ(router::isDottedIPv4(GetParam().text), GetParam().dotted) << GetParam().text;
    EXPECT_EQ(router::isUsableIPv4(GetParam().text), GetParam().usable) << GetParam().text;
}

// Nothing is trimmed here, unlike in the error codes above: one leading space or one trailing
// newline makes the text no address. Extra leading zeros ("0006") are refused as well. Among the
// well-formed rows, a first octet of 0, 224, 239 or 255 is not usable, while a private address is.
const DottedCase dottedCases[] = {
    {"6.0.0.1", true, true},
    {"192.168.1.1", true, true}, // private is the provider's NAT
    {"0.0.0.0", true, false},
    {"0.1.2.3", true, false},
    {"224.0.0.1", true, false},
    {"239.255.255.250", true, false},
    {"255.255.255.255", true, false},
    {"256.1.1.1", false, false},
    {"6.0.0", false, false},
    {"6.0.0.1.5", false, false},
    {" 6.0.0.1", false, false},
    {"6.0.0.1\n", false, false},
    {"6.0.0.1\u202E", false, false},
    {"0006.0.0.1", false, false},
    {"example.org", false, false},
    {"::1", false, false},
    {"", false, false},
    {"<b>6.0.0.1</b>", false, false},
};
INSTANTIATE_TEST_SUITE_P(Texts, RouterAddressText, ::testing::ValuesIn(dottedCases));

// ------------------------------------------------------------------ NAT-PMP on loopback

// A NAT-PMP router on 127.0.0.1 that answers each request with what the case scripts: stale
// or foreign datagrams first, then (or not) the right answer.
class FakeNatpmp {
public:
    using Script = std::function<std::vector<std::vector<std::uint8_t>>(
        const std::vector<std::uint8_t>& request, int number)>;

    explicit FakeNatpmp(Script script) : script_(std::move(script)) {
        // The system picks a free port for the socket, and the test hands this copy of it to the
        // client.
        port = socket_.port();
        // Listening before the first request comes: a request's time is when it came, not when
        // a thread only just started got round to it (under wine that takes tens of ms).
        std::promise<void> serving;
        // The promise lives in this constructor's frame and serve() gets a reference to it. The
        // wait below keeps the frame in place until the thread has signalled, and serve() uses the
        // reference once, before its loop.
        std::future<void> started = serving.get_future();
        // Started in the constructor's body, when the script, the socket, the mutex and the list
        // of times are all built. The thread uses each of them.
        thread_ = std::thread([this, &serving] { serve(serving); });
        started.wait();
    }
    // The flag goes up before the socket is shut down, so that a thread woken by the shutdown
    // finds it set and leaves the loop. The join comes last, since the members that the thread
    // uses are destroyed after this body.
    ~FakeNatpmp() {
        stopping_ = true;
        socket_.shutdownBoth();
        thread_.join();
    }
    // Returns a copy made under the lock, because the serving thread may still be adding times
    // while the test looks at them.
    std::vector<std::chrono::steady_clock::time_point> requestTimes() {
        std::lock_guard lock(mutex_);
        return times_;
    }

    std::uint16_t port = 0;

private:
    void serve(std::promise<void>& serving) {
        socket_.waitReadable(0);
        serving.set_value();
        int number = 0;
        while (!stopping_) {
            // The wait is bounded so that the loop comes back to `stopping_` even when no datagram
            // arrives.
            if (!socket_.waitReadable(50))
                continue;
            std::uint8_t buffer[64];
            LoopbackPeer from;
            const long n = socket_.receiveFrom(buffer, sizeof buffer, from);
            if (n <= 0)
                continue;
            {
                std::lock_guard lock(mutex_);
                // Taken before the script runs, so the time spent on making and sending the
                // replies does not shift the moment the request is said to have come.
                times_.push_back(std::chrono::steady_clock::now());
            }
            // `number` starts at 0 and rises by one for each datagram received, whatever the
            // script answers. A script can therefore stay silent for the first few and answer a
            // later one. The replies leave in the order the script lists them, which is how a
            // stale one gets ahead of the right one.
            for (const auto& reply : script_({buffer, buffer + n}, number++))
                socket_.sendTo(reply.data(), reply.size(), from);
        }
    }

    Script script_;
    LoopbackSocket socket_ = LoopbackSocket::udp();
    std::atomic<bool> stopping_{false};
    std::mutex mutex_;
    std::vector<std::chrono::steady_clock::time_point> times_;
    std::thread thread_;
};

std::vector<std::uint8_t> mapReply(std::uint8_t op, std::uint16_t result, std::uint16_t inner,
                                   std::uint16_t outer, std::uint32_t lifetime) {
    // Sixteen bytes, numbers with the high byte first. For op 2, port 4567 and lifetime 600 the
    // second byte is 130, the ports are 0x11 0xD7 and the lifetime is 0 0 2 0x58. The fixed 7
    // fills the router's epoch field, which these tests do not look at.
    return {0,
            static_cast<std::uint8_t>(128 + op),
            static_cast<std::uint8_t>(result >> 8),
            static_cast<std::uint8_t>(result),
            0,
            0,
            0,
            7,
            static_cast<std::uint8_t>(inner >> 8),
            static_cast<std::uint8_t>(inner),
            static_cast<std::uint8_t>(outer >> 8),
            static_cast<std::uint8_t>(outer),
            static_cast<std::uint8_t>(lifetime >> 24),
            static_cast<std::uint8_t>(lifetime >> 16),
            static_cast<std::uint8_t>(lifetime >> 8),
            static_cast<std::uint8_t>(lifetime)};
}

std::vector<std::uint8_t> publicReply(std::uint16_t result, std::array<std::uint8_t, 4> address) {
    // Twelve bytes against the sixteen of a map answer, with 128 (op 0) in the second byte. The
    // address goes in as four raw bytes, so the client has to build the dotted text itself.
    return {0,
            128,
            static_cast<std::uint8_t>(result >> 8),
            static_cast<std::uint8_t>(result),
            0,
            0,
            0,
            9,
            address[0],
            address[1],
            address[2],
            address[3]};
}

// The right answer to a TCP map request: its own ports and lifetime.
std::vector<std::uint8_t> rightAnswer(const std::vector<std::uint8_t>& request) {
    // Reads bytes 4 and 5, the inner port, and 8 to 11, the lifetime, so the request must be at
    // least twelve bytes long. The outer port the client asked for is not read: the answer grants
    // the inner port's number.
    const auto inner = static_cast<std::uint16_t>((request[4] << 8) | request[5]);
    // The two high bytes are widened to 32 unsigned bits before the shift. A byte is otherwise
    // promoted to int, and one of 128 or more shifted by 24 would run into the sign bit.
    const std::uint32_t lifetime = (std::uint32_t{request[8]} << 24) |
                                   (std::uint32_t{request[9]} << 16) | (request[10] << 8) |
                                   request[11];
    // A lifetime of 0 asks for removal, and the answer to that carries outer port 0. The removal
    // row expects exactly this.
    return mapReply(2, 0, inner, lifetime == 0 ? 0 : inner, lifetime);
}

struct StaleCase {
    // Becomes part of the test's name, so it must be unique in the table and made of letters,
    // digits and underscores.
    const char* name;
    std::uint32_t lifetime; // asked for; 0 removes
    // What comes before the right answer (or instead of it when `answered` is false).
    std::vector<std::vector<std::uint8_t>> before;
    bool answered;
};

class NatpmpMatching : public ::testing::TestWithParam<StaleCase> {};

TEST_P(NatpmpMatching, TakesOnlyTheAnswerToThisRequest) {
    const StaleCase& c = GetParam();
    // The script runs again for each retry, so the stale datagrams come ahead of the right answer
    // every time and not just for the first request. The row is captured by reference; it outlives
    // the router, which ends with this test.
    FakeNatpmp router([&](const std::vector<std::uint8_t>& request, int) {
        auto replies = c.before;
        if (c.answered)
            replies.push_back(rightAnswer(request));
        return replies;
    });
    const router::NatpmpClient client("127.0.0.1", router.port);
    const auto started = std::chrono::steady_clock::now();
    // The lifetime decides between adding and removing: a removal asks for outer port 0. The
    // client's waits of 250 and 500 ms put requests at 0, 250 and 750 ms, all before the 1200 ms
    // deadline, so unanswered rows get their stale datagrams several times over.
    const auto answer =
        client.mapTcp(4567, c.lifetime == 0 ? 0 : 4567, c.lifetime, started + 1200ms);
    if (!c.answered) {
        EXPECT_FALSE(answer.has_value()) << "took a stale or foreign datagram for the answer";
        // The lower bound matters as much as the empty result: a client that gave up at the first
        // wrong datagram would also return nothing, but too early, and would miss a right answer
        // still on its way.
        EXPECT_GE(std::chrono::steady_clock::now() - started, 1200ms);
        return;
    }
    ASSERT_TRUE(answer.has_value());
    EXPECT_EQ(answer->result, 0);
    EXPECT_EQ(answer->internalPort, 4567);
    EXPECT_EQ(answer->externalPort, c.lifetime == 0 ? 0 : 4567);
    EXPECT_EQ(answer->lifetime, c.lifetime);
}

// Each row differs from the right answer in one respect: the port, the protocol, add against
// remove, the opcode or the length. In the echoed request 0x11 0xD7 is 4567 and 2 0x58 is 600, so
// everything fits except the opcode, which lacks the 128 that marks an answer.
const StaleCase staleCases[] = {
    {"AnotherPortsAnswer", 600, {mapReply(2, 0, 4566, 4566, 600)}, true},
    {"AnUdpAnswer", 600, {mapReply(1, 0, 4567, 4567, 600)}, true},
    {"ARemovalsAnswerToAnAdd", 600, {mapReply(2, 0, 4567, 0, 0)}, true},
    {"AnAddsAnswerToARemoval", 0, {mapReply(2, 0, 4567, 4567, 600)}, true},
    {"APublicAddressAnswer", 600, {publicReply(0, {6, 6, 6, 6})}, true},
    {"AnEarlierRefusalForAnotherPort", 600, {mapReply(2, 2, 4000, 0, 0)}, true},
    {"ARequestEchoedBack", 600, {{0, 2, 0, 0, 0x11, 0xD7, 0x11, 0xD7, 0, 0, 2, 0x58}}, true},
    {"ShortAndLongDatagrams", 600, {{0, 130, 0, 0}, std::vector<std::uint8_t>(40, 0)}, true},
    {"OnlyStaleOnes", 600, {mapReply(2, 0, 4566, 4566, 600), mapReply(2, 0, 4567, 0, 0)}, false},
};
INSTANTIATE_TEST_SUITE_P(Replies, NatpmpMatching, ::testing::ValuesIn(staleCases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(NatpmpClient, ARefusalForThisPortIsTheAnswer) {
    // This refusal has outer port 0 and lifetime 0, just like the removal's answer that an add
    // must skip in the table above. What sets it apart is the result, 2 instead of 0. The client
    // must therefore not compare outer port and lifetime before it has looked at the result.
    FakeNatpmp router([](const std::vector<std::uint8_t>&, int) {
        return std::vector<std::vector<std::uint8_t>>{mapReply(2, 2, 4567, 0, 0)};
    });
    const auto answer = router::NatpmpClient("127.0.0.1", router.port)
                            .mapTcp(4567, 4567, 600, std::chrono::steady_clock::now() + 1s);
    ASSERT_TRUE(answer.has_value());
    EXPECT_EQ(answer->result, 2);
    EXPECT_NE(router::natpmpResultText(answer->result).find("refused"), std::string::npos);
}

TEST(NatpmpClient, RetriesWithADoublingWaitFrom250ms) {
    // Silent to the first three requests: the client asks at 0, 250, 750 and 1750 ms.
    FakeNatpmp router([](const std::vector<std::uint8_t>& request, int number) {
        // Requests 0, 1 and 2 get nothing and request 3 gets the answer. That one is due at 1750
        // ms, well inside the 3 s deadline given below.
        if (number < 3)
            return std::vector<std::vector<std::uint8_t>>{};
        return std::vector<std::vector<std::uint8_t>>{rightAnswer(request)};
    });
    const auto answer = router::NatpmpClient("127.0.0.1", router.port)
                            .mapTcp(4567, 4567, 600, std::chrono::steady_clock::now() + 3s);
    ASSERT_TRUE(answer.has_value());
    const auto times = router.requestTimes();
    // Exactly four: the client must also stop asking once it has its answer.
    ASSERT_EQ(times.size(), 4u);
    for (std::size_t i = 1; i < times.size(); ++i) {
        const auto gap = times[i] - times[i - 1];
        // The shift doubles the wait for each retry: i = 1 gives 250 ms, i = 2 gives 500 ms and i
        // = 3 gives 1000 ms.
        const auto expected = router::NatpmpClient::kFirstWait * (1 << (i - 1));
        // The times are taken where the requests arrive. One that is noticed late shortens the gap
        // to the next, hence the 20 ms of leeway below; the 150 ms above allow for a busy machine.
        EXPECT_GE(gap, expected - 20ms) << "retry " << i;
        EXPECT_LT(gap, expected + 150ms) << "retry " << i;
    }
}

TEST(NatpmpClient, GivesThePublicAddressAndIgnoresMapAnswers) {
    FakeNatpmp router([](const std::vector<std::uint8_t>&, int) {
        // Both answers go out for the one request, the map answer first. A client that took the
        // first datagram to arrive would read a map answer's ports as an address.
        return std::vector<std::vector<std::uint8_t>>{mapReply(2, 0, 4567, 4567, 600),
                                                      publicReply(0, {6, 0, 0, 1})};
    });
    const auto answer = router::NatpmpClient("127.0.0.1", router.port)
                            .publicAddress(std::chrono::steady_clock::now() + 1s);
    ASSERT_TRUE(answer.has_value());
    EXPECT_EQ(answer->address, "6.0.0.1");
}

// ------------------------------------------------------------------ the forwarder's thread

// Collects the states the forwarder reports, from its thread.
struct StateLog {
    std::mutex mutex;
    std::condition_variable changed;
    std::vector<ForwardingState> states;

    router::PortForwarder::Listener listener() {
        // The function handed out keeps a pointer to this log and is called on the forwarder's
        // thread. The log must therefore outlive the forwarder, which is why the tests declare it
        // first.
        return [this](const ForwardingState& state) {
            std::lock_guard lock(mutex);
            states.push_back(state);
            changed.notify_all();
        };
    }
    bool waitForStatus(ForwardingStatus status, int ms = 5000) {
        std::unique_lock lock(mutex);
        // Looks at the latest state, not at the whole history. A state that was already reached
        // returns at once, but one that has been replaced in the meantime is missed and runs into
        // the timeout; count() is the way to ask about those.
        return changed.wait_for(lock, std::chrono::milliseconds(ms),
                                [&] { return !states.empty() && states.back().status == status; });
    }
    ForwardingState last() {
        std::lock_guard lock(mutex);
        // Before the first report this gives a default state and does not touch the empty list.
        return states.empty() ? ForwardingState{} : states.back();
    }
    int count(ForwardingStatus status) {
        std::lock_guard lock(mutex);
        int n = 0;
        for (const auto& state : states)
            n += state.status == status ? 1 : 0;
        return n;
    }
};

router::ForwardingTiming fast() {
    router::ForwardingTiming timing;
    timing.lease = 40s;
    // Short enough that the pauses of 120 to 200 ms in the tests below span several renewals, so a
    // renewal that should not happen has time to show up. The lease is far longer, so it cannot
    // run out during a test.
    timing.renewEvery = 30ms;
    timing.shutdownWait = 2000ms;
    return timing;
}

TEST(PortForwarder, ForwardsRenewsWhileHostingAndRemovesOnStop) {
    auto finder = std::make_shared<ScriptedFinder>(RouterScript{});
    auto log = finder->log;
    StateLog states;
    router::PortForwarder forwarder(finder, states.listener(), fast());
    forwarder.start(4567);
    ASSERT_TRUE(states.waitForStatus(ForwardingStatus::Forwarded));
    const ForwardingState forwarded = states.last();
    EXPECT_EQ(forwarded.port, 4567);
    EXPECT_EQ(forwarded.externalAddress, "6.0.0.1");
    EXPECT_EQ(forwarded.localAddress, "192.168.77.2");
    EXPECT_EQ(forwarded.method, "UPnP");
    EXPECT_EQ(states.count(ForwardingStatus::Searching), 1);

    // Three adds are the first mapping and two renewals.
    ASSERT_TRUE(log->waitFor([](auto& l) { return l.added.size() >= 3; }))
        << "the lease was not renewed while hosting";
    EXPECT_TRUE(log->removals().empty());
    {
        // The forwarder is still renewing on its own thread and adding to these lists, so they are
        // read under the log's lock.
        std::lock_guard lock(log->mutex);
        for (auto port : log->added)
            EXPECT_EQ(port, 4567);
        for (auto lease : log->leases)
            EXPECT_EQ(lease, 40s);
    }
    forwarder.stop();
    ASSERT_TRUE(states.waitForStatus(ForwardingStatus::NotHosting));
    EXPECT_EQ(log->removals(), std::vector<std::uint16_t>{4567});
    const int adds = log->adds();
    // Four renewal periods of 30 ms: a renewal timer left running after stop() would add to the
    // count in this time.
    std::this_thread::sleep_for(120ms);
    EXPECT_EQ(log->adds(), adds) << "renewed after stop()";
}

TEST(PortForwarder, TheDestructorRemovesTheMapping) {
    auto finder = std::make_shared<ScriptedFinder>(RouterScript{});
    // Held outside the inner scope, so the log can still be read when the forwarder is gone.
    auto log = finder->log;
    {
        StateLog states;
        router::PortForwarder forwarder(finder, states.listener(), fast());
        forwarder.start(4567);
        ASSERT_TRUE(states.waitForStatus(ForwardingStatus::Forwarded));
    }
    // Checked without waiting. The removal has to be done by the time the destructor returns, not
    // merely handed to the thread.
    EXPECT_EQ(log->removals(), std::vector<std::uint16_t>{4567});
}

TEST(PortForwarder, HostingAnotherPortRemovesTheFirstMapping) {
    auto finder = std::make_shared<ScriptedFinder>(RouterScript{});
    auto log = finder->log;
    StateLog states;
    router::PortForwarder forwarder(finder, states.listener(), fast());
    forwarder.start(4567);
    ASSERT_TRUE(states.waitForStatus(ForwardingStatus::Forwarded));
    forwarder.start(4568);
    // back() is valid here because the first port was added before its state became Forwarded. The
    // condition wants both the removal and the new mapping but does not fix which comes first.
    ASSERT_TRUE(log->waitFor([](auto& l) { return !l.removed.empty() && l.added.back() == 4568; }));
    EXPECT_EQ(log->removals(), std::vector<std::uint16_t>{4567});
}

struct RefusalCase {
    const char* name;
    // What the router answers to the first request for a mapping. Its reason must reach the
    // reported state word for word.
    RouterAnswer answer;
    ForwardingStatus status;
};

class Refusal : public ::testing::TestWithParam<RefusalCase> {};

TEST_P(Refusal, IsReportedOnceAndNotAskedAgain) {
    RouterScript script;
    script.firstAdd = GetParam().answer;
    auto finder = std::make_shared<ScriptedFinder>(script);
    auto log = finder->log;
    StateLog states;
    router::PortForwarder forwarder(finder, states.listener(), fast());
    forwarder.start(4567);
    ASSERT_TRUE(states.waitForStatus(GetParam().status));
    EXPECT_EQ(states.last().reason, GetParam().answer.reason);
    // The router's address is reported even though the mapping failed, because the dialog still
    // has use for it when the user forwards the port by hand.
    EXPECT_EQ(states.last().externalAddress, "6.0.0.1");
    // Several renewal turns later: still one request, and nothing to remove on stop.
    std::this_thread::sleep_for(200ms);
    EXPECT_EQ(log->adds(), 1);
    EXPECT_EQ(states.count(GetParam().status), 1);
    {
        std::lock_guard lock(log->mutex);
        // A lease of 0 would ask a UPnP router for a mapping without end. That matters most in the
        // PermanentOnly row: the forwarder must report that answer and not try again with 0.
        for (auto lease : log->leases)
            EXPECT_GT(lease.count(), 0) << "asked for a permanent mapping";
    }
    forwarder.stop();
    ASSERT_TRUE(states.waitForStatus(ForwardingStatus::NotHosting));
    EXPECT_TRUE(log->removals().empty()) << "removed a mapping that was never made";
}

// A router that was found but stays silent on the request is reported as NoRouter, the same as one
// that was not found. The other three kinds have a state of their own.
const RefusalCase refusalCases[] = {
    {"Refused",
     {RouterAnswer::Kind::Refused, "Action not authorized (UPnP error 606)"},
     ForwardingStatus::Refused},
    {"Conflict",
     {RouterAnswer::Kind::Conflict, "ConflictInMappingEntry (UPnP error 718)"},
     ForwardingStatus::Conflict},
    {"Silent",
     {RouterAnswer::Kind::Silent, "the router did not answer"},
     ForwardingStatus::NoRouter},
    {"PermanentOnly",
     {RouterAnswer::Kind::PermanentOnly, "OnlyPermanentLeasesSupported (UPnP error 725)"},
     ForwardingStatus::PermanentOnly},
};
INSTANTIATE_TEST_SUITE_P(Answers, Refusal, ::testing::ValuesIn(refusalCases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(PortForwarder, ARenewalTheRouterRefusesIsReportedAndNotRepeated) {
    RouterScript script;
    // The first request still succeeds; this answer meets the first renewal.
    script.laterAdds = {RouterAnswer::Kind::Conflict, "taken"};
    auto finder = std::make_shared<ScriptedFinder>(script);
    auto log = finder->log;
    StateLog states;
    router::PortForwarder forwarder(finder, states.listener(), fast());
    forwarder.start(4567);
    ASSERT_TRUE(states.waitForStatus(ForwardingStatus::Conflict));
    std::this_thread::sleep_for(200ms);
    // One add that worked and one renewal that did not. Some six renewal periods pass before the
    // count, so further tries would be seen.
    EXPECT_EQ(log->adds(), 2);
    forwarder.stop();
    ASSERT_TRUE(states.waitForStatus(ForwardingStatus::NotHosting));
    EXPECT_TRUE(log->removals().empty()) << "removed a mapping the router gave to another computer";
}

struct ExternalCase {
    const char* external;
    ForwardingStatus status;
};

class ExternalAddress : public ::testing::TestWithParam<ExternalCase> {};

TEST_P(ExternalAddress, AReservedOneIsTheProvidersNat) {
    RouterScript script;
    script.external = GetParam().external;
    auto finder = std::make_shared<ScriptedFinder>(script);
    StateLog states;
    router::PortForwarder forwarder(finder, states.listener(), fast());
    forwarder.start(4567);
    ASSERT_TRUE(states.waitForStatus(GetParam().status)) << GetParam().external;
    // An unusable address is dropped from the state and not passed on, so code that reads the
    // state finds an empty text in place of something like "not an address".
    if (GetParam().status == ForwardingStatus::NoUsableAddress) {
        EXPECT_TRUE(states.last().externalAddress.empty());
    }
}

// The order of the checks shows here. The reserved-block test alone says true for empty text and
// for text that is no address, which would make both ProviderNat. So a missing address has to be
// let through as Forwarded first, then an unusable one sorted out, and only the rest tested for
// the reserved blocks.
const ExternalCase externalCases[] = {
    {"6.0.0.1", ForwardingStatus::Forwarded},
    {"", ForwardingStatus::Forwarded},
    {"100.64.12.1", ForwardingStatus::ProviderNat},
    {"192.168.0.1", ForwardingStatus::ProviderNat},
    {"10.0.0.138", ForwardingStatus::ProviderNat},
    {"203.0.113.5", ForwardingStatus::ProviderNat},
    // What no partner can be told: the router gave no usable address.
    {"0.0.0.0", ForwardingStatus::NoUsableAddress},
    {"224.0.0.1", ForwardingStatus::NoUsableAddress},
    {"255.255.255.255", ForwardingStatus::NoUsableAddress},
    {"not an address", ForwardingStatus::NoUsableAddress},
    {"6.0.0.1\u202E", ForwardingStatus::NoUsableAddress},
};
INSTANTIATE_TEST_SUITE_P(Addresses, ExternalAddress, ::testing::ValuesIn(externalCases));

TEST(PortForwarder, NoRouterGivesThisComputersAddressForTheManualSteps) {
    RouterScript script;
    script.answers = false;
    auto finder = std::make_shared<ScriptedFinder>(script);
    StateLog states;
    router::PortForwarder forwarder(finder, states.listener(), fast());
    forwarder.start(4567);
    ASSERT_TRUE(states.waitForStatus(ForwardingStatus::NoRouter));
    EXPECT_EQ(states.last().localAddress, "192.168.77.2");
    EXPECT_EQ(states.last().port, 4567);
    EXPECT_TRUE(states.last().externalAddress.empty());
    // Five renewal periods, in which a forwarder that kept searching would raise the count of
    // searches.
    std::this_thread::sleep_for(150ms);
    std::lock_guard lock(finder->log->mutex);
    EXPECT_EQ(finder->log->finds, 1) << "looked for a router again without being asked";
}

TEST(PortForwarder, StartAndStopReturnAtOnceWhileTheRouterIsSlow) {
    RouterScript script;
    // Long enough that the search is still running when stop() is called 50 ms after start().
    script.findTakes = 300ms;
    auto finder = std::make_shared<ScriptedFinder>(script);
    auto log = finder->log;
    StateLog states;
    router::PortForwarder forwarder(finder, states.listener(), fast());
    const auto before = std::chrono::steady_clock::now();
    forwarder.start(4567);
    std::this_thread::sleep_for(50ms);
    forwarder.stop(); // while the search runs: the router it finds is never asked
    // The 50 ms pause is part of the measured time, so start() and stop() together have less than
    // 50 ms, far less than the search takes.
    EXPECT_LT(std::chrono::steady_clock::now() - before, 100ms);
    ASSERT_TRUE(states.waitForStatus(ForwardingStatus::NotHosting));
    ASSERT_TRUE(log->waitFor([](auto& l) { return l.finds == 1; }));
    // Leaves time for a request to the late router to show up before the log is checked for none.
    std::this_thread::sleep_for(100ms);
    EXPECT_EQ(log->adds(), 0);
    EXPECT_TRUE(log->removals().empty());
}

TEST(PortForwarder, FinishGivesUpOnASilentRouterInTime) {
    RouterScript script;
    // Far longer than the 200 ms given to finish(), so the removal cannot be done in time and
    // finish() has to return false.
    script.removeTakes = 1500ms;
    auto finder = std::make_shared<ScriptedFinder>(script);
    StateLog states;
    router::PortForwarder forwarder(finder, states.listener(), fast());
    forwarder.start(4567);
    ASSERT_TRUE(states.waitForStatus(ForwardingStatus::Forwarded));
    const auto before = std::chrono::steady_clock::now();
    EXPECT_FALSE(forwarder.finish(200ms));
    const auto waited = std::chrono::steady_clock::now() - before;
    // Both sides are bounded: finish() must use the time it was given, but must not stay for the
    // 1500 ms that the removal takes.
    EXPECT_GE(waited, 200ms);
    EXPECT_LT(waited, 600ms);
    // The thread goes on with the removal on its own; the finder stays alive for it.
    ASSERT_TRUE(finder->log->waitFor([](auto& l) { return !l.removed.empty(); }, 3000));
}

// The ids of this process's threads, as the system lists them; none where it cannot.
std::optional<std::set<unsigned long>> threadIds() {
    std::set<unsigned long> ids;
#ifdef _WIN32
    // The snapshot holds the threads of the whole system, whatever process is named, so the loop
    // below filters by owner.
    const HANDLE snapshot = CreateToolhelp32Snapshot(TH32CS_SNAPTHREAD, 0);
    if (snapshot == INVALID_HANDLE_VALUE)
        return std::nullopt;
    THREADENTRY32 entry{};
    // The size must be set before the first call, which fails without it. It is set again after
    // each entry, because the call may change it to the size it has filled in.
    entry.dwSize = sizeof entry;
    for (BOOL more = Thread32First(snapshot, &entry); more; more = Thread32Next(snapshot, &entry)) {
        if (entry.th32OwnerProcessID == GetCurrentProcessId())
            ids.insert(entry.th32ThreadID);
        entry.dwSize = sizeof entry;
    }
    CloseHandle(snapshot);
#else
    // With an error code the iterator does not throw when the directory cannot be opened: it comes
    // out as the end, the loop runs zero times and the error is seen below. The entries are named
    // by thread id, so the names convert to numbers.
    std::error_code failed;
    for (const auto& entry : std::filesystem::directory_iterator("/proc/self/task", failed))
        ids.insert(std::stoul(entry.path().filename().string()));
    if (failed)
        return std::nullopt;
#endif
    // The calling thread itself is always running, so an empty list means that the listing failed.
    if (ids.empty())
        return std::nullopt;
    return ids;
}

// How many threads run now that did not before. A thread of the system's that ended meanwhile
// does not hide one that started.
long startedSince(const std::set<unsigned long>& before) {
    const std::optional<std::set<unsigned long>> now = threadIds();
    if (!now) {
        ADD_FAILURE() << "the threads could no longer be listed";
        // Callers compare with 0 by equality or by greater-than, and -1 fails both, so a failed
        // listing cannot pass for "no thread started".
        return -1;
    }
    long started = 0;
    // Compares ids and not totals. With 10 and 11 before and 10 and 12 now, both lists have two
    // entries, yet one thread has started.
    for (const unsigned long id : *now)
        started += before.count(id) == 0 ? 1 : 0;
    return started;
}

// Most runs never host: a forwarder with nothing on record starts no thread until asked to
// forward, and one that was never asked ends at once.
TEST(PortForwarder, StartsItsThreadOnlyWhenFirstAskedToForward) {
    // Taken before the finder and the forwarders exist, so that a thread started by any of them
    // counts as new.
    const std::optional<std::set<unsigned long>> before = threadIds();
    if (!before)
        GTEST_SKIP() << "this system does not list a process's threads";
    auto finder = std::make_shared<ScriptedFinder>(RouterScript{});
    StateLog states;
    {
        router::PortForwarder idle(finder, states.listener(), fast());
        // stop() on a forwarder that was never started must not start the thread just to tell it
        // to stop.
        idle.stop();
        EXPECT_EQ(startedSince(*before), 0);
        const auto finishing = std::chrono::steady_clock::now();
        // With nothing mapped, finish() has nothing to wait for: it reports success and leaves its
        // 2000 ms unused.
        EXPECT_TRUE(idle.finish(2000ms));
        EXPECT_LT(std::chrono::steady_clock::now() - finishing, 500ms);
    }
    router::PortForwarder forwarder(finder, states.listener(), fast());
    EXPECT_EQ(startedSince(*before), 0);
    forwarder.start(4567);
    EXPECT_GT(startedSince(*before), 0);
    ASSERT_TRUE(states.waitForStatus(ForwardingStatus::Forwarded));
    // Both forwarders share this finder, so a count of one also shows that the idle one did not
    // search.
    EXPECT_EQ(finder->log->finds, 1);
}

// ------------------------------------------------------------------ the words for each state

struct TextCase {
    const char* name;
    ForwardingStatus status;
    const char* external;
    const char* address; // what the dialog gives to tell the partner
    // Each must appear in the headline or in the details.
    std::vector<const char*> phrases;
};

class Words : public ::testing::TestWithParam<TextCase> {};

TEST_P(Words, SayWhatHappenedAndWhatToDo) {
    ForwardingState state;
    state.status = GetParam().status;
    state.port = 4567;
    state.localAddress = "192.168.77.2";
    state.externalAddress = GetParam().external;
    // Set for every state, although only some of the texts quote it. The other members are the
    // same for all rows too, so the rows need to give just the status and the router's address.
    state.reason = "Action not authorized (UPnP error 606)";
    const router::ForwardingText text = router::describe(state);
    EXPECT_EQ(text.address, GetParam().address);
    // Searched as one text, so a phrase may move between headline and details without breaking the
    // test.
    const std::string all = text.headline + " " + text.details;
    for (const char* phrase : GetParam().phrases)
        EXPECT_NE(all.find(phrase), std::string::npos) << "missing: " << phrase << "\nin: " << all;
}

// Holds the port and local address that the test above puts into its state; change them together.
const char* const kManual = "forward TCP port 4567 to this computer's address 192.168.77.2";
// The address column is not simply a copy of the router's address: in the NoUsableAddress row the
// state holds one and the dialog must still give none. The ProviderNat row keeps its address
// although partners cannot reach it, and the text has to say so.
const TextCase textCases[] = {
    {"Forwarded",
     ForwardingStatus::Forwarded,
     "6.0.0.1",
     "6.0.0.1",
     {"forwards TCP port 4567 to this computer", "Connect to Host"}},
    {"NoRouter", ForwardingStatus::NoRouter, "", "", {"No router answered", kManual}},
    {"Refused",
     ForwardingStatus::Refused,
     "6.0.0.1",
     "6.0.0.1",
     {"refused", "\"Action not authorized (UPnP error 606)\"", kManual}},
    {"Conflict", ForwardingStatus::Conflict, "6.0.0.1", "6.0.0.1", {"another computer", "--port"}},
    {"ProviderNat",
     ForwardingStatus::ProviderNat,
     "100.64.1.1",
     "100.64.1.1",
     {"cannot reach", "100.64.1.1", "private or shared", "host the game instead"}},
    {"SwitchedOff",
     ForwardingStatus::SwitchedOff,
     "",
     "",
     {"switched off", kManual, "Forward Port Automatically"}},
    {"NotHosting", ForwardingStatus::NotHosting, "", "", {"not hosting"}},
    {"PermanentOnly",
     ForwardingStatus::PermanentOnly,
     "6.0.0.1",
     "6.0.0.1",
     {"only for good", "permanent", "did not ask", kManual}},
    {"NoUsableAddress",
     ForwardingStatus::NoUsableAddress,
     "0.0.0.0",
     "",
     {"gave no usable address", "status page"}},
};
INSTANTIATE_TEST_SUITE_P(EveryState, Words, ::testing::ValuesIn(textCases),
                         [](const auto& info) { return std::string(info.param.name); });

// ------------------------------------------------------------------ the window's side

TEST(PortForwarding, ReportsOnTheOwnersThread) {
    auto finder = std::make_shared<ScriptedFinder>(RouterScript{});
    router::PortForwarding forwarding(finder, fast());
    std::vector<QThread*> threads;
    // Connected without a receiver object, so the function runs directly on whichever thread emits
    // the signal. That makes currentThread() the thread that reported the state, which is what the
    // test wants to know.
    QObject::connect(&forwarding, &router::PortForwarding::stateChanged,
                     [&](const ForwardingState&) { threads.push_back(QThread::currentThread()); });
    forwarding.start(4567);
    // Waiting this way keeps the event loop turning. A plain sleep would block the very thread on
    // which the states have to arrive.
    ASSERT_TRUE(QTest::qWaitFor(
        [&] { return forwarding.state().status == ForwardingStatus::Forwarded; }, 5000));
    // Without this the loop below would pass on an empty list.
    ASSERT_FALSE(threads.empty());
    for (QThread* thread : threads)
        EXPECT_EQ(thread, QApplication::instance()->thread());
}

class InternetAddressFixture : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(settingsDir.isValid());
        settings =
            std::make_unique<QSettings>(settingsDir.filePath("pellory.conf"), QSettings::IniFormat);
    }
    // The directory comes before the settings, so the settings are destroyed first and can still
    // write their file. The user's own settings are not touched.
    QTemporaryDir settingsDir;
    std::unique_ptr<QSettings> settings;
    QWidget window;
    QMenu view;
};

// Opens the dialog through the menu item, looks, screenshots, and presses `button`.
QString openDialog(QAction* item, const QString& shot, const QString& button,
                   std::function<void(InternetAddressDialog&)> look) {
    QString headline;
    // Set up before the item is triggered, because the dialog is open while trigger() runs. The
    // function then looks at it, takes the picture and presses the button that closes it; the
    // headline is filled in by the time trigger() returns.
    testing::whenModal<InternetAddressDialog>([&](InternetAddressDialog& dialog) {
        headline = dialog.headline->text();
        look(dialog);
        testing::saveScreenshot(&dialog, shot);
        testing::pressButton(&dialog, button);
    });
    item->trigger();
    return headline;
}

TEST_F(InternetAddressFixture, TheDialogGivesTheForwardedAddressAndCopiesIt) {
    auto finder = std::make_shared<ScriptedFinder>(RouterScript{});
    InternetAddress address(&window, finder, settings.get(), fast());
    address.addMenuItems(&view);
    ASSERT_NE(address.showInternetAddressAction, nullptr);
    EXPECT_EQ(address.showInternetAddressAction->text(), "Show Internet Address...");
    EXPECT_TRUE(address.forwardAutomaticallyAction->isCheckable());
    EXPECT_TRUE(address.forwardAutomaticallyAction->isChecked()) << "on at first";

    address.hostingStarted(4567);
    // Read straight after the call, with no turn of the event loop between them, so the state must
    // change inside hostingStarted() and not wait for the forwarder's first report.
    EXPECT_EQ(address.state().status, ForwardingStatus::Searching);
    ASSERT_TRUE(QTest::qWaitFor(
        [&] { return address.state().status == ForwardingStatus::Forwarded; }, 5000));
    // Emptied first, so text left from earlier cannot pass for what the Copy button put there.
    QApplication::clipboard()->clear();
    openDialog(address.showInternetAddressAction, "internet-address-forwarded", "copyButton",
               [](InternetAddressDialog& dialog) {
                   EXPECT_EQ(dialog.addressEdit->text(), "6.0.0.1");
                   // The address is already selected when the dialog opens, ready for the
                   // keyboard's copy.
                   EXPECT_EQ(dialog.addressEdit->selectedText(), "6.0.0.1");
                   EXPECT_TRUE(dialog.copyButton->isEnabled());
               });
    EXPECT_EQ(QApplication::clipboard()->text(), "6.0.0.1");

    address.hostingEnded();
    ASSERT_TRUE(finder->log->waitFor([](auto& l) { return !l.removed.empty(); }));
    EXPECT_EQ(address.state().status, ForwardingStatus::NotHosting);
}

TEST_F(InternetAddressFixture, TheDialogFollowsTheRouterWhileOpen) {
    RouterScript script;
    // Keeps the search running while the dialog opens, so that its first headline is the one for
    // Searching.
    script.findTakes = 400ms;
    auto finder = std::make_shared<ScriptedFinder>(script);
    InternetAddress address(&window, finder, settings.get(), fast());
    address.addMenuItems(&view);
    address.hostingStarted(4567);
    std::vector<QString> headlines;
    testing::whenModal<InternetAddressDialog>([&](InternetAddressDialog& dialog) {
        headlines.push_back(dialog.headline->text());
        EXPECT_FALSE(dialog.copyButton->isEnabled());
        // Runs inside the open dialog and keeps events flowing, so the forwarder's new state can
        // reach the dialog while it is on the screen.
        EXPECT_TRUE(QTest::qWaitFor([&] { return dialog.addressEdit->text() == "6.0.0.1"; }, 5000));
        headlines.push_back(dialog.headline->text());
        testing::pressButton(&dialog, "okButton");
    });
    address.showInternetAddressAction->trigger();
    // Also catches a dialog that did not open; the two lines below index into this list.
    ASSERT_EQ(headlines.size(), 2u);
    EXPECT_TRUE(headlines[0].startsWith("Asking your router")) << headlines[0].toStdString();
    EXPECT_TRUE(headlines[1].contains("forwards TCP port 4567")) << headlines[1].toStdString();
}

TEST_F(InternetAddressFixture, SwitchingOffRemovesTheMappingAndIsRemembered) {
    auto finder = std::make_shared<ScriptedFinder>(RouterScript{});
    {
        InternetAddress address(&window, finder, settings.get(), fast());
        address.addMenuItems(&view);
        address.hostingStarted(4567);
        ASSERT_TRUE(QTest::qWaitFor(
            [&] { return address.state().status == ForwardingStatus::Forwarded; }, 5000));
        // Triggering a checkable item toggles it, so this does what a click does: the check mark
        // goes and the mapping is taken back while still hosting.
        address.forwardAutomaticallyAction->trigger();
        EXPECT_FALSE(address.forwardAutomaticallyAction->isChecked());
        ASSERT_TRUE(finder->log->waitFor([](auto& l) { return !l.removed.empty(); }));
        EXPECT_EQ(address.state().status, ForwardingStatus::SwitchedOff);
        openDialog(address.showInternetAddressAction, "internet-address-switched-off", "okButton",
                   [](InternetAddressDialog& dialog) {
                       EXPECT_TRUE(dialog.addressEdit->text().isEmpty());
                       EXPECT_FALSE(dialog.copyButton->isEnabled());
                       // Hosting goes on after the switch, so the steps for doing it by hand must
                       // still name the port and this computer's address.
                       EXPECT_TRUE(dialog.details->text().contains(
                           "forward TCP port 4567 to this computer's address 192.168.77.2"));
                   });
    }
    // The next run starts with it off, and hosting asks nothing of the router. (The first run
    // may have renewed its lease before it was switched off: only what comes now counts.)
    const int addsBefore = finder->log->adds();
    QMenu view2;
    // Built on the same settings after the first object is gone, so the settings are the one thing
    // that can carry the switch over.
    InternetAddress again(&window, finder, settings.get(), fast());
    again.addMenuItems(&view2);
    EXPECT_FALSE(again.forwardAutomaticallyAction->isChecked());
    again.hostingStarted(4567);
    QTest::qWait(150);
    EXPECT_EQ(finder->log->adds(), addsBefore);
    EXPECT_EQ(again.state().status, ForwardingStatus::SwitchedOff);
}

TEST_F(InternetAddressFixture, NoRouterLeavesNothingToCopy) {
    RouterScript script;
    script.answers = false;
    auto finder = std::make_shared<ScriptedFinder>(script);
    InternetAddress address(&window, finder, settings.get(), fast());
    address.addMenuItems(&view);
    address.hostingStarted(4567);
    ASSERT_TRUE(QTest::qWaitFor(
        [&] { return address.state().status == ForwardingStatus::NoRouter; }, 5000));
    openDialog(address.showInternetAddressAction, "internet-address-no-router", "okButton",
               [](InternetAddressDialog& dialog) {
                   EXPECT_FALSE(dialog.copyButton->isEnabled());
                   EXPECT_EQ(dialog.headline->text(), "No router answered.");
               });
}

TEST(InternetAddressDialog, ShowsTheRoutersReasonAsPlainText) {
    // The reason is whatever the router sent: markup in it must not turn into links or pictures.
    ForwardingState state;
    state.status = ForwardingStatus::Refused;
    state.port = 4567;
    state.reason = "<a href=\"http://x.invalid/\">click</a><img src=\"/etc/passwd\">";
    InternetAddressDialog dialog;
    dialog.setState(state);
    EXPECT_EQ(dialog.details->textFormat(), Qt::PlainText);
    EXPECT_EQ(dialog.headline->textFormat(), Qt::PlainText);
    // The markup has to appear as it was sent, letter by letter: the plain format makes it
    // harmless to show, so it is not cut out.
    EXPECT_TRUE(dialog.details->text().contains(QString::fromStdString(state.reason)));
}

// ------------------------------------------------------------------ a device on loopback

// A device's HTTP side on 127.0.0.1: each connection gets what `serve` writes to it, until the
// case ends or the client goes. Counts what it managed to send.
class FakeDevice {
public:
    // Writes to `client`; returns when done. `stopping` turns true when the fixture ends.
    using Serve = std::function<void(LoopbackSocket& client, const std::atomic<bool>& stopping)>;

    explicit FakeDevice(Serve serve) : serve_(std::move(serve)) {
        port = listener_.port();
        thread_ = std::thread([this] {
            while (!stopping_) {
                // Bounded like the wait in FakeNatpmp, so that the destructor's flag is noticed
                // when no client comes. Nothing else wakes this thread.
                if (!listener_.waitReadable(50))
                    continue;
                LoopbackSocket client = listener_.accept();
                if (!client.valid())
                    continue;
                char request[4096];
                client.receive(request, sizeof request); // the request; its details do not matter
                // Runs on the device's one thread, so connections are served in turn. The
                // destructor joins that thread, so a function that goes on for long has to watch
                // `stopping` or the test hangs at its end. The client's socket goes out of scope
                // afterwards, which ends the connection.
                serve_(client, stopping_);
            }
        });
    }
    ~FakeDevice() {
        stopping_ = true;
        thread_.join();
    }
    router::HttpUrl url() const { return {"127.0.0.1", port, "/rootDesc.xml"}; }

    std::uint16_t port = 0;

private:
    Serve serve_;
    LoopbackSocket listener_ = LoopbackSocket::tcpListener(16);
    std::atomic<bool> stopping_{false};
    std::thread thread_;
};

bool sendAll(LoopbackSocket& client, const std::string& data) {
    // False when the data could not be sent, as when the client has hung up. The endless devices
    // below use that to end their loops.
    return client.sendAll(data);
}

// Waits up to `ms`, ending early when the fixture stops.
void pause(const std::atomic<bool>& stopping, int ms) {
    // Sleeps in steps of 10 ms, so a pause of 2500 ms is still left about 10 ms after the fixture
    // stops.
    for (int waited = 0; waited < ms && !stopping; waited += 10)
        std::this_thread::sleep_for(10ms);
}

// Must stand above the table of cases: objects at this level are built from top to bottom, and the
// rows copy this text. The chunked row also relies on its first five characters being "<?xml".
const std::string kDescription = "<?xml version=\"1.0\"?><root><device/></root>";

struct FetchCase {
    const char* name;
    FakeDevice::Serve serve;
    router::HttpResult::Outcome outcome;
    // Empty in the rows that do not end in Ok: what had arrived before the cap or the deadline
    // must not be handed out as a document.
    std::string body;
};

class DescriptionFetch : public ::testing::TestWithParam<FetchCase> {};

TEST_P(DescriptionFetch, EndsByTheDeadlineAndTheCap) {
    FakeDevice device(GetParam().serve);
    const auto started = std::chrono::steady_clock::now();
    const router::HttpResult result = router::httpFetch(
        device.url(), router::HttpRequest{}, router::kMaxDescriptionBytes, started + 1500ms);
    const auto took = std::chrono::steady_clock::now() - started;
    EXPECT_EQ(result.outcome, GetParam().outcome);
    EXPECT_EQ(result.body, GetParam().body);
    // The 300 ms are leeway for a busy machine. A timeout that starts anew with each byte would
    // overrun them by far.
    EXPECT_LT(took, 1500ms + 300ms) << "the fetch outlived its deadline";
    EXPECT_LE(result.body.size(), router::kMaxDescriptionBytes);
}

std::string withLength(const std::string& body) {
    return "HTTP/1.1 200 OK\r\nContent-Length: " + std::to_string(body.size()) + "\r\n\r\n" + body;
}

const FetchCase fetchCases[] = {
    {"Whole",
     [](LoopbackSocket& client, const auto&) { sendAll(client, withLength(kDescription)); },
     router::HttpResult::Outcome::Ok, kDescription},
    {"UntilClosed",
     [](LoopbackSocket& client, const auto&) {
         // Without a length the body lasts until the connection closes, which happens when this
         // function returns and the device drops its client.
         sendAll(client, "HTTP/1.0 200 OK\r\n\r\n" + kDescription);
     },
     router::HttpResult::Outcome::Ok, kDescription},
    {"Chunked",
     [](LoopbackSocket& client, const auto&) {
         sendAll(
             client, "HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\n5\r\n<?xml\r\n" +
                         [] {
                             std::ostringstream size;
                             // Chunk sizes are written in hex. The description has 43 characters,
                             // 5 of them in the first chunk, so 38 remain and the size line reads
                             // 26; a decimal 38 would be read as 56. The subtraction binds tighter
                             // than the shift operator, so no brackets are needed.
                             size << std::hex << kDescription.size() - 5;
                             return size.str();
                         }() +
                         "\r\n" + kDescription.substr(5) + "\r\n0\r\n\r\n");
     },
     router::HttpResult::Outcome::Ok, kDescription},
    {"ExactlyTheCap",
     [](LoopbackSocket& client, const auto&) {
         // Together with the next row this fixes the cap as inclusive: a body of exactly this size
         // is whole, and one byte more gives TooLarge and no body.
         sendAll(client, withLength(std::string(router::kMaxDescriptionBytes, 'x')));
     },
     router::HttpResult::Outcome::Ok, std::string(router::kMaxDescriptionBytes, 'x')},
    {"OneByteOverTheCap",
     [](LoopbackSocket& client, const auto&) {
         sendAll(client, withLength(std::string(router::kMaxDescriptionBytes + 1, 'x')));
     },
     router::HttpResult::Outcome::TooLarge, ""},
    {"Announces100MiB",
     [](LoopbackSocket& client, const auto& stopping) {
         // The length announced is what the loop is ready to send: 1600 blocks of 65536 bytes are
         // 104857600. A client that trusts the header can refuse at once, and one that reads on
         // has to stop at its cap.
         sendAll(client, "HTTP/1.1 200 OK\r\nContent-Length: 104857600\r\n\r\n");
         const std::string block(64 * 1024, 'x');
         for (int i = 0; i < 1600 && !stopping && sendAll(client, block); ++i) {
         }
     },
     router::HttpResult::Outcome::TooLarge, ""},
    {"EndlessWithoutLength",
     [](LoopbackSocket& client, const auto& stopping) {
         // No length is announced, so the client can notice the excess only by counting what it
         // has received.
         sendAll(client, "HTTP/1.0 200 OK\r\n\r\n");
         const std::string block(64 * 1024, 'x');
         while (!stopping && sendAll(client, block)) {
         }
     },
     router::HttpResult::Outcome::TooLarge, ""},
    {"EndlessHeaders",
     [](LoopbackSocket& client, const auto& stopping) {
         sendAll(client, "HTTP/1.1 200 OK\r\n");
         // The empty line that ends the headers does not come, so the limit has to cover headers
         // as well as bodies. Each filler line adds 1012 bytes.
         while (!stopping && sendAll(client, "X-Filler: " + std::string(1000, 'y') + "\r\n")) {
         }
     },
     router::HttpResult::Outcome::TooLarge, ""},
    {"TricklesOneByteEvery2500ms",
     [](LoopbackSocket& client, const auto& stopping) {
         for (const char c : withLength(kDescription)) {
             if (stopping || !sendAll(client, std::string(1, c)))
                 return;
             // Longer than the fetch's whole 1500 ms, so the client is left waiting in the middle
             // of the status line when its deadline passes.
             pause(stopping, 2500);
         }
     },
     router::HttpResult::Outcome::TimedOut, ""},
    {"TricklesFastButNeverEnds",
     [](LoopbackSocket& client, const auto& stopping) {
         // At one byte every 20 ms about 75 of the 60000 bytes arrive before the deadline. Data
         // keeps coming, so a timeout for each read would not fire and only the deadline for the
         // whole fetch ends it.
         sendAll(client, "HTTP/1.1 200 OK\r\nContent-Length: 60000\r\n\r\n");
         while (!stopping && sendAll(client, "x"))
             pause(stopping, 20);
     },
     router::HttpResult::Outcome::TimedOut, ""},
    {"Silent", [](LoopbackSocket&, const auto& stopping) { pause(stopping, 5000); },
     router::HttpResult::Outcome::TimedOut, ""},
};
INSTANTIATE_TEST_SUITE_P(Devices, DescriptionFetch, ::testing::ValuesIn(fetchCases),
                         [](const auto& info) { return std::string(info.param.name); });

struct UrlCase {
    const char* url;
    bool taken;
};

class DeviceUrl : public ::testing::TestWithParam<UrlCase> {};

TEST_P(DeviceUrl, OnlyPlainHttpToAnIPv4Address) {
    EXPECT_EQ(router::parseHttpUrl(GetParam().url).has_value(), GetParam().taken) << GetParam().url;
}

// The port and the path may be missing, but a port that is given must lie in 1 to 65535. A space
// or line break in the path is refused, since it would break up the request line the path is put
// into.
const UrlCase urlCases[] = {
    {"http://192.168.77.1:5000/rootDesc.xml", true},
    {"http://192.168.77.1/", true},
    {"http://192.168.77.1", true},
    {"https://192.168.77.1/", false},
    {"http://router.lan:5000/rootDesc.xml", false}, // no name is looked up
    {"http://192.168.77.1:0/", false},
    {"http://192.168.77.1:70000/", false},
    {"http://192.168.77.1:5000/a b", false},
    {"http://192.168.77.1:5000/a\r\nX-Injected: 1", false},
    {"", false},
};
INSTANTIATE_TEST_SUITE_P(Urls, DeviceUrl, ::testing::ValuesIn(urlCases));

// SSDP answers on loopback: each search gets `flood` answers pointing at a silent port
// elsewhere, then the router's own one.
class SsdpFlood {
public:
    SsdpFlood(int flood, std::string own) : flood_(flood), own_(std::move(own)) {
        port = socket_.port();
        thread_ = std::thread([this] { serve(); });
    }
    ~SsdpFlood() {
        stopping_ = true;
        thread_.join();
    }
    std::uint16_t port = 0;

private:
    static std::string answer(const std::string& location) {
        return "HTTP/1.1 200 OK\r\nST: urn:schemas-upnp-org:device:InternetGatewayDevice:1\r\n"
               "LOCATION: " +
               location + "\r\n\r\n";
    }
    void serve() {
        while (!stopping_) {
            if (!socket_.waitReadable(50))
                continue;
            char buffer[2048];
            LoopbackPeer from;
            if (socket_.receiveFrom(buffer, sizeof buffer, from) <= 0)
                continue;
            for (int i = 0; i < flood_ && !stopping_; ++i) {
                // Each answer names a different port, 1000 to 1999 in the longest flood, so
                // dropping duplicates does not make the list shorter.
                const std::string a =
                    answer("http://127.0.0.9:" + std::to_string(1000 + i) + "/silent.xml");
                socket_.sendTo(a, from);
                // True after every 50th answer (i = 49, 99 and so on), so 1000 answers take 20
                // short rests.
                if (i % 50 == 49)
                    std::this_thread::sleep_for(1ms); // the client's socket buffer drains
            }
            // Sent last, behind the whole flood. A search that kept just the first few answers
            // would lose it.
            const std::string a = answer(own_);
            socket_.sendTo(a, from);
        }
    }
    int flood_;
    std::string own_;
    LoopbackSocket socket_ = LoopbackSocket::udp();
    std::atomic<bool> stopping_{false};
    std::thread thread_;
};

class SsdpAnswers : public ::testing::TestWithParam<int> {};

TEST_P(SsdpAnswers, AFloodCostsTheListeningTimeAndAFewCandidatesOnly) {
    const std::string own = "http://127.0.0.1:5000/rootDesc.xml";
    SsdpFlood flood(GetParam(), own);
    router::SsdpSearch search;
    search.target = "127.0.0.1";
    search.port = flood.port;
    search.listen = 800ms;
    search.preferredHost = "127.0.0.1"; // as the default gateway would be
    const auto started = std::chrono::steady_clock::now();
    const auto devices = router::searchDevices(search, started + 5s);
    // The deadline passed in is 5 s away, so it is the 800 ms of listening that bounds the search.
    // Trying the silent devices one after another inside it would break this limit.
    EXPECT_LT(std::chrono::steady_clock::now() - started, 800ms + 200ms);
    ASSERT_FALSE(devices.empty());
    EXPECT_LE(devices.size(), 3u);
    // The router's own answer arrived last, so being in front shows that the preferred host is
    // sorted ahead of the order of arrival.
    EXPECT_EQ(devices.front(), own) << "the gateway's own device was not tried first";
}
// With 0 only the router's own answer comes, which shows that the search also works undisturbed.
INSTANTIATE_TEST_SUITE_P(Floods, SsdpAnswers, ::testing::Values(0, 30, 1000));

TEST(SsdpAnswers, TheSearchStopsAtTheWholeSearchesDeadline) {
    SsdpFlood flood(1000, "http://127.0.0.1:5000/rootDesc.xml");
    router::SsdpSearch search;
    search.target = "127.0.0.1";
    search.port = flood.port;
    // Far beyond the deadline of 300 ms given below; the earlier of the two has to end the search.
    search.listen = 5s;
    const auto started = std::chrono::steady_clock::now();
    router::searchDevices(search, started + 300ms);
    EXPECT_LT(std::chrono::steady_clock::now() - started, 600ms);
}

// ------------------------------------------------------------------ a search that hangs

// A finder whose first search hangs until released (or for `hang`); the later ones answer at
// once. The first search's router logs into `late`, the others' into `log`.
class HangingFinder : public router::RouterFinder {
public:
    explicit HangingFinder(std::chrono::milliseconds hang) : hang_(hang) {}
    std::unique_ptr<router::Router> find() override {
        int number = 0;
        {
            std::unique_lock lock(mutex_);
            // Counted under the lock, as searches can overlap: a second one may come in from
            // another thread while the first is still held.
            number = searches_++;
            if (number == 0)
                released_.wait_for(lock, hang_, [this] { return release_; });
        }
        // Decides which log the router writes to, so a test can tell use of the late router from
        // use of the new one.
        const auto& into = number == 0 ? late : log;
        {
            // Counted after the wait, so in `late` a count of 1 means that the held search has
            // come to its end.
            std::lock_guard lock(into->mutex);
            ++into->finds;
            into->changed.notify_all();
        }
        return std::make_unique<testing::ScriptedRouter>(RouterScript{}, into);
    }
    std::string localAddress() override { return "192.168.77.2"; }
    void release() {
        std::lock_guard lock(mutex_);
        // Stays true, and the wait checks it before sleeping, so a release that comes before the
        // search has begun is not lost.
        release_ = true;
        released_.notify_all();
    }
    std::shared_ptr<testing::RouterLog> log = std::make_shared<testing::RouterLog>();
    std::shared_ptr<testing::RouterLog> late = std::make_shared<testing::RouterLog>();

private:
    std::chrono::milliseconds hang_;
    std::mutex mutex_;
    std::condition_variable released_;
    int searches_ = 0;
    bool release_ = false;
};

struct HangCase {
    const char* name;
    std::uint16_t second; // hosted while the first search hangs; 0: stop() instead
};

class HangingSearch : public ::testing::TestWithParam<HangCase> {};

TEST_P(HangingSearch, BlocksNoNewHostAndItsLateRouterIsUnused) {
    auto finder = std::make_shared<HangingFinder>(10s);
    StateLog states;
    router::PortForwarder forwarder(finder, states.listener(), fast());
    forwarder.start(4567);
    // This state only says that the search was asked for. The pause after it gives the search time
    // to enter find() and take number 0.
    ASSERT_TRUE(states.waitForStatus(ForwardingStatus::Searching));
    std::this_thread::sleep_for(50ms);
    const auto before = std::chrono::steady_clock::now();
    if (GetParam().second != 0) {
        // In the row with the same port this is a second start(4567). It must begin a search of
        // its own and not wait for the one that hangs.
        forwarder.start(GetParam().second);
        ASSERT_TRUE(states.waitForStatus(ForwardingStatus::Forwarded, 2000))
            << "the new Host waited for the hanging search";
        EXPECT_LT(std::chrono::steady_clock::now() - before, 1s);
        EXPECT_EQ(states.last().port, GetParam().second);
    } else {
        forwarder.stop();
        ASSERT_TRUE(states.waitForStatus(ForwardingStatus::NotHosting, 2000));
    }
    finder->release(); // the old search's router arrives late
    // Waits until the old search has really returned; without that, the check for no use of its
    // router would pass simply by being early.
    ASSERT_TRUE(finder->late->waitFor([](auto& l) { return l.finds == 1; }));
    std::this_thread::sleep_for(150ms);
    EXPECT_EQ(finder->late->adds(), 0) << "the late router of the old search was used";
    // Two truths are compared: the new router was asked for a mapping exactly when a second host
    // was started. After stop() its log must stay empty.
    EXPECT_EQ(finder->log->adds() > 0, GetParam().second != 0);
}

// The finder holds its first search for up to 10 s, longer than the waits in the test, so a row
// cannot pass by the hang ending on its own.
const HangCase hangCases[] = {{"AnotherPort", 4568}, {"TheSamePort", 4567}, {"Stopped", 0}};
INSTANTIATE_TEST_SUITE_P(Hosts, HangingSearch, ::testing::ValuesIn(hangCases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(HangingSearch, FinishDoesNotWaitForIt) {
    auto finder = std::make_shared<HangingFinder>(5s);
    StateLog states;
    router::PortForwarder forwarder(finder, states.listener(), fast());
    forwarder.start(4567);
    ASSERT_TRUE(states.waitForStatus(ForwardingStatus::Searching));
    const auto before = std::chrono::steady_clock::now();
    // True although the search still hangs: nothing has been mapped yet, so there is nothing that
    // finish() would have to see removed.
    EXPECT_TRUE(forwarder.finish(2s));
    EXPECT_LT(std::chrono::steady_clock::now() - before, 500ms);
    // Lets the held search end now instead of after its 5 s.
    finder->release();
}

// ------------------------------------------------------------------ however the program ends

// A router in a child process that says on standard error what it removed.
class TellingRouter : public testing::ScriptedRouter {
public:
    TellingRouter() : ScriptedRouter(RouterScript{}, std::make_shared<testing::RouterLog>()) {}
    router::RouterAnswer removeMapping(std::uint16_t port) override {
        // A log in memory would be lost with the child process. Standard error is what the death
        // test reads and searches for this line.
        std::fprintf(stderr, "removed %u\n", static_cast<unsigned>(port));
        return {router::RouterAnswer::Kind::Done, {}};
    }
};
class TellingFinder : public router::RouterFinder {
public:
    std::unique_ptr<router::Router> find() override { return std::make_unique<TellingRouter>(); }
    std::string localAddress() override { return "192.168.77.2"; }
};

// Forwards a port, then ends the process as `end` does, without stop() or finish().
void forwardThenEnd(void (*end)(int)) {
    StateLog states;
    // Deliberately not deleted: the destructor removes the mapping too, and the test wants to see
    // the removal that happens on the process's way out.
    auto* forwarder =
        new router::PortForwarder(std::make_shared<TellingFinder>(), states.listener(), fast());
    forwarder->start(4567);
    // A code other than the expected 1, and an exit that runs no handlers, so a failure to forward
    // cannot look like a removal at the end.
    if (!states.waitForStatus(ForwardingStatus::Forwarded))
        std::_Exit(3);
    // Does not return, and exit() does not unwind the stack, so `states` is still there for
    // reports made while the process ends.
    end(1);
}

struct EndCase {
    const char* name;
    void (*end)(int);
};

class ProcessEnd : public ::testing::TestWithParam<EndCase> {};

TEST_P(ProcessEnd, RemovesTheMappingOnTheWayOut) {
    // exit() is what Qt calls when the display goes away.
    ::testing::FLAGS_gtest_death_test_style = "threadsafe";
    // The first argument runs in the child. The test passes only if the child ends with code 1 and
    // its standard error contains the line that TellingRouter writes.
    EXPECT_EXIT(forwardThenEnd(GetParam().end), ::testing::ExitedWithCode(1), "removed 4567");
}

// The two ways out run different handlers: exit() those registered with atexit and the static
// destructors, quick_exit() just those registered with at_quick_exit. Hooking the removal to one
// of them would leave the other row failing.
const EndCase endCases[] = {
    {"Exit", [](int status) { std::exit(status); }},
#ifndef _WIN32 // the Windows C runtime the program links has no quick_exit to end it with
    {"QuickExit", [](int status) { std::quick_exit(status); }},
#endif
};
INSTANTIATE_TEST_SUITE_P(Ends, ProcessEnd, ::testing::ValuesIn(endCases),
                         [](const auto& info) { return std::string(info.param.name); });

long long ownProcessId() {
    return static_cast<long long>(QCoreApplication::applicationPid());
}

// A process id that is certainly not running: a child that has ended and been reaped. On Windows
// the child is this program, started suspended and ended before it runs; closing the last
// handle is the reaping.
long long endedProcess() {
#ifdef _WIN32
    wchar_t program[MAX_PATH];
    if (GetModuleFileNameW(nullptr, program, MAX_PATH) == 0)
        return -1;
    STARTUPINFOW startup{};
    startup.cb = sizeof startup;
    PROCESS_INFORMATION child{};
    // Suspended, so not one line of this test program runs a second time in the child.
    if (!CreateProcessW(program, nullptr, nullptr, nullptr, FALSE, CREATE_SUSPENDED, nullptr,
                        nullptr, &startup, &child))
        return -1;
    TerminateProcess(child.hProcess, 0);
    // TerminateProcess returns before the process is gone, so its end is awaited before the
    // handles are closed.
    WaitForSingleObject(child.hProcess, INFINITE);
    CloseHandle(child.hThread);
    CloseHandle(child.hProcess);
    return static_cast<long long>(child.dwProcessId);
#else
    const pid_t child = fork();
    // Leaves without the exit handlers and without flushing output buffers, both of which the
    // child has copied from the test.
    if (child == 0)
        std::_Exit(0);
    // Until it is waited for, an ended child still holds its id and would look like a process that
    // exists.
    waitpid(child, nullptr, 0);
    return child;
#endif
}

struct StaleMappingCase {
    const char* name;
    const char* method;
    const char* client;
    bool running;         // the process that made it still runs
    const char* mappedTo; // whom the router says the port goes to now; "" when it does not say
    bool removed;
    // Whether the record is gone from the settings afterwards. It is separate from `removed`,
    // because a record can be dropped without touching the router.
    bool forgotten;
};

// A router that tells whom a port goes to.
class TellingWhomFinder : public ScriptedFinder {
public:
    TellingWhomFinder(std::string whom) : ScriptedFinder(RouterScript{}), whom_(std::move(whom)) {}
    std::unique_ptr<router::Router> find() override {
        class Whom : public testing::ScriptedRouter {
        public:
            Whom(std::shared_ptr<testing::RouterLog> log, std::string whom)
                : ScriptedRouter(RouterScript{}, std::move(log)), whom_(std::move(whom)) {}
            // Stands in for a router that can say whom the port goes to now; an empty text means
            // that it does not say.
            std::string mappedClient(std::uint16_t) override { return whom_; }

        private:
            std::string whom_;
        };
        {
            std::lock_guard lock(log->mutex);
            ++log->finds;
        }
        return std::make_unique<Whom>(log, whom_);
    }

private:
    std::string whom_;
};

class StaleMapping : public ::testing::TestWithParam<StaleMappingCase> {
protected:
    void SetUp() override {
        ASSERT_TRUE(dir.isValid());
        settings = std::make_unique<QSettings>(dir.filePath("pellory.conf"), QSettings::IniFormat);
    }
    void leave(const StaleMappingCase& c) {
        settings->setValue("router/openMapping/method", c.method);
        settings->setValue("router/openMapping/port", 4567);
        settings->setValue("router/openMapping/client", c.client);
        // The test's own process serves as the one that still runs.
        const long long pid = c.running ? ownProcessId() : endedProcess();
        ASSERT_GT(pid, 0) << "no process to leave the record by";
        settings->setValue("router/openMapping/pid", pid);
        settings->sync();
    }
    QTemporaryDir dir;
    std::unique_ptr<QSettings> settings;
    QWidget window;
};

TEST_P(StaleMapping, TheNextStartRemovesOnlyItsOwn) {
    leave(GetParam());
    auto finder = std::make_shared<TellingWhomFinder>(GetParam().mappedTo);
    // Constructing the object is all it takes: the test hosts nothing, and the clean-up of the old
    // record must begin by itself.
    InternetAddress address(&window, finder, settings.get(), fast());
    if (GetParam().removed) {
        ASSERT_TRUE(finder->log->waitFor([](auto& l) { return !l.removed.empty(); }));
        EXPECT_EQ(finder->log->removals(), std::vector<std::uint16_t>{4567});
    } else {
        QTest::qWait(300);
        EXPECT_TRUE(finder->log->removals().empty()) << "removed a mapping not left by us";
    }
    EXPECT_EQ(finder->log->adds(), 0);
    ASSERT_TRUE(QTest::qWaitFor(
        [&] {
            settings->sync();
            // The negation binds before the comparison, so this compares "the record is gone" with
            // what the row expects. Where the record should stay, that already holds at the first
            // look.
            return !settings->contains("router/openMapping/port") == GetParam().forgotten;
        },
        2000));
}

// The finder is a UPnP router and this computer ends in 77.2. A running owner leaves both mapping
// and record alone. If the owner has ended, a record for another computer or another kind of
// router is dropped without asking for a removal, and so is one whose port the router now gives to
// someone else. A router that does not say whom the port goes to does not prevent the removal.
const StaleMappingCase staleMappingCases[] = {
    {"LeftByAKilledRun", "UPnP", "192.168.77.2", false, "", true, true},
    {"StillOursByTheRouter", "UPnP", "192.168.77.2", false, "192.168.77.2", true, true},
    {"AnotherCopyStillHosts", "UPnP", "192.168.77.2", true, "", false, false},
    {"ForAnotherComputer", "UPnP", "192.168.77.9", false, "", false, true},
    {"ByAnotherKindOfRouter", "NAT-PMP", "192.168.77.2", false, "", false, true},
    {"GivenToAnotherComputerSince", "UPnP", "192.168.77.2", false, "192.168.77.5", false, true},
};
INSTANTIATE_TEST_SUITE_P(Records, StaleMapping, ::testing::ValuesIn(staleMappingCases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(InternetAddressFixture, TheOpenMappingIsRememberedUntilRemoved) {
    auto finder = std::make_shared<ScriptedFinder>(RouterScript{});
    InternetAddress address(&window, finder, settings.get(), fast());
    address.hostingStarted(4567);
    ASSERT_TRUE(QTest::qWaitFor(
        [&] { return address.state().status == ForwardingStatus::Forwarded; }, 5000));
    // Read as the next run would after a kill: from the file.
    QSettings file(settingsDir.filePath("pellory.conf"), QSettings::IniFormat);
    EXPECT_EQ(file.value("router/openMapping/port").toInt(), 4567);
    EXPECT_EQ(file.value("router/openMapping/method").toString(), "UPnP");
    EXPECT_EQ(file.value("router/openMapping/client").toString(), "192.168.77.2");
    // The id is what lets a later start tell a mapping left behind from one that another running
    // copy still uses.
    EXPECT_EQ(file.value("router/openMapping/pid").toLongLong(), ownProcessId());
    address.hostingEnded();
    ASSERT_TRUE(finder->log->waitFor([](auto& l) { return !l.removed.empty(); }));
    ASSERT_TRUE(QTest::qWaitFor(
        [&] {
            // Opened anew for each look, so the check does not depend on what an earlier object
            // had read.
            QSettings again(settingsDir.filePath("pellory.conf"), QSettings::IniFormat);
            return !again.contains("router/openMapping/port");
        },
        2000));
}

// ------------------------------------------------------------------ router texts in the dialog

TEST(InternetAddressDialog, ShowsTheRoutersWordsWithoutControlsInThreeLinesAtMost) {
    ForwardingState state;
    state.status = ForwardingStatus::Refused;
    state.port = 4567;
    // Gives "word0 word1 ..." up to word59 with a direction control inside each word. The text is
    // both far too long and full of characters that must not be shown.
    std::string reason = "\u202E";
    for (int i = 0; i < 60; ++i)
        reason += "word\u2066" + std::to_string(i) + " ";
    state.reason = reason;
    InternetAddressDialog dialog;
    dialog.setState(state);
    const QString details = dialog.details->text();
    for (const char16_t control : {u'\u202E', u'\u2066', u'\u200F', u'\u061C'})
        EXPECT_FALSE(details.contains(QChar(control)));
    // The dialog puts the router's words in quotation marks, and the reason built above has none
    // of its own, so the first and last mark enclose just the router's part.
    const int open = details.indexOf('"');
    const int close = details.lastIndexOf('"');
    ASSERT_GT(close, open);
    const QString shown = details.mid(open + 1, close - open - 1);
    EXPECT_TRUE(shown.endsWith(QChar(0x2026))) << "the rest of a long text is not elided";
    // The end of the text is what was cut away, which shows that the ellipsis stands for something
    // missing.
    EXPECT_FALSE(shown.contains("word59"));
    // Laid out at the label's width, the reason takes three lines at most, and the dialog's own
    // words beside it still fit the label.
    const auto lines = [&](const QString& text) {
        QTextLayout layout(text, dialog.details->font());
        QTextOption option;
        // Allows a break inside a word, so a single long word is counted over as many lines as it
        // would fill.
        option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
        layout.setTextOption(option);
        layout.beginLayout();
        int n = 0;
        for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine()) {
            // The width has to be set before the next line is created: it decides how much text
            // this line takes and where the next begins. When the text is used up, createLine()
            // gives an invalid line and the count stops.
            line.setLineWidth(dialog.details->width());
            ++n;
        }
        layout.endLayout();
        return n;
    };
    EXPECT_LE(lines(shown), 3) << shown.toStdString();
    // The height needed is the number of lines times the line spacing of the label's font. It
    // covers the whole details text, whereas the limit of three lines covers the router's part
    // alone.
    EXPECT_LE(lines(details) * QFontMetrics(dialog.details->font()).lineSpacing(),
              dialog.details->height())
        << "the dialog's own words no longer fit beside the router's";
    // The dialog's closing words are intact, so the shortening was applied to the router's text
    // before it was put into the sentence and not to the finished whole.
    EXPECT_TRUE(details.endsWith("status page.")) << details.toStdString();
    testing::saveScreenshot(&dialog, "internet-address-long-reason");
}

struct FieldCase {
    const char* external;
    const char* field;
};

class AddressField : public ::testing::TestWithParam<FieldCase> {};

TEST_P(AddressField, TakesOnlyADottedIPv4Address) {
    ForwardingState state;
    state.status = ForwardingStatus::Refused;
    state.port = 4567;
    state.externalAddress = GetParam().external;
    InternetAddressDialog dialog;
    dialog.setState(state);
    EXPECT_EQ(dialog.addressEdit->text().toStdString(), GetParam().field);
    // The button follows the field: it is enabled exactly when the expected text has a first
    // character, so there is no copying of an empty field.
    EXPECT_EQ(dialog.copyButton->isEnabled(), *GetParam().field != '\0');
}

// The whole text has to be an address. In the row with two addresses on two lines the first is not
// picked out, and in the row with a direction control the good beginning is not rescued; the field
// stays empty.
const FieldCase fieldCases[] = {
    {"6.0.0.1", "6.0.0.1"},    {"6.0.0.1\u202Egpj.exe", ""}, {"<b>6.0.0.1</b>", ""},
    {"call 0800 123 456", ""}, {"6.0.0.1\n7.0.0.1", ""},
};
INSTANTIATE_TEST_SUITE_P(Fields, AddressField, ::testing::ValuesIn(fieldCases));

} // namespace
} // namespace pellory
