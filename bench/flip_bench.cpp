// SPDX-License-Identifier: GPL-3.0-or-later
// Flip round trip: a click on "Flip Card" until the card is on both tables, between two real
// windows on loopback in one process, against the same bytes ("C17", then "GOOD") passed back and
// forth over blocking loopback sockets by two threads, one per end. Run side by side in blocks of
// one deck's worth of flips.

#include "bench_report.h"
#include "blocking_pair.h"
#include "cards/deck.h"
#include "support/session_helpers.h"

#include <QAction>
#include <QApplication>

#include <algorithm>
#include <thread>

using namespace pellory;
using namespace pellory::bench;
using pellory::testing::Table;

namespace {

constexpr int kFlips = 1000;
constexpr int kFlipsPerDeck = 50; // shuffled before the deck can run out

long dealtCount(const DeckState& cards) {
    return std::count_if(cards.dealtCards.begin(), cards.dealtCards.end(),
                         [](std::int32_t slot) { return slot != 0; });
}

bool dealt(const DeckState& cards, std::int32_t n) {
    return std::find(cards.dealtCards.begin(), cards.dealtCards.end(), n) != cards.dealtCards.end();
}

// One flip from flipper; returns the seconds from the click until the flipper's record holds the
// card, which the partner has shown and recorded before it answered.
double flipOnce(Table& flipper, Table& partner) {
    const long before = dealtCount(flipper->cards().state());
    if (!flipper->controls().flipButton->isEnabled())
        fail("Flip Card is disabled");
    const Stopwatch::time_point start = Stopwatch::now();
    flipper->controls().flipButton->click();
    while (dealtCount(flipper->cards().state()) == before)
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
    const Stopwatch::time_point end = Stopwatch::now();
    const std::int32_t card = toInt(flipper->cards().state().pendingCard);
    if (!dealt(flipper->cards().state(), card) || !dealt(partner->cards().state(), card) ||
        !flipper->controls().faceUpCard->isVisibleTo(flipper.window.get()) ||
        !partner->controls().faceUpCard->isVisibleTo(partner.window.get()))
        fail("the card is not on both tables");
    return secondsBetween(start, end);
}

double blockingRoundTrip(BlockingPair& pair) {
    const Stopwatch::time_point start = Stopwatch::now();
    BlockingPair::sendAll(pair.nearEnd(), "C17");
    BlockingPair::receiveExactly(pair.farEnd(), "C17");
    BlockingPair::sendAll(pair.farEnd(), "GOOD");
    BlockingPair::receiveExactly(pair.nearEnd(), "GOOD");
    return secondsBetween(start, Stopwatch::now());
}

// The partner as a second thread, as two programs would be.
class AnsweringThread {
public:
    explicit AnsweringThread(BlockingPair& pair)
        : thread_([&pair] {
              for (;;) {
                  char first = 0;
                  if (::recv(pair.farEnd(), &first, 1, 0) != 1 || first != 'C')
                      return; // the end of the run
                  char rest[2];
                  if (::recv(pair.farEnd(), rest, 2, MSG_WAITALL) != 2)
                      return;
                  BlockingPair::sendAll(pair.farEnd(), "GOOD");
              }
          }),
          pair_(pair) {}
    ~AnsweringThread() {
        BlockingPair::sendAll(pair_.nearEnd(), "X");
        thread_.join();
    }
    double roundTrip() {
        const Stopwatch::time_point start = Stopwatch::now();
        BlockingPair::sendAll(pair_.nearEnd(), "C17");
        BlockingPair::receiveExactly(pair_.nearEnd(), "GOOD");
        return secondsBetween(start, Stopwatch::now());
    }

private:
    std::thread thread_;
    BlockingPair& pair_;
};

// Two players' windows, connected, on the one-deck table.
struct Players {
    Table host;
    Table client;
    explicit Players(bool shown) : host(testing::freePort(), shown), client(port(), shown) {
        if (!testing::playTogether(host, client))
            fail("the two windows did not connect");
        host->controls().oneDeckAction->trigger();
        if (!testing::waitFor([&] { return client->cards().state().mode == CardMode::OneDeck; }))
            fail("the partner did not take up the one-deck table");
    }
    std::uint16_t port() const { return host.window->services().port; }
    void shuffle() {
        for (Table* table : {&host, &client}) {
            (*table)->cards().resetDeck();
            table->sound.log.clear();
        }
    }
    // Both players flip, in turn.
    double flip(int count) {
        return count % 2 == 0 ? flipOnce(host, client) : flipOnce(client, host);
    }
    bool clean() const { return host.errors.shown.empty() && client.errors.shown.empty(); }
};

} // namespace

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);

    Players shown(true);
    // The same pair never shown: what the flip costs without painting, to tell the two apart.
    Players hidden(false);
    BlockingPair onePair;
    BlockingPair twoPair;
    AnsweringThread answering(twoPair);

    const int rounds = repeats(5);
    std::vector<double> windowMedians, hiddenMedians, oneThreadMedians, twoThreadMedians;
    std::vector<double> oneThreadRatios, twoThreadRatios, hiddenRatios;
    for (int round = 0; round < rounds; ++round) {
        std::vector<double> window, unpainted, oneThread, twoThread;
        for (int flip = 0; flip < kFlips; ++flip) {
            if (flip % kFlipsPerDeck == 0) {
                shown.shuffle();
                hidden.shuffle();
                // The others run the same number of round trips beside each deck.
                for (int i = 0; i < kFlipsPerDeck; ++i) {
                    oneThread.push_back(blockingRoundTrip(onePair));
                    twoThread.push_back(answering.roundTrip());
                    unpainted.push_back(hidden.flip(i));
                }
            }
            window.push_back(shown.flip(flip));
        }
        windowMedians.push_back(median(window));
        hiddenMedians.push_back(median(unpainted));
        oneThreadMedians.push_back(median(oneThread));
        twoThreadMedians.push_back(median(twoThread));
        oneThreadRatios.push_back(windowMedians.back() / oneThreadMedians.back());
        twoThreadRatios.push_back(windowMedians.back() / twoThreadMedians.back());
        hiddenRatios.push_back(hiddenMedians.back() / oneThreadMedians.back());
    }
    if (!shown.clean() || !hidden.clean())
        fail("a window showed an error");

    // The yardstick is two blocking threads, one per end, as two programs are; one thread
    // passing the bytes to itself is only a diagnosis.
    const double threaded = median(twoThreadRatios);
    row("flip: two windows, click to card on both tables", micros(median(windowMedians)));
    row("flip: blocking sockets, two threads, C17/GOOD", micros(median(twoThreadMedians)));
    row("flip ratio: windows / blocking two threads", times(threaded), "<= 1.0",
        verdict(threaded <= 1.0));
    row("flip (diagnosis): blocking sockets, one thread", micros(median(oneThreadMedians)));
    row("flip ratio (diagnosis): windows / blocking one thread", times(median(oneThreadRatios)));
    row("flip (diagnosis): two hidden windows, nothing painted", micros(median(hiddenMedians)));
    row("flip ratio (diagnosis): hidden windows / one thread", times(median(hiddenRatios)));
    return 0;
}
