// SPDX-License-Identifier: GPL-3.0-or-later
// Connection attempts and listeners that fail the ways real networks make them fail, inside a
// network namespace of the test's own (it needs root to make one): a route that ends nowhere, a
// neighbour whose packets vanish unanswered, and a port that only an administrator may use. The
// namespace, with everything in it, goes when the test process ends.

#include "platform/error.h"
#include "platform/net/tcp_listener.h"
#include "platform/net/tcp_socket.h"

#include <QElapsedTimer>
#include <QTest>

#include <gtest/gtest.h>

#include <linux/capability.h>
#include <sched.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <cstdlib>
#include <optional>
#include <string>

namespace pellory {
namespace {

// The namespace's addresses: lab0 is 10.77.0.1/24 with a neighbour 10.77.0.2 that never answers
// (its frames reach lab1, which has no address); 10.78.0.0/24 is marked unreachable; nothing at
// all leads to any other address.
constexpr const char* kSilentNeighbour = "10.77.0.2";
constexpr const char* kUnreachableNet = "10.78.0.9";
constexpr const char* kNoRoute = "10.79.0.9";

std::optional<std::string> labTrouble; // why the lab could not be built

bool run(const std::string& command) {
    return std::system((command + " >/dev/null 2>&1").c_str()) == 0;
}

class OwnNetwork : public ::testing::Test {
public:
    static void SetUpTestSuite() {
        if (geteuid() != 0) {
            labTrouble = "needs root to make its own network namespace";
            return;
        }
        // Only this thread, which makes every socket of the test, moves into the namespace.
        if (unshare(CLONE_NEWNET) != 0) {
            labTrouble = "could not make a network namespace";
            return;
        }
        const bool built = run("ip link set lo up") &&
                           run("ip link add lab0 type veth peer name lab1") &&
                           run("ip addr add 10.77.0.1/24 dev lab0") && run("ip link set lab0 up") &&
                           run("ip link set lab1 up") &&
                           run(std::string("ip neigh add ") + kSilentNeighbour +
                               " lladdr 02:00:00:00:77:02 dev lab0 nud permanent") &&
                           run("ip route add unreachable 10.78.0.0/24");
        if (!built)
            labTrouble = "could not set up the namespace's links and routes with ip (iproute2)";
    }

    void SetUp() override {
        if (labTrouble)
            GTEST_SKIP() << *labTrouble;
        socket.portName = "123";
        socket.onConnectFailed = [this](TcpSocket*, const PlatformError& failure) {
            failures.emplace_back(failure);
        };
    }

    TcpSocket socket;
    std::vector<PlatformError> failures;
};

TEST_F(OwnNetwork, AnUnreachableHostIsReportedAtOnce) {
    for (const char* host : {kUnreachableNet, kNoRoute}) {
        SCOPED_TRACE(host);
        failures.clear();
        socket.hostName = host;
        socket.open();
        ASSERT_TRUE(QTest::qWaitFor([&] { return !failures.empty(); }, 5000));
        EXPECT_EQ(failures.front().message(), "Connect - Host Unreachable");
        EXPECT_NE(failures.front().reason().find(host), std::string::npos)
            << failures.front().reason();
        EXPECT_TRUE(socket.connected()) << "the socket stays connecting until it is closed";
        socket.close();
    }
}

TEST_F(OwnNetwork, AnAttemptThatNobodyAnswersEndsAfterFifteenSeconds) {
    socket.hostName = kSilentNeighbour;
    QElapsedTimer clock;
    clock.start();
    socket.open();
    ASSERT_TRUE(QTest::qWaitFor([&] { return !failures.empty(); }, 25000));
    const qint64 waited = clock.elapsed();
    EXPECT_GE(waited, TcpSocket::kAnswerMilliseconds - 200);
    EXPECT_LE(waited, TcpSocket::kAnswerMilliseconds + 5000);
    ASSERT_EQ(failures.size(), 1u);
    EXPECT_EQ(failures.front().message(), "Connect - No Answer");
    EXPECT_NE(failures.front().reason().find("10.77.0.2 did not answer at port 123 within 15 "
                                             "seconds"),
              std::string::npos)
        << failures.front().reason();
    EXPECT_TRUE(socket.connected());
    EXPECT_FALSE(socket.carriesConnection());
}

// Takes away, for one test, the right that lets root listen on ports below 1024, so the test
// meets the port as a normal user does.
class WithoutBindRight {
public:
    WithoutBindRight() {
        header_.version = _LINUX_CAPABILITY_VERSION_3;
        dropped_ = syscall(SYS_capget, &header_, saved_) == 0;
        if (!dropped_)
            return;
        __user_cap_data_struct lowered[2] = {saved_[0], saved_[1]};
        lowered[CAP_NET_BIND_SERVICE / 32].effective &= ~(1u << (CAP_NET_BIND_SERVICE % 32));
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

TEST_F(OwnNetwork, APortBelow1024SaysThatItNeedsAnAdministratorAndHowToAvoidIt) {
    WithoutBindRight normalUser;
    ASSERT_TRUE(normalUser.dropped());
    TcpListener listener;
    listener.portName = "123";
    try {
        listener.setListen(true);
        ADD_FAILURE() << "listening on port 123 worked without the right to";
    } catch (const PlatformError& error) {
        EXPECT_EQ(error.message(), "Listen - Error Binding Socket") << "the text stays as it was";
        for (const char* part :
             {"Port 123 is below 1024", "administrator", "both players", "--port 5123"})
            EXPECT_NE(error.reason().find(part), std::string::npos) << error.reason();
    }
    EXPECT_FALSE(listener.listening());
}

} // namespace
} // namespace pellory
