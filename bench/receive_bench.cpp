// SPDX-License-Identifier: GPL-3.0-or-later
// The receiving end of the line-latency benchmark: a real window hosts on the given port and, for
// every line of the partner's that its chat history takes, prints when (the steady clock, which
// the partner's process shares) and how long the shown line is. bench/receive_latency.py runs a
// raw partner against it, on loopback or across a delayed link, and pairs each write with its
// line.
//     receive_bench PORT SECONDS

#include "share/chat.h"
#include "support/session_helpers.h"
#include "support/window_fixture.h"

#include <QApplication>
#include <QPlainTextEdit>
#include <QTextBlock>
#include <QTextDocument>
#include <QTimer>

#include <chrono>
#include <cstdio>
#include <cstdlib>

using namespace pellory;
using pellory::testing::Table;

int main(int argc, char** argv) {
    if (argc != 3) {
        std::fprintf(stderr, "usage: receive_bench PORT SECONDS\n");
        return 2;
    }
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    const auto port = static_cast<std::uint16_t>(std::atoi(argv[1]));
    Table table{port};
    testing::startHosting(table);

    QTextDocument* history = table->controls().chatHistory->document();
    // Each of the partner's lines begins with a tag of its own ("#12 "); the window's own notes
    // are not the partner's, and a line is printed once, when the history first holds it.
    QString last;
    QObject::connect(history, &QTextDocument::contentsChanged, [&] {
        const auto now = std::chrono::steady_clock::now().time_since_epoch();
        const QString text = history->lastBlock().text();
        if (!text.startsWith(QStringLiteral(">> #")) || text == last)
            return;
        last = text;
        std::printf("shown %lld %s %lld\n",
                    static_cast<long long>(
                        std::chrono::duration_cast<std::chrono::nanoseconds>(now).count()),
                    text.mid(3, text.indexOf(QLatin1Char(' '), 3) - 3).toUtf8().constData(),
                    // The history breaks a long run with zero-width spaces for its layout.
                    static_cast<long long>(text.size() - text.count(QChar(0x200B))));
        std::fflush(stdout);
    });
    QTimer::singleShot(std::atoi(argv[2]) * 1000, &app, [] { QCoreApplication::exit(0); });
    std::printf("hosting %d\n", static_cast<int>(port));
    std::fflush(stdout);
    const int status = QApplication::exec();
    if (!table.errors.shown.empty())
        std::fprintf(stderr, "the window showed an error box\n");
    return status;
}
