// SPDX-License-Identifier: GPL-3.0-or-later
// The window's side of the incoming-address lab: incoming_url.sh runs it on a private X desktop
// with openbox, as an ordinary user. A real window hosts a partner on loopback; the player types
// a chat line with real key presses (xdotool, through the X server and the window manager's
// focus) and the partner's web address arrives at a different moment of the typing in each trial.
// Every key must stay in the chat input, the line must go out whole with the player's Enter, and
// nothing may open. A control trial first shows that on this desktop a new window that asks for
// the keyboard does get it, so the trials prove something.
//
// Environment (set by the script; without it the test skips): PELLORY_LAB_DESKTOP=1.

#include "share/url_dialogs.h"
#include "support/raw_peer.h"
#include "support/session_helpers.h"

#include <QDialog>
#include <QElapsedTimer>
#include <QLineEdit>
#include <QPointer>
#include <QProcess>
#include <QPushButton>

#include <gtest/gtest.h>

#include <iostream>
#include <string>
#include <vector>

namespace pellory {
namespace {

using namespace pellory::testing;

// Real key presses: xdotool sends them through the X server to whichever window has the focus,
// as a keyboard would, the text and then Enter. Its delay between keys is the player's pace.
QProcess* typeWithKeys(const QString& text) {
    auto* typist = new QProcess;
    typist->start(
        QStringLiteral("sh"),
        {QStringLiteral("-c"),
         QStringLiteral("xdotool type --delay 45 \"$1\" && sleep 0.045 && xdotool key Return"),
         QStringLiteral("sh"), text});
    return typist;
}

bool finishTyping(QProcess* typist) {
    const bool done = waitFor([typist] { return typist->state() == QProcess::NotRunning; }, 20000);
    const bool clean =
        done && typist->exitStatus() == QProcess::NormalExit && typist->exitCode() == 0;
    if (!clean)
        std::cout << "xdotool: " << typist->readAllStandardError().toStdString() << std::endl;
    typist->deleteLater();
    return clean;
}

// Brings a window to the front with the keyboard, as the player's click would: asked of the
// window manager again until it has done so (a window it has only just framed may miss the first).
bool bringToFront(QWidget* window) {
    for (int attempt = 0; attempt < 20; ++attempt) {
        QProcess::execute(QStringLiteral("xdotool"),
                          {QStringLiteral("windowactivate"), QString::number(window->winId())});
        if (waitFor([window] { return QApplication::activeWindow() == window; }, 500))
            return true;
    }
    return false;
}

// The main window in front and the caret in the chat input, where the player types.
bool turnToChat(Table& t) {
    if (!QTest::qWaitForWindowExposed(t.window.get(), 10000) || !bringToFront(t.window.get()))
        return false;
    t->controls().chatInput->setFocus();
    return waitFor([&] { return QApplication::focusWidget() == t->controls().chatInput; });
}

IncomingUrlDialog* openIncomingUrl() {
    for (QWidget* top : QApplication::topLevelWidgets()) {
        auto* dialog = qobject_cast<IncomingUrlDialog*>(top);
        if (dialog && dialog->isVisible())
            return dialog;
    }
    return nullptr;
}

TEST(IncomingUrlWhileTyping, TakesNoKeyAndOpensNothing) {
    if (qEnvironmentVariable("PELLORY_LAB_DESKTOP") != QStringLiteral("1"))
        GTEST_SKIP() << "run by incoming_url.sh on its private desktop";
    ASSERT_EQ(QGuiApplication::platformName(), QStringLiteral("xcb"));
    const std::uint16_t port = freePort();
    Table t{port};
    startHosting(t);
    auto peer = RawPeer::connectTo(port);
    ASSERT_TRUE(peer && peer->waitForReceived("ACCEPTED"));
    peer->send("I127.0.0.1");
    ASSERT_TRUE(waitFor([&] { return connectedAsHost(t); }));
    peer->take();
    ChatInput* input = t->controls().chatInput;

    // The control: a dialog that asks for the keyboard, shown while the player types, gets it
    // here, and the player's Enter presses its default button.
    {
        ASSERT_TRUE(turnToChat(t));
        QDialog greedy(t.window.get());
        greedy.setWindowTitle(QStringLiteral("Asks for the keyboard"));
        QLineEdit field(&greedy);
        QPushButton accept(QStringLiteral("OK"), &greedy);
        accept.move(0, 40);
        accept.setDefault(true);
        QObject::connect(&accept, &QPushButton::clicked, &greedy, &QDialog::accept);
        bool accepted = false;
        QObject::connect(&greedy, &QDialog::accepted, [&] { accepted = true; });
        QProcess* typist = typeWithKeys(QStringLiteral("control line"));
        QTimer::singleShot(150, &greedy, [&] { greedy.show(); });
        ASSERT_TRUE(finishTyping(typist));
        QTest::qWait(300);
        std::cout << "control: a dialog that asks for the keyboard "
                  << (accepted ? "took the Enter" : "did not take the Enter") << "; the field got '"
                  << fromQt(field.text()) << "'" << std::endl;
        ASSERT_TRUE(accepted) << "on this desktop a new window does not get the keyboard: the "
                                 "trials below would prove nothing";
        input->clear();
        peer->take();
    }

    // The trials: the address arrives from just before the first key to just before Enter.
    const std::vector<int> arrivals = {0, 60, 120, 200, 280, 360, 440, 500, 580};
    int launched = 0;
    int keysLost = 0;
    for (std::size_t trial = 0; trial < arrivals.size(); ++trial) {
        ASSERT_TRUE(turnToChat(t)) << "trial " << trial;
        const std::string line = "trial " + std::to_string(trial) + " words";
        QElapsedTimer clock;
        clock.start();
        QProcess* typist = typeWithKeys(QString::fromStdString(line));
        QTimer::singleShot(arrivals[trial],
                           [&] { peer->send("Uhttp://partner.example/" + std::to_string(trial)); });
        ASSERT_TRUE(finishTyping(typist));
        const bool sent = peer->waitForReceived("F10" + line, 3000);
        QPointer<IncomingUrlDialog> dialog = openIncomingUrl();
        ASSERT_TRUE(waitFor([&] { return (dialog = openIncomingUrl()) != nullptr; }, 3000))
            << "trial " << trial << ": no Incoming URL dialog showed";
        QTest::qWait(200);
        const bool opened = !t.urls.opened.empty();
        const bool kept =
            QApplication::activeWindow() == t.window.get() && QApplication::focusWidget() == input;
        const QString field = dialog ? dialog->addressEdit->text() : QString();
        std::cout << "trial " << trial << ": address after " << arrivals[trial] << " ms of "
                  << clock.elapsed() << " ms typing; line " << (sent ? "sent whole" : "NOT sent")
                  << ", " << (opened ? "LAUNCHED" : "nothing opened") << ", keyboard "
                  << (kept ? "still in the chat input" : "TAKEN") << ", dialog field '"
                  << fromQt(field) << "'" << std::endl;
        launched += opened ? 1 : 0;
        keysLost += sent ? 0 : 1;
        EXPECT_TRUE(sent) << "trial " << trial << ": received '" << peer->received() << "', input '"
                          << fromQt(input->toPlainText()) << "'";
        EXPECT_FALSE(opened) << "trial " << trial;
        EXPECT_TRUE(kept) << "trial " << trial;
        EXPECT_TRUE(dialog && dialog->isVisible()) << "trial " << trial << ": Enter closed it";
        EXPECT_EQ(field, QStringLiteral("http://partner.example/%1").arg(trial));
        EXPECT_EQ(input->toPlainText(), QString());
        if (dialog)
            dialog->closeButton->click();
        ASSERT_TRUE(waitFor([] { return openIncomingUrl() == nullptr; }));
        t.urls.opened.clear();
        peer->take();
    }
    std::cout << "trials: " << arrivals.size() << ", launched " << launched
              << ", lines that lost keys " << keysLost << std::endl;

    // Once the player turns to the dialog, Enter still opens nothing; Alt+L does.
    peer->send("Uhttp://partner.example/last");
    ASSERT_TRUE(waitFor([] { return openIncomingUrl() != nullptr; }));
    IncomingUrlDialog* last = openIncomingUrl();
    ASSERT_TRUE(bringToFront(last));
    QProcess::execute(QStringLiteral("xdotool"), {QStringLiteral("key"), QStringLiteral("Return")});
    QTest::qWait(300);
    EXPECT_TRUE(t.urls.opened.empty());
    ASSERT_TRUE(openIncomingUrl() == last);
    QProcess::execute(QStringLiteral("xdotool"), {QStringLiteral("key"), QStringLiteral("alt+l")});
    EXPECT_TRUE(waitFor([] { return openIncomingUrl() == nullptr; }));
    EXPECT_EQ(t.urls.opened, std::vector<std::string>{"http://partner.example/last"});
}

} // namespace
} // namespace pellory
