// SPDX-License-Identifier: GPL-3.0-or-later
// Idle: the CPU time two connected windows use while nothing happens and no input box has the
// focus, measured over ten-second spans of this process's own running event loop. The windows
// use the program's own services (sound player, name service, clock) as main() sets them up, and
// connect through the real dialogs. The host has its port forwarded by a scripted home router,
// so the forwarding lease runs and is renewed as it would be. Timer and socket events are
// counted as well: an idle program should wake for neither.

#include "app/desktop_services.h"
#include "bench_report.h"
#include "session/connect_dialog.h"
#include "session/host_dialog.h"
#include "support/scripted_router.h"
#include "support/window_fixture.h"

#include <QApplication>
#include <QEventLoop>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTextEdit>
#include <QTimer>

#include <sys/resource.h>

#include <map>
#include <sstream>

using namespace pellory;
using namespace pellory::bench;

namespace {

constexpr int kIdleMilliseconds = 10000;

// One player's program as main() builds it; only the diagnostic lines are kept out of the table.
struct Player {
    DesktopServices desktop;
    std::ostringstream diagnostics;
    std::unique_ptr<MainWindow> window;

    explicit Player(std::uint16_t port, std::shared_ptr<router::RouterFinder> routers = nullptr) {
        Services services = desktop.services(port);
        if (routers)
            services.routers = std::move(routers);
        services.out = &diagnostics;
        services.err = &diagnostics;
        window = std::make_unique<MainWindow>(services);
        window->show();
    }
};

// Counts the events that wake an idle program, by the class of their receiver.
class WakeCounter : public QObject {
public:
    const QObject* ignored = nullptr; // the benchmark's own timer
    std::map<std::string, long> timers;
    long socketEvents = 0;

    bool eventFilter(QObject* receiver, QEvent* event) override {
        if (event->type() == QEvent::Timer && receiver != ignored)
            ++timers[receiver->metaObject()->className()];
        if (event->type() == QEvent::SockAct)
            ++socketEvents;
        return false;
    }
    long timerTotal() const {
        long total = 0;
        for (const auto& entry : timers)
            total += entry.second;
        return total;
    }
};

double cpuSeconds() {
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    auto seconds = [](const timeval& t) { return t.tv_sec + t.tv_usec / 1e6; };
    return seconds(usage.ru_utime) + seconds(usage.ru_stime);
}

void runFor(QTimer& timer, int milliseconds) {
    QEventLoop loop;
    QObject::connect(&timer, &QTimer::timeout, &loop, &QEventLoop::quit);
    timer.setSingleShot(true);
    timer.start(milliseconds);
    loop.exec();
}

} // namespace

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    // The settings (forwarding on, sound not muted) start as a new user's.
    QTemporaryDir settings;
    qputenv("XDG_CONFIG_HOME", settings.path().toUtf8());
    QApplication app(argc, argv);

    const std::uint16_t port = testing::freePort();
    auto router = std::make_shared<testing::ScriptedFinder>(testing::RouterScript{});
    Player host(port, router);
    Player client(port);
    testing::whenOpen<HostDialog>([](HostDialog* dialog) { dialog->okButton->click(); });
    host.window->controls().hostButton->click();
    testing::whenOpen<ConnectDialog>([](ConnectDialog* dialog) {
        QTest::keyClicks(dialog->addressEdit, QStringLiteral("127.0.0.1"));
        dialog->connectButton->click();
    });
    client.window->controls().connectButton->click();
    if (!testing::waitFor([&] {
            return host.window->statusText().starts_with("Hosting client from IP ") &&
                   client.window->statusText().starts_with("Connected to host at IP ");
        }))
        fail("the two windows did not connect");
    if (!router->log->waitFor([](testing::RouterLog& log) { return !log.added.empty(); }))
        fail("the host's port was not forwarded");

    if (QWidget* focused = QApplication::focusWidget())
        focused->clearFocus();
    if (qobject_cast<QTextEdit*>(QApplication::focusWidget()) != nullptr ||
        qobject_cast<QPlainTextEdit*>(QApplication::focusWidget()) != nullptr)
        fail("an input box still has the focus");

    QTimer timer;
    runFor(timer, 1000); // the connection's own aftermath settles first

    WakeCounter wakes;
    wakes.ignored = &timer;
    app.installEventFilter(&wakes);
    const int spans = repeats(3);
    std::vector<double> cpu, timerCounts, socketCounts;
    for (int i = 0; i < spans; ++i) {
        const long timersBefore = wakes.timerTotal();
        const long socketsBefore = wakes.socketEvents;
        const double before = cpuSeconds();
        runFor(timer, kIdleMilliseconds);
        cpu.push_back(cpuSeconds() - before);
        timerCounts.push_back(static_cast<double>(wakes.timerTotal() - timersBefore));
        socketCounts.push_back(static_cast<double>(wakes.socketEvents - socketsBefore));
    }
    app.removeEventFilter(&wakes);

    const double idle = median(cpu);
    row("idle: CPU of two connected windows, lease running, 10 s", secs(idle), "< 0.05 s",
        verdict(idle < 0.05));
    row("idle: timer events in 10 s (none: no timer under 10 s)",
        printed("%.0f", median(timerCounts)), "0", verdict(median(timerCounts) == 0));
    row("idle: socket events in 10 s", printed("%.0f", median(socketCounts)), "0",
        verdict(median(socketCounts) == 0));
    row("idle: forwarding requests to the router, whole run",
        printed("%.0f", static_cast<double>(router->log->adds())));
    for (const auto& entry : wakes.timers)
        row("idle: timer events on a " + entry.first + ", all spans",
            printed("%.0f", static_cast<double>(entry.second)));
    return 0;
}
