// SPDX-License-Identifier: GPL-3.0-or-later
// Chat history: one partner's line of 32 KiB appended to a real window's history, from the call
// until the window has laid it out and painted it. Words of ordinary text, and the same length
// without a single space (the text layout's hardest case), into a history that is already full,
// so that the oldest lines go as well. Then lines of 64 KiB that have no place to wrap although
// they are not letters: letters between no-break spaces, no-break spaces alone, vertical tabs,
// other controls.

#include "bench_report.h"
#include "share/chat.h"
#include "support/window_fixture.h"

#include <QApplication>
#include <QPlainTextEdit>
#include <QTextBlock>
#include <QTextDocument>

#include <algorithm>
#include <random>

using namespace pellory;
using namespace pellory::bench;
using pellory::testing::Table;

namespace {

constexpr std::size_t kLineBytes = 32 * 1024;

Text words(std::mt19937& generator) {
    std::uniform_int_distribution<int> length(2, 9);
    std::uniform_int_distribution<int> letter('a', 'z');
    Text line;
    while (line.size() < kLineBytes) {
        for (int i = length(generator); i > 0; --i)
            line += static_cast<char>(letter(generator));
        line += ' ';
    }
    line.resize(kLineBytes);
    return line;
}

Text repeatedTo(const Text& piece, std::size_t bytes) {
    Text text;
    while (text.size() < bytes)
        text += piece;
    text.resize(bytes);
    return text;
}

// Seconds from the call until the window has handled every event it made (layout, paint).
double appendOnce(Table& table, const Text& line) {
    const Stopwatch::time_point start = Stopwatch::now();
    table->chat().showPartnerLine(0x000080, line);
    QCoreApplication::processEvents();
    return secondsBetween(start, Stopwatch::now());
}

} // namespace

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);

    Table table{testing::freePort()};
    QPlainTextEdit* history = table->controls().chatHistory;
    std::mt19937 generator(11);
    const Text unbroken(kLineBytes, 'w');
    // Full before the figures are taken: each new line then also pushes the oldest out.
    while (history->document()->characterCount() < Chat::kHistoryCharacters / 2)
        appendOnce(table, words(generator));

    const int runs = repeats(15);
    std::vector<double> wordTimes, unbrokenTimes;
    for (int run = 0; run < runs; ++run) {
        wordTimes.push_back(appendOnce(table, words(generator)));
        unbrokenTimes.push_back(appendOnce(table, unbroken));
    }
    if (!table.errors.shown.empty() ||
        !history->document()->lastBlock().text().startsWith(QStringLiteral(">> www")))
        fail("the history did not show the line");

    const double wordy = median(wordTimes);
    const double solid = median(unbrokenTimes);
    row("chat: append one 32 KiB line of words to the history", millis(wordy), "<= 20 ms",
        verdict(wordy <= 0.020));
    row("chat: append one 32 KiB line without a space", millis(solid), "<= 20 ms",
        verdict(solid <= 0.020));

    // A line of any content holds the window no longer than 50 ms.
    constexpr std::size_t kProbeBytes = 64 * 1024;
    const struct {
        const char* figure;
        Text line;
    } probes[] = {
        {"chat: append 64 KiB of a and no-break space", repeatedTo("a\xA0", kProbeBytes)},
        {"chat: append 64 KiB of no-break spaces", Text(kProbeBytes, '\xA0')},
        {"chat: append 64 KiB of vertical tabs", Text(kProbeBytes, '\x0B')},
        {"chat: append 64 KiB of other controls", repeatedTo("\x01\x0C\x1F\x7F\x81", kProbeBytes)},
    };
    for (const auto& probe : probes) {
        std::vector<double> probeTimes;
        for (int run = 0; run < std::max(3, runs / 3); ++run)
            probeTimes.push_back(appendOnce(table, probe.line));
        const double time = median(probeTimes);
        row(probe.figure, millis(time), "<= 50 ms", verdict(time <= 0.050));
    }
    return 0;
}
