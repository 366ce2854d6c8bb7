// SPDX-License-Identifier: GPL-3.0-or-later
// Dispatch: 100,000 dice messages that arrived as one text ("D35D12..."), cut apart and handled
// as a read event's text is, into a real window's showDice; beside it the same text through the
// decoder alone into a counting receiver, and a plain loop that only compares the same bytes. Then
// the same 100,000 rolls sent by one window to its partner in one send over loopback, as a
// partner's burst arrives: how many the partner's window shows, and how long it takes.

#include "bench_report.h"
#include "support/session_helpers.h"
#include "wire/decode.h"
#include "wire/messages.h"

#include <QApplication>

#include <random>
#include <variant>

using namespace pellory;
using namespace pellory::bench;
using pellory::testing::Table;

namespace {

constexpr int kMessages = 100000;

Text coalescedDice() {
    std::mt19937 generator(7);
    std::uniform_int_distribution<int> die(1, 6);
    Text text;
    text.reserve(3 * kMessages);
    for (int i = 0; i < kMessages; ++i)
        text += wire::encodeDice(toText(die(generator)), toText(die(generator)));
    return text;
}

// The decoder with nothing behind it: counts the rolls it is shown.
struct CountingReceiver {
    long rolls = 0;
    long pipSum = 0;
    void take(const wire::Event& event) {
        if (const auto* dice = std::get_if<wire::Dice>(&event)) {
            ++rolls;
            pipSum += toInt(dice->first) + toInt(dice->second);
        }
    }
};

// The floor: walks the text three bytes at a time and checks each is a dice message.
long plainLoop(const Text& text, long& pipSum) {
    long rolls = 0;
    for (std::size_t i = 0; i + 3 <= text.size(); i += 3) {
        if (text[i] == 'D' && text[i + 1] >= '1' && text[i + 1] <= '6' && text[i + 2] >= '1' &&
            text[i + 2] <= '6') {
            ++rolls;
            pipSum += (text[i + 1] - '0') + (text[i + 2] - '0');
        }
    }
    return rolls;
}

} // namespace

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);

    const Text text = coalescedDice();
    Table table{testing::freePort()};
    table->dice().setUpDiceTable();

    long expectedPips = 0;
    if (plainLoop(text, expectedPips) != kMessages)
        fail("the text does not hold the dice messages");

    const int runs = repeats(7);
    std::vector<double> windowRates, rulesRates, plainRates, windowRatios, rulesRatios;
    for (int run = 0; run < runs; ++run) {
        // The window, as the session handles one read's messages.
        table.sound.log.clear();
        Stopwatch::time_point start = Stopwatch::now();
        for (std::string_view message : wire::splitMessages(text))
            table->guard([&] { table->session().dispatch(message, nullptr); });
        const double window = secondsBetween(start, Stopwatch::now());
        if (table.sound.log.size() != static_cast<std::size_t>(kMessages) ||
            !table.errors.shown.empty())
            fail("the window did not show every roll");

        CountingReceiver counting;
        start = Stopwatch::now();
        for (std::string_view message : wire::splitMessages(text))
            counting.take(wire::decode(message));
        const double rules = secondsBetween(start, Stopwatch::now());
        if (counting.rolls != kMessages || counting.pipSum != expectedPips)
            fail("the rules did not see every roll");

        long pips = 0;
        start = Stopwatch::now();
        const long rolls = plainLoop(text, pips);
        const double plain = secondsBetween(start, Stopwatch::now());
        if (rolls != kMessages || pips != expectedPips)
            fail("the plain loop miscounted");

        windowRates.push_back(kMessages / window);
        rulesRates.push_back(kMessages / rules);
        plainRates.push_back(kMessages / plain);
        windowRatios.push_back(window / plain);
        rulesRatios.push_back(rules / plain);
    }

    // The burst between two connected windows.
    Table sender{testing::freePort()};
    Table shower{sender.window->services().port};
    if (!testing::playTogether(sender, shower))
        fail("the two windows did not connect");
    shower->dice().setUpDiceTable();
    shower.sound.log.clear();
    const Stopwatch::time_point sent = Stopwatch::now();
    sender->session().send(text);
    // Shown once the count stops growing for half a second (within a minute).
    std::size_t shown = 0;
    Stopwatch::time_point lastGrowth = Stopwatch::now();
    while (secondsBetween(lastGrowth, Stopwatch::now()) < 0.5 &&
           secondsBetween(sent, Stopwatch::now()) < 60) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
        if (shower.sound.log.size() != shown) {
            shown = shower.sound.log.size();
            lastGrowth = Stopwatch::now();
        }
    }
    if (!shower.errors.shown.empty() || !sender.errors.shown.empty())
        fail("a window showed an error during the burst");

    row("dispatch: split + dispatch into a window's ShowDice", perSecond(median(windowRates)));
    row("dispatch: split + decode into a counter only", perSecond(median(rulesRates)));
    row("dispatch: plain loop comparing the same bytes", perSecond(median(plainRates)));
    row("dispatch ratio: plain loop / window", times(median(windowRatios)));
    row("dispatch ratio: plain loop / decode only", times(median(rulesRatios)));
    row("burst: 100,000 rolls in one send, shown by the partner", printed("%.0f", shown));
    row("burst: from the send to the last roll shown", millis(secondsBetween(sent, lastGrowth)));
    return 0;
}
