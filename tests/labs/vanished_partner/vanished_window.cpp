// SPDX-License-Identifier: GPL-3.0-or-later
// The window's side of the vanished-partner lab: vanished_partner.sh runs it inside a network
// namespace of its own, with a partner in another one whose packets it then drops. A real window
// hosts or connects, hears the partner's first chat line, says so, waits until the partner is cut
// off, and times how long the session takes to notice, idle or right after the player sends.
//
// Environment (set by the script; without it the test skips):
//   PELLORY_LAB_ROLE     host or client
//   PELLORY_LAB_PORT     the port hosted on or connected to
//   PELLORY_LAB_PARTNER  the address a client connects to
//   PELLORY_LAB_SIGNALS  a folder: "connected" is written here, "cut" is waited for
//   PELLORY_LAB_SEND     1: a chat line is sent right after the cut

#include "support/session_helpers.h"

#include <QElapsedTimer>
#include <QFile>
#include <QPlainTextEdit>
#include <QTextBlock>
#include <QTextDocument>

#include <gtest/gtest.h>

#include <cstdlib>
#include <iostream>
#include <string>

namespace pellory {
namespace {

using namespace pellory::testing;

std::string env(const char* name) {
    const char* value = std::getenv(name);
    return value ? value : "";
}

bool historyHas(const Table& t, const QString& text) {
    return t->controls().chatHistory->toPlainText().contains(text);
}

TEST(VanishedPartner, IsNoticedInTime) {
    const std::string role = env("PELLORY_LAB_ROLE");
    if (role.empty())
        GTEST_SKIP() << "run by vanished_partner.sh inside its namespaces";
    const auto port = static_cast<std::uint16_t>(std::stoi(env("PELLORY_LAB_PORT")));
    const QString signalDir = QString::fromStdString(env("PELLORY_LAB_SIGNALS"));
    const bool send = env("PELLORY_LAB_SEND") == "1";

    Table t{port};
    if (role == "host") {
        startHosting(t);
        ASSERT_TRUE(waitFor([&] { return connectedAsHost(t); }, 30000));
    } else {
        startConnecting(t, QString::fromStdString(env("PELLORY_LAB_PARTNER")));
        ASSERT_TRUE(waitFor([&] { return connectedAsClient(t); }, 30000));
    }
    ASSERT_TRUE(
        waitFor([&] { return historyHas(t, QStringLiteral(">> hello from the partner")); }, 20000));
    {
        QFile connected(signalDir + QStringLiteral("/connected"));
        ASSERT_TRUE(connected.open(QIODevice::WriteOnly));
    }
    ASSERT_TRUE(waitFor([&] { return QFile::exists(signalDir + QStringLiteral("/cut")); }, 60000));

    QElapsedTimer clock;
    clock.start();
    const QString line = QStringLiteral("are you still there?");
    if (send) {
        t->controls().chatInput->setPlainText(line);
        t->chat().sendChatLine(13);
    }
    // Idle: probed after 30 s, given up on a probe interval or two later. After a send: the
    // unacknowledged line ends the connection after 30 s.
    const int limitSeconds = send ? 45 : 75;
    const bool noticed = waitFor(
        [&] {
            return t->statusText() == "Now in OFFLINE mode" &&
                   t->session().roleText() == "NOT CONNECTED";
        },
        (limitSeconds + 15) * 1000);
    const qint64 took = clock.elapsed();
    std::cout << role << (send ? ", after sending" : ", idle") << ": noticed "
              << (noticed ? "after " + std::to_string(took / 1000.0) + " s" : "never") << std::endl;
    std::cout << fromQt(t->controls().chatHistory->toPlainText()) << std::endl;
    ASSERT_TRUE(noticed);
    EXPECT_LE(took, limitSeconds * 1000);
    EXPECT_TRUE(t.errors.shown.empty());
    EXPECT_TRUE(
        historyHas(t, QStringLiteral("The partner stopped answering; the session has ended.")));
    // Told once: a partner gone silent is not also a connection that broke.
    EXPECT_FALSE(historyHas(t, QStringLiteral("The connection to your partner broke.")));
    const QString unsure = QStringLiteral(
        "What you wrote since the partner was last heard from may not have arrived:");
    if (send) {
        EXPECT_TRUE(historyHas(t, unsure));
        EXPECT_EQ(t->controls().chatHistory->document()->lastBlock().text(), line);
    } else {
        EXPECT_FALSE(historyHas(t, unsure)) << "nothing was sent after the partner's last line";
    }
}

} // namespace
} // namespace pellory
