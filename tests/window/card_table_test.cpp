// SPDX-License-Identifier: GPL-3.0-or-later
// The card table between two real windows on loopback: whole deals in both modes, the choice of
// mode, the shuffle, and a raw partner for refused, broken and crossing exchanges.

#include "app/card_captions.h"
#include "platform/widgets/picture_control.h"
#include "support/raw_peer.h"
#include "support/screenshots.h"
#include "support/session_helpers.h"

#include <QAction>
#include <QDir>
#include <QLabel>
#include <QMenu>
#include <QMessageBox>
#include <QPlainTextEdit>

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstdlib>
#include <set>

namespace pellory {
namespace {

using namespace pellory::testing;

// Plays card deals between two application windows over loopback and checks that both sides agree
// on the cards, pictures, captions, buttons and sounds. A case acts on one window's controls and
// then polls the other, because the result has to cross a socket first. The sound log serves as
// the clock: a flip is finished once each table has logged one more card sound, so the fixtures
// empty the logs after connecting. A mode has to be chosen before cards are flipped. The later
// fixtures put a raw socket in place of one window, or sockets between two, to send broken answers
// or hold messages back.
const std::string kCardSoundHeard = "wave 1066";
const std::string kShuffleSoundHeard = "wave 1067";
// An upper limit for one flip, not a pause: the wait ends as soon as both tables have sounded the
// card.
constexpr int kFlipWaitMs = 3000;

// The cases name a mode by the number its message carries, "START_CARDS1" or "START_CARDS2";
// 0 is no mode chosen yet.
CardMode modeOf(int deck) {
    switch (deck) {
    case 1:
        return CardMode::OneDeck;
    case 2:
        return CardMode::SplitDeck;
    }
    // A case with mode 0 ends up here, so it can be compared with a table on which no mode was
    // chosen.
    return CardMode::None;
}

enum class Side { Host, Client };
// How a flip or a shuffle is set off. TwoTables::flip() tells Stack from the rest and
// TwoTables::shuffle() tells Menu from the rest; whatever else they are given presses the button.
enum class By { Button, Stack, Menu };

const char* nameOf(Side side) {
    return side == Side::Host ? "host" : "client";
}
Side opposite(Side side) {
    return side == Side::Host ? Side::Client : Side::Host;
}

// Counts entries equal to the whole string since the log was last cleared. Cases compare this
// count before and after an action, or against the number of cards flipped.
long heard(const Table& table, const std::string& sound) {
    return std::count(table.sound.log.begin(), table.sound.log.end(), sound);
}

// A slot holding 0 is unused, so this counts filled slots and not different cards: a record of 31,
// 31, 0 counts as two.
int storedCards(const Table& table) {
    const auto& record = table.window->cards().state().dealtCards;
    return static_cast<int>(
        std::count_if(record.begin(), record.end(), [](int s) { return s != 0; }));
}

// isHidden() looks at the widget's own hidden state. isVisible() would also depend on its parents
// and on the window being on screen.
bool shown(const QWidget* widget) {
    return !widget->isHidden();
}

// The pictures of the faces follow each other from 1000: card 1 is picture 1000 and card 52 is
// picture 1051, just below the stack pictures that start at 1052.
int faceOf(const Text& card) {
    return 999 + toInt(card);
}

// The one-deck stack after this many cards of a deal have been shown (0..51).
int stackPictureAfter(int cardsShown) {
    struct Step {
        int from;
        int picture;
    };
    // Ordered from the highest threshold down, because the first match wins. With 30 cards shown,
    // 48 and 40 are passed over and 26 matches, giving 1054; in ascending order the entry for 0
    // would match every count.
    constexpr std::array<Step, 5> steps = {
        {{48, 1052}, {40, 1053}, {26, 1054}, {15, 1055}, {0, 1056}}};
    for (const auto& step : steps) {
        if (cardsShown >= step.from)
            return step.picture;
    }
    // The last step starts at 0, so only a negative count gets past the loop.
    return 0;
}

// Everything of the card table that a message could change.
struct TableState {
    struct Picture {
        int number;
        bool shown;
        bool enabled;
        // Compares member by member, so a member added later takes part without further work.
        bool operator==(const Picture&) const = default;
    };
    // Filled in the order of the list in of(), which is also the order of the names in PrintTo.
    // All three have to change together.
    std::array<Picture, 6> pictures;
    bool flipShown, flipEnabled, shuffleShown, shuffleEnabled;
    std::array<std::int32_t, 52> dealt;
    CardMode mode;
    FlipOwner owner;
    Text pending;
    // The whole log and not a count, so a message that merely makes a sound also shows up as a
    // change.
    std::vector<std::string> sounds;
    bool operator==(const TableState&) const = default;

    // Copies values out of the window, so a state taken before a message stays as it was while the
    // table goes on changing.
    static TableState of(const Table& table) {
        const MainWindow& w = *table.window;
        TableState s{};
        std::size_t i = 0;
        for (CardElement e :
             {CardElement::Deck, CardElement::FaceUpCard, CardElement::OwnPile,
              CardElement::PartnerPile, CardElement::OwnCard, CardElement::PartnerCard}) {
            const QWidget* p = w.table().widget(e);
            s.pictures[i++] = {w.table().pictureNumber(e), shown(p), p->isEnabled()};
        }
        s.flipShown = shown(w.controls().flipButton);
        s.flipEnabled = w.controls().flipButton->isEnabled();
        s.shuffleShown = shown(w.controls().shuffleButton);
        s.shuffleEnabled = w.controls().shuffleButton->isEnabled();
        s.dealt = w.cards().state().dealtCards;
        s.mode = w.cards().state().mode;
        s.owner = w.cards().state().flipOwner;
        s.pending = w.cards().state().pendingCard;
        s.sounds = table.sound.log;
        return s;
    }
};

// GoogleTest picks this up through argument lookup when a comparison fails, so the two states can
// be read side by side.
void PrintTo(const TableState& s, std::ostream* out) {
    // Same order as the pictures array, since both are walked with one index.
    const char* names[] = {"Deck",        "FaceUpCard", "OwnPile",
                           "PartnerPile", "OwnCard",    "PartnerCard"};
    for (std::size_t i = 0; i < s.pictures.size(); ++i)
        *out << names[i] << '(' << s.pictures[i].number << (s.pictures[i].shown ? " shown" : "")
             << (s.pictures[i].enabled ? " enabled" : "") << ") ";
    *out << "Flip(" << s.flipShown << s.flipEnabled << ") Shuffle(" << s.shuffleShown
         << s.shuffleEnabled << ") mode " << static_cast<int>(s.mode) << " owner "
         << static_cast<int>(s.owner) << " pending '" << s.pending << "' dealt";
    for (auto n : s.dealt) {
        // Unused slots are left out to keep the line short; early in a deal nearly all 52 are 0.
        if (n != 0)
            *out << ' ' << n;
    }
    *out << " sounds " << s.sounds.size();
}

// A table at the start of a deal in this mode (0 lays out like the split deck).
void expectNewDeal(const Table& table, int mode, bool buttonsShown) {
    const MainWindow& w = *table.window;
    EXPECT_EQ(storedCards(table), 0);
    EXPECT_FALSE(shown(w.controls().faceUpCard));
    EXPECT_FALSE(shown(w.controls().ownCard));
    EXPECT_FALSE(shown(w.controls().partnerCard));
    const bool oneDeck = mode == 1;
    EXPECT_EQ(shown(w.controls().deck), oneDeck);
    EXPECT_EQ(w.controls().deck->isEnabled(), oneDeck);
    // The number of the stack picture matters only where the stack is on show. 1056 is the full
    // stack, the value stackPictureAfter(0) gives.
    if (oneDeck) {
        EXPECT_EQ(w.table().pictureNumber(CardElement::Deck), 1056);
    }
    for (CardElement pile : {CardElement::OwnPile, CardElement::PartnerPile}) {
        EXPECT_EQ(shown(w.table().widget(pile)), !oneDeck);
        EXPECT_EQ(w.table().widget(pile)->isEnabled(), !oneDeck);
        if (!oneDeck) {
            // Each pile keeps this one picture for the whole deal; unlike the one deck it does not
            // grow thinner.
            EXPECT_EQ(w.table().pictureNumber(pile), 1054);
        }
    }
    // Checked whether or not the button is on show: a new deal has to leave flipping enabled for
    // both players even while the dice hide the button. The shuffle button is checked only when it
    // shows.
    EXPECT_TRUE(w.controls().flipButton->isEnabled());
    EXPECT_EQ(shown(w.controls().flipButton), buttonsShown);
    EXPECT_EQ(shown(w.controls().shuffleButton), buttonsShown);
    if (buttonsShown) {
        EXPECT_TRUE(w.controls().shuffleButton->isEnabled());
    }
}

// The words on the card table, each as shown, or empty where it is hidden.
struct Captions {
    QString own, partner, turn, left;
    // Qt treats a null QString and an empty one as equal, so a hidden caption, a default member
    // and a cleared one all match. Captions{} therefore stands for a table without words.
    bool operator==(const Captions&) const = default;

    static Captions of(const Table& table) {
        const CardCaptions& c = table->captions();
        const auto text = [](const QLabel* label) {
            return label->isHidden() ? QString() : label->text();
        };
        return {text(c.ownPileCaption()), text(c.partnerPileCaption()), text(c.turnCaption()),
                text(c.cardsLeftCaption())};
    }
    // The words expected with two piles. The count of cards left belongs to the one deck, so it
    // stays empty here.
    static Captions split(const char* turn) {
        return {QStringLiteral("You"), QStringLiteral("Partner"), QString::fromUtf8(turn), {}};
    }
    // The one deck has neither named piles nor turns, which leaves the count as its only caption.
    static Captions oneDeck(const char* left) { return {{}, {}, {}, QString::fromUtf8(left)}; }
};

void PrintTo(const Captions& c, std::ostream* out) {
    *out << "own '" << c.own.toStdString() << "' partner '" << c.partner.toStdString() << "' turn '"
         << c.turn.toStdString() << "' left '" << c.left.toStdString() << "'";
}

// What the one deck says of the cards left after k cards were shown.
std::string cardsLeftAfter(int k) {
    // The last two counts need wording of their own; the general form takes over below them, so k
    // = 50 gives "2 cards left".
    if (k == 52)
        return "No cards left";
    if (k == 51)
        return "1 card left";
    return std::to_string(52 - k) + " cards left";
}

void saveScreenshot(const Table& table, const std::string& name) {
    // The qualified name reaches the support function, as the plain one would find this wrapper
    // first. A picture that cannot be saved fails the case but lets it run on.
    EXPECT_TRUE(testing::saveScreenshot(table.window.get(), toQt(name))) << name;
}

class TwoTables : public ::testing::Test {
protected:
    // Has to stay above the two tables: members are initialised in the order of declaration, and
    // both tables take this port.
    std::uint16_t port = freePort();
    Table host{port};
    Table client{port};

    void SetUp() override {
        // Different seeds, so the two generators do not draw the same sequence.
        client.seeds.value += 977;
        // Fatal, because no case means anything without a connection; GoogleTest skips the test
        // body when SetUp fails this way.
        ASSERT_TRUE(playTogether(host, client));
        // The deals compare the number of card sounds with the number of cards flipped, so
        // anything logged while connecting must not count.
        host.sound.log.clear();
        client.sound.log.clear();
    }

    Table& at(Side side) { return side == Side::Host ? host : client; }

    // Chooses the mode on one side and waits until the other has set it up.
    bool choose(Side chooser, int mode) {
        MainWindow& w = *at(chooser).window;
        (mode == 1 ? w.controls().oneDeckAction : w.controls().splitDeckAction)->trigger();
        const MainWindow& other = *at(opposite(chooser)).window;
        // The mode alone is not enough. When the same mode is chosen again it already matches
        // before the message arrives, and only the emptied record and the hidden faces tell that
        // the new deal has been set up.
        return waitFor([&] {
            return other.cards().state().mode == modeOf(mode) &&
                   shown(other.controls().flipButton) && storedCards(at(opposite(chooser))) == 0 &&
                   !shown(other.controls().faceUpCard) && !shown(other.controls().ownCard) &&
                   !shown(other.controls().partnerCard);
        });
    }

    // One flip, waited for until both sides have shown the card.
    bool flip(Side flipper, By by) {
        Table& mine = at(flipper);
        Table& theirs = at(opposite(flipper));
        // Both counts have to be read before the click, since the flipper's side may already act
        // on it while the click is handled.
        const long mineBefore = heard(mine, kCardSoundHeard);
        const long theirsBefore = heard(theirs, kCardSoundHeard);
        if (by == By::Stack)
            QTest::mouseClick(mine->controls().deck, Qt::LeftButton);
        else
            mine->controls().flipButton->click();
        // Returns false after the time limit, which is also what happens when the click had no
        // effect, as on a disabled button. The sound is waited for because it follows the picture,
        // so callers can check faces and records at once.
        return waitFor(
            [&] {
                return heard(mine, kCardSoundHeard) == mineBefore + 1 &&
                       heard(theirs, kCardSoundHeard) == theirsBefore + 1;
            },
            kFlipWaitMs);
    }

    // Shuffles on one side and waits until the other has heard it.
    bool shuffle(Side shuffler, By by) {
        Table& theirs = at(opposite(shuffler));
        // Read before the shuffle is set off, so that an earlier shuffle in the same case does not
        // satisfy the wait.
        const long before = heard(theirs, kShuffleSoundHeard);
        if (by == By::Menu)
            at(shuffler)->controls().shuffleAction->trigger();
        else
            at(shuffler)->controls().shuffleButton->click();
        // Waits on the partner's side only. What the shuffler's own table shows and sounds is left
        // to the case to check.
        return waitFor([&] { return heard(theirs, kShuffleSoundHeard) == before + 1; });
    }

    // Compares with an empty list instead of testing for emptiness, so a failure prints the
    // messages themselves.
    void expectNoErrors() {
        EXPECT_EQ(host.errors.shown, std::vector<std::string>{});
        EXPECT_EQ(client.errors.shown, std::vector<std::string>{});
    }
};

// Adds a parameter to the two-window fixture. WithParamInterface is used because TwoTables already
// derives from ::testing::Test; TestWithParam would bring in that base a second time.
template <class Param>
class TwoTablesWith : public TwoTables, public ::testing::WithParamInterface<Param> {};

// ---- a whole deal ----

struct DealCase {
    // Becomes the last part of the test's name, so it has to be unique in the suite and made of
    // letters and digits.
    const char* name;
    int mode;
    Side chooser;
    Side firstFlipper;       // the split deck alternates from here
    Side shuffler;           // after the end of the deck
    const char* screenshots; // file name part, or nullptr for none
};

// Without this GoogleTest would print the parameter as raw bytes.
void PrintTo(const DealCase& c, std::ostream* out) {
    *out << c.name;
}

class WholeDeal : public TwoTablesWith<DealCase> {
protected:
    // One deck has no turns: the same player flips several times running, by button and by
    // the stack. The split deck alternates, by button only.
    std::pair<Side, By> flipOf(int k) const {
        const DealCase& c = GetParam();
        // With one deck the flipper changes every three cards by k / 3: cards 1 and 2 come from
        // the first flipper, 3 to 5 from the other, 6 to 8 from the first again. Even cards are
        // flipped by the stack and odd ones by the button.
        if (c.mode == 1)
            return {(k / 3) % 2 == 0 ? c.firstFlipper : opposite(c.firstFlipper),
                    k % 2 == 0 ? By::Stack : By::Button};
        // Odd cards come from the first flipper and even ones from the other, which gives each
        // player 26 cards.
        return {k % 2 == 1 ? c.firstFlipper : opposite(c.firstFlipper), By::Button};
    }
};

// Plays all 52 cards and checks both windows after each one, then checks the finished record, the
// history and the new deal that a shuffle starts.
TEST_P(WholeDeal, BothTablesDealTheSame52Cards) {
    const DealCase& c = GetParam();
    ASSERT_TRUE(choose(c.chooser, c.mode));
    for (Side s : {Side::Host, Side::Client}) {
        EXPECT_EQ(Captions::of(at(s)), c.mode == 1 ? Captions::oneDeck("52 cards left")
                                                   : Captions::split("Either of you may flip"))
            << nameOf(s);
    }
    std::vector<Text> cards; // as shown, in order
    for (int k = 1; k <= 52; ++k) {
        SCOPED_TRACE("card " + std::to_string(k));
        const auto [flipper, by] = flipOf(k);
        Table& mine = at(flipper);
        Table& theirs = at(opposite(flipper));
        if (c.mode == 2) {
            // Whose turn it is shows only in the two flip buttons.
            ASSERT_TRUE(mine->controls().flipButton->isEnabled());
            // Before the first card either player may start, so the partner's button is enabled
            // too; from card 2 on only the player whose turn it is has it.
            EXPECT_EQ(theirs->controls().flipButton->isEnabled(), k == 1);
        }
        ASSERT_TRUE(flip(flipper, by)) << "no exchange from the " << nameOf(flipper);
        // The flipper's pending card is still the one just exchanged, so it can be read after the
        // flip has finished.
        const Text card = mine->cards().state().pendingCard;
        cards.push_back(card);
        const bool endOfDeck = k == 52;

        // The flipper's face and the partner's face of the same card.
        const CardElement myFace = c.mode == 1 ? CardElement::FaceUpCard : CardElement::OwnCard;
        // With one deck both players look at the same face-up place. With the split deck the card
        // lies in the flipper's own place and, on the other table, in the partner's place.
        const CardElement theirFace =
            c.mode == 1 ? CardElement::FaceUpCard : CardElement::PartnerCard;
        EXPECT_TRUE(shown(mine->table().widget(myFace)) &&
                    shown(theirs->table().widget(theirFace)));
        EXPECT_EQ(mine->table().pictureNumber(myFace), faceOf(card));
        EXPECT_EQ(theirs->table().pictureNumber(theirFace), faceOf(card));

        for (Table* t : {&mine, &theirs}) {
            const MainWindow& w = *t->window;
            // The record takes 51 cards and the last one is shown without being stored: at k = 51
            // the count is 51, and at k = 52 it is still 51.
            EXPECT_EQ(storedCards(*t), std::min(k, 51));
            // Slot k - 1 holds card k up to card 51. For card 52 that slot stays 0, so there is
            // nothing to compare.
            if (!endOfDeck) {
                EXPECT_EQ(w.cards().state().dealtCards[static_cast<std::size_t>(k - 1)],
                          toInt(card));
            }
            EXPECT_EQ(heard(*t, kCardSoundHeard), k);
            if (c.mode == 1) {
                EXPECT_EQ(Captions::of(*t), Captions::oneDeck(cardsLeftAfter(k).c_str()));
                EXPECT_EQ(shown(w.controls().deck), !endOfDeck);
                EXPECT_EQ(w.controls().deck->isEnabled(), !endOfDeck);
                // Card 52 hides the stack but leaves its picture number alone, so the number
                // expected at the end is the one for 51 cards, 1052.
                EXPECT_EQ(w.table().pictureNumber(CardElement::Deck),
                          stackPictureAfter(std::min(k, 51)));
                // There are no turns here, so the button stays enabled on both tables until the
                // deck is empty.
                EXPECT_EQ(w.controls().flipButton->isEnabled(), !endOfDeck);
            }
        }

        if (c.mode == 2) {
            // The turn passes, except that the end of the deck stops both.
            EXPECT_FALSE(mine->controls().flipButton->isEnabled());
            EXPECT_EQ(theirs->controls().flipButton->isEnabled(), !endOfDeck);
            // The words say the same as the buttons, and each pile's name goes with it.
            Captions mineSays = Captions::split(endOfDeck ? "No cards left" : "Partner's turn");
            Captions theirsSay = Captions::split(endOfDeck ? "No cards left" : "Your turn");
            // Card 51 is the first flipper's 26th and uses up that pile, so its name goes from
            // both tables: "You" on the flipper's, "Partner" on the other.
            if (k >= 51) {
                mineSays.own.clear();
                theirsSay.partner.clear();
            }
            // Card 52 uses up the second pile. The flipper is now the other player, whose own
            // caption was cleared above, so the captions still left to clear are those of the pile
            // that went with card 51.
            if (endOfDeck) {
                mineSays.partner.clear();
                theirsSay.own.clear();
            }
            EXPECT_EQ(Captions::of(mine), mineSays);
            EXPECT_EQ(Captions::of(theirs), theirsSay);
            // Each face-up place keeps its player's last card.
            if (k >= 2) {
                // The entry before the last is the card the partner flipped: at k = 5 the list
                // holds five cards and index 3 is card 4. At k = 1 there is no such entry and
                // size() - 2 would wrap around, hence the condition.
                EXPECT_EQ(mine->table().pictureNumber(CardElement::PartnerCard),
                          faceOf(cards[cards.size() - 2]));
                EXPECT_EQ(theirs->table().pictureNumber(CardElement::OwnCard),
                          faceOf(cards[cards.size() - 2]));
            }
            // The 51st card takes the flipper's own pile away: ownPile here, partnerPile there.
            EXPECT_EQ(shown(mine->controls().ownPile), k < 51);
            EXPECT_EQ(shown(theirs->controls().partnerPile), k < 51);
            // The partner's pile outlasts the flipper's by one card: still there at k = 51, gone
            // at k = 52.
            EXPECT_EQ(shown(mine->controls().partnerPile), !endOfDeck);
            EXPECT_EQ(shown(theirs->controls().ownPile), !endOfDeck);
            for (Table* t : {&mine, &theirs}) {
                EXPECT_EQ((*t)->table().pictureNumber(CardElement::OwnPile), 1054);
                EXPECT_EQ((*t)->table().pictureNumber(CardElement::PartnerPile), 1054);
                EXPECT_FALSE(shown((*t)->controls().deck));
                EXPECT_FALSE(shown((*t)->controls().faceUpCard));
            }
            if (k == 1) {
                // Out of turn, neither the disabled button nor the piles flip.
                mine->controls().flipButton->click();
                QTest::mouseClick(mine->controls().ownPile, Qt::LeftButton);
                QTest::mouseClick(mine->controls().partnerPile, Qt::LeftButton);
                // There is no event to wait for when nothing should happen, so a fixed pause gives
                // an unwanted flip the time to be heard.
                QTest::qWait(100);
                EXPECT_EQ(heard(mine, kCardSoundHeard), 1);
                EXPECT_EQ(heard(theirs, kCardSoundHeard), 1);
            }
        }
        if (c.screenshots && (k == 26 || endOfDeck)) {
            for (Side s : {Side::Host, Side::Client})
                saveScreenshot(at(s), std::string("cards-") + c.screenshots + "-" +
                                          (endOfDeck ? "end" : "mid") + "-" + nameOf(s));
        }
        // An ASSERT inside a called helper returns from that helper alone. This check ends the
        // deal as well, so one broken card does not produce failures for all the cards after it.
        if (::testing::Test::HasFatalFailure())
            return;
    }

    // Both records hold the same 51 cards in the same order, and the 52nd is the one missing.
    EXPECT_EQ(host->cards().state().dealtCards, client->cards().state().dealtCards);
    // A set drops repeats, so its size tells whether any card came up twice.
    const std::set<int> all = [&] {
        std::set<int> numbers;
        for (const auto& card : cards)
            numbers.insert(toInt(card));
        return numbers;
    }();
    // Together with the two bounds below this proves a full deck: 52 different whole numbers
    // between 1 and 52 have to be each number once.
    EXPECT_EQ(all.size(), 52u);
    EXPECT_EQ(*all.begin(), 1);
    EXPECT_EQ(*all.rbegin(), 52);
    // The last card was shown on both tables but is not in the record, as only 51 are stored.
    EXPECT_FALSE(isCardDealt(host->cards().state(), toInt(cards.back())));
    for (Side s : {Side::Host, Side::Client}) {
        SCOPED_TRACE(nameOf(s));
        const MainWindow& w = *at(s).window;
        EXPECT_FALSE(shown(w.controls().deck) || shown(w.controls().ownPile) ||
                     shown(w.controls().partnerPile));
        EXPECT_FALSE(w.controls().flipButton->isEnabled());
        EXPECT_TRUE(shown(w.controls().flipButton) && shown(w.controls().shuffleButton) &&
                    w.controls().shuffleButton->isEnabled());
    }

    // The history says once, on both sides, that the deck ran out.
    const QString ranOut = QStringLiteral("The deck ran out: Shuffle brings the cards back.");
    for (Side s : {Side::Host, Side::Client}) {
        const QString history = at(s)->controls().chatHistory->toPlainText();
        // The count catches a line written twice, and the check on the ending catches anything
        // written after it.
        EXPECT_EQ(history.count(ranOut), 1) << nameOf(s) << ": " << history.toStdString();
        EXPECT_TRUE(history.endsWith(ranOut)) << nameOf(s);
    }

    // Only a shuffle brings the cards back.
    ASSERT_TRUE(shuffle(c.shuffler, By::Button));
    EXPECT_TRUE(at(c.shuffler)
                    ->controls()
                    .chatHistory->toPlainText()
                    .endsWith(QStringLiteral("You shuffled the deck.")));
    // shuffle() returns on the partner's sound alone, so the line in the partner's history gets a
    // wait of its own.
    ASSERT_TRUE(waitFor([&] {
        return at(opposite(c.shuffler))
            ->controls()
            .chatHistory->toPlainText()
            .endsWith(QStringLiteral("Your partner shuffled the deck."));
    }));
    for (Side s : {Side::Host, Side::Client}) {
        SCOPED_TRACE(std::string("after the shuffle, ") + nameOf(s));
        expectNewDeal(at(s), c.mode, true);
        EXPECT_EQ(Captions::of(at(s)), c.mode == 1 ? Captions::oneDeck("52 cards left")
                                                   : Captions::split("Either of you may flip"));
    }
    // In the split deck the shuffler also flipped card 52. Flipping again here works only if the
    // shuffle has ended the turns of the old deal.
    ASSERT_TRUE(flip(c.shuffler, By::Button));
    EXPECT_EQ(storedCards(host), 1);
    EXPECT_EQ(host->cards().state().dealtCards, client->cards().state().dealtCards);
    expectNoErrors();
}

// The shuffler is never the first flipper, so the second deal is opened by the other player than
// the first was.
INSTANTIATE_TEST_SUITE_P(CardTable, WholeDeal,
                         ::testing::Values(DealCase{"OneDeck", 1, Side::Client, Side::Host,
                                                    Side::Client, "one-deck"},
                                           DealCase{"SplitDeckHostFirst", 2, Side::Host, Side::Host,
                                                    Side::Client, nullptr},
                                           DealCase{"SplitDeckClientFirst", 2, Side::Host,
                                                    Side::Client, Side::Host, "split-deck"}),
                         [](const auto& info) { return std::string(info.param.name); });

// ---- the card's sound ----

// Writes down, at every paint of a card's place, how many card sounds its table had made.
class PaintWatch : public QObject {
public:
    // Watches one card place of one table. The filter is installed on the place, and Qt drops it
    // when the watch is destroyed, so a watch can be a local of the case.
    PaintWatch(QWidget* place, const Table& table) : table_(table) {
        place->installEventFilter(this);
    }
    std::vector<long> soundsAtPaint;

protected:
    // An event filter runs before the widget handles the event. A first entry of 0 therefore means
    // that no card sound had started when the picture was about to be drawn.
    bool eventFilter(QObject*, QEvent* event) override {
        if (event->type() == QEvent::Paint)
            soundsAtPaint.push_back(heard(table_, kCardSoundHeard));
        // Passes the event on; returning true would swallow the paint and the card would not be
        // drawn.
        return false;
    }

private:
    // A reference, so the table has to outlive the watch. The tables are members of the fixture
    // and the watches are locals of the test body, which gives that order.
    const Table& table_;
};

// The parameter is the number of the mode, 1 or 2.
class CardSound : public TwoTablesWith<int> {};

// Starting the audio output first would hold the card's picture back on both tables.
TEST_P(CardSound, StartsOnBothTablesOnlyOnceTheCardIsPainted) {
    const int mode = GetParam();
    ASSERT_TRUE(choose(Side::Host, mode));
    const CardElement mine = mode == 1 ? CardElement::FaceUpCard : CardElement::OwnCard;
    const CardElement theirs = mode == 1 ? CardElement::FaceUpCard : CardElement::PartnerCard;
    // Installed before the flip, while the faces are still hidden. A hidden widget gets no paint
    // events, so the first entry comes from the new card.
    PaintWatch hostPaints(host->table().widget(mine), host);
    PaintWatch clientPaints(client->table().widget(theirs), client);
    ASSERT_TRUE(flip(Side::Host, By::Button));
    for (const PaintWatch* watch : {&hostPaints, &clientPaints}) {
        // Fatal, because front() on an empty vector is undefined.
        ASSERT_FALSE(watch->soundsAtPaint.empty()) << "the card was never painted";
        // Only the first paint matters. Later repaints may well come after the sound and add a 1.
        EXPECT_EQ(watch->soundsAtPaint.front(), 0) << "the sound started before the paint";
    }
    EXPECT_EQ(heard(host, kCardSoundHeard), 1);
    EXPECT_EQ(heard(client, kCardSoundHeard), 1);
}

// A table that is not being drawn still sounds the card, a moment later.
TEST_P(CardSound, StillSoundsWhenTheWindowPaintsNothing) {
    const int mode = GetParam();
    ASSERT_TRUE(choose(Side::Host, mode));
    const CardElement theirs = mode == 1 ? CardElement::FaceUpCard : CardElement::PartnerCard;
    PaintWatch clientPaints(client->table().widget(theirs), client);
    // Paints stop while updates are off, as for a window the desktop does not draw.
    client->setUpdatesEnabled(false);
    // flip() itself waits for the client's sound, so this already fails if the sound depends on a
    // paint alone.
    ASSERT_TRUE(flip(Side::Host, By::Button));
    // Confirms that the client really drew nothing; otherwise the sound could have followed an
    // ordinary paint.
    EXPECT_EQ(clientPaints.soundsAtPaint, std::vector<long>{});
    EXPECT_EQ(heard(client, kCardSoundHeard), 1);
    client->setUpdatesEnabled(true);
}

INSTANTIATE_TEST_SUITE_P(CardTable, CardSound, ::testing::Values(1, 2), [](const auto& info) {
    return info.param == 1 ? "OneDeck" : "SplitDeck";
});

// ---- choosing a mode ----

struct ModeCase {
    int mode;
    Side chooser;
};

void PrintTo(const ModeCase& c, std::ostream* out) {
    *out << "mode " << c.mode << " chosen by the " << nameOf(c.chooser);
}

class ChoosingAMode : public TwoTablesWith<ModeCase> {};

// Sets a mode up over a narrowed dice table, plays 15 cards, chooses the mode again from the other
// side and finally disconnects. Each stage relies on what the one before it left on the tables.
TEST_P(ChoosingAMode, SetsUpBothTablesAndChoosingItAgainStartsANewDeal) {
    const auto [mode, chooser] = GetParam();
    // Start from the dice table with both windows narrowed.
    at(opposite(chooser))->controls().diceAction->trigger();
    // The dice were called up on the other side, so seeing them here means that both windows have
    // left the card table's start state.
    ASSERT_TRUE(waitFor([&] { return shown(at(chooser)->controls().firstDie); }));
    for (Side s : {Side::Host, Side::Client}) {
        EXPECT_EQ(Captions::of(at(s)), Captions{}) << "no card words over the dice";
        at(s)->controls().tableToggle->click();
        // Both windows have to be narrow at this point, or the full width of 747 checked after the
        // choice would show nothing.
        ASSERT_EQ(at(s)->outerWidth(), 323);
    }

    ASSERT_TRUE(choose(chooser, mode));
    for (Side s : {Side::Host, Side::Client}) {
        SCOPED_TRACE(nameOf(s));
        const MainWindow& w = *at(s).window;
        EXPECT_EQ(w.cards().state().mode, modeOf(mode));
        EXPECT_EQ(w.outerWidth(), 747);
        EXPECT_EQ(w.controls().tableToggle->text(), QStringLiteral("Hide Table "));
        EXPECT_FALSE(shown(w.controls().firstDie) || shown(w.controls().secondDie) ||
                     shown(w.controls().rollButton));
        EXPECT_FALSE(w.controls().rollButton->isEnabled());
        expectNewDeal(at(s), mode, true);
        EXPECT_EQ(Captions::of(at(s)), mode == 1 ? Captions::oneDeck("52 cards left")
                                                 : Captions::split("Either of you may flip"));
        // The own pile is at the bottom right, the partner's at the top left.
        if (mode == 2) {
            EXPECT_EQ(w.controls().ownPile->geometry(), QRect(600, 136, 76, 97));
        } else
            EXPECT_EQ(w.controls().deck->geometry(), QRect(424, 96, 81, 97));
    }

    // Far enough into the deal for the stack to have grown thinner.
    Side flipper = chooser;
    // With one deck card 15 is the first to change the stack picture, from 1056 to 1055, so the
    // later check for 1056 proves that it was put back. The flipper alternates because the split
    // deck demands it.
    for (int k = 1; k <= 15; ++k) {
        ASSERT_TRUE(flip(flipper, By::Button)) << "card " << k;
        flipper = opposite(flipper);
    }
    // Kept to compare with the first card of the second deal.
    const std::int32_t firstDealFirstCard = host->cards().state().dealtCards[0];

    // The same mode again, from the other side: a new deal on both, the generators seeded again.
    ASSERT_TRUE(choose(opposite(chooser), mode));
    for (Side s : {Side::Host, Side::Client}) {
        SCOPED_TRACE(std::string("chosen again, ") + nameOf(s));
        EXPECT_EQ(at(s)->cards().state().mode, modeOf(mode));
        expectNewDeal(at(s), mode, true);
    }
    // The same side has to open both deals. The two windows have different seeds, so the other
    // one's first draw would be no match for the stored card.
    ASSERT_TRUE(flip(chooser, By::Button));
    EXPECT_EQ(host->cards().state().dealtCards[0], firstDealFirstCard);
    expectNoErrors();

    // A session's end puts the table away, and its words with it.
    at(chooser)->controls().disconnectButton->click();
    // Waits on the side that did not disconnect, since it learns of the end over the socket.
    ASSERT_TRUE(waitFor([&] { return !shown(at(opposite(chooser))->controls().flipButton); }));
    for (Side s : {Side::Host, Side::Client})
        EXPECT_EQ(Captions::of(at(s)), Captions{}) << nameOf(s);
}

INSTANTIATE_TEST_SUITE_P(CardTable, ChoosingAMode,
                         ::testing::Values(ModeCase{1, Side::Host}, ModeCase{1, Side::Client},
                                           ModeCase{2, Side::Host}, ModeCase{2, Side::Client}),
                         [](const auto& info) {
                             // Builds names such as "OneDeckByHost" or "SplitDeckByClient".
                             return std::string(info.param.mode == 1 ? "OneDeck" : "SplitDeck") +
                                    "By" + (info.param.chooser == Side::Host ? "Host" : "Client");
                         });

// ---- the shuffle ----

struct ShuffleCase {
    int mode; // 0: no mode chosen before
    Side shuffler;
    By by;
    bool diceShown; // the dice table is up when the shuffle comes
};

void PrintTo(const ShuffleCase& c, std::ostream* out) {
    *out << "mode " << c.mode << ", shuffled by the " << nameOf(c.shuffler)
         << (c.by == By::Menu ? " from the menu" : " with the button")
         << (c.diceShown ? " over the dice" : "");
}

// Each case shuffles once, so a count of one shuffle sound can be expected on each table.
class Shuffling : public TwoTablesWith<ShuffleCase> {};

TEST_P(Shuffling, StartsANewDealOnBothTables) {
    const auto [mode, shuffler, by, diceShown] = GetParam();
    if (mode != 0) {
        ASSERT_TRUE(choose(Side::Host, mode));
        // Host, client, host keeps to the turns of the split deck and leaves three cards on the
        // record for the shuffle to clear.
        for (Side flipper : {Side::Host, Side::Client, Side::Host})
            ASSERT_TRUE(flip(flipper, By::Button));
    }
    if (diceShown) {
        at(opposite(shuffler))->controls().diceAction->trigger();
        // The dice come from the partner, so the shuffler's table is the one to wait for before
        // shuffling.
        ASSERT_TRUE(waitFor([&] { return shown(at(shuffler)->controls().firstDie); }));
    }
    // Read before the shuffle and compared afterwards: the record is emptied, but the pending card
    // keeps its value.
    const Text pending = host->cards().state().pendingCard;

    ASSERT_TRUE(shuffle(shuffler, by));
    // Flip Card and Shuffle belong to the card table's set-up, which a shuffle is not.
    const bool buttonsShown = mode != 0 && !diceShown;
    for (Side s : {Side::Host, Side::Client}) {
        SCOPED_TRACE(nameOf(s));
        const MainWindow& w = *at(s).window;
        // Being last in the log shows that no card sound follows the shuffle.
        EXPECT_EQ(at(s).sound.log.back(), kShuffleSoundHeard);
        EXPECT_EQ(heard(at(s), kShuffleSoundHeard), 1);
        EXPECT_EQ(w.cards().state().mode, modeOf(mode));
        expectNewDeal(at(s), mode, buttonsShown);
        // Words only on a card table that is up.
        Captions words;
        if (buttonsShown)
            words = mode == 1 ? Captions::oneDeck("52 cards left")
                              : Captions::split("Either of you may flip");
        EXPECT_EQ(Captions::of(at(s)), words);
        EXPECT_EQ(shown(w.controls().firstDie), diceShown);
        EXPECT_EQ(shown(w.controls().secondDie), diceShown);
        // The deck pictures lie over the dice.
        for (const PictureControl* pile :
             {w.controls().deck, w.controls().ownPile, w.controls().partnerPile}) {
            if (shown(pile)) {
                // childAt() gives the topmost child at a point, so the pile comes back only if
                // neither a die nor anything else covers its centre.
                EXPECT_EQ(pile->parentWidget()->childAt(pile->geometry().center()), pile);
            }
        }
    }
    EXPECT_EQ(host->cards().state().pendingCard, pending);

    // Only the one deck has a stack that flips on a click, so the split deck and the cases without
    // a mode end before this.
    if (mode == 1) {
        // The stack flips, even over the dice.
        ASSERT_TRUE(flip(opposite(shuffler), By::Stack));
        for (Side s : {Side::Host, Side::Client}) {
            const MainWindow& w = *at(s).window;
            EXPECT_TRUE(shown(w.controls().faceUpCard));
            EXPECT_EQ(w.controls().faceUpCard->parentWidget()->childAt(
                          w.controls().faceUpCard->geometry().topLeft() + QPoint(10, 10)),
                      w.controls().faceUpCard);
        }
        EXPECT_EQ(storedCards(host), 1);
        EXPECT_EQ(host->cards().state().dealtCards, client->cards().state().dealtCards);
    }
    expectNoErrors();
}

// Gives each case a readable name: mode 1, host, menu, over the dice becomes
// "OneDeckByHostMenuOverDice".
std::string nameShuffleCase(const ::testing::TestParamInfo<ShuffleCase>& info) {
    const ShuffleCase& c = info.param;
    // Indexed by the mode number itself, so mode has to be 0, 1 or 2.
    const char* modes[] = {"NoModeYet", "OneDeck", "SplitDeck"};
    return std::string(modes[c.mode]) + "By" + (c.shuffler == Side::Host ? "Host" : "Client") +
           (c.by == By::Menu ? "Menu" : "Button") + (c.diceShown ? "OverDice" : "");
}

// Where the Shuffle button is not on show, with no mode chosen or with the dice up, the cases use
// the menu.
INSTANTIATE_TEST_SUITE_P(CardTable, Shuffling,
                         ::testing::Values(ShuffleCase{1, Side::Host, By::Button, false},
                                           ShuffleCase{1, Side::Client, By::Menu, false},
                                           ShuffleCase{2, Side::Client, By::Button, false},
                                           ShuffleCase{2, Side::Host, By::Menu, false},
                                           ShuffleCase{1, Side::Host, By::Menu, true},
                                           ShuffleCase{2, Side::Client, By::Menu, true},
                                           ShuffleCase{0, Side::Host, By::Menu, false},
                                           ShuffleCase{0, Side::Client, By::Menu, true}),
                         nameShuffleCase);

// ---- a raw partner ----

// A hosting window with a socket of the test as its client, past the handshake.
class RawPartner : public ::testing::Test {
protected:
    // Declared before the table, which is constructed with it.
    std::uint16_t port = freePort();
    Table host{port};
    std::unique_ptr<RawPeer> peer;

    // Goes through the handshake by hand: the window sends "ACCEPTED", the test answers as a
    // client would, and only then does the window count as connected.
    void SetUp() override {
        startHosting(host);
        peer = RawPeer::connectTo(port);
        ASSERT_TRUE(peer);
        ASSERT_TRUE(peer->waitForReceived("ACCEPTED"));
        // Empties what has been received, so that later comparisons see only the window's answers
        // to the test.
        peer->take();
        peer->send("I127.0.0.1");
        ASSERT_TRUE(waitFor([&] { return connectedAsHost(host); }));
        host.sound.log.clear();
    }

    void startCards(int mode) {
        peer->send(mode == 1 ? "START_CARDS1" : "START_CARDS2");
        // The set-up gets no answer to wait for here, so the window's own state is polled.
        ASSERT_TRUE(waitFor([&] { return host->cards().state().mode == modeOf(mode); }));
    }
};

struct BrokenMessage {
    const char* name;
    const char* message;
    // An empty string means that no answer is expected; the case then waits for the error message
    // instead.
    const char* answer;
    std::vector<std::string> errors;
    // The one part of the table's state that a broken message may leave different.
    FlipOwner ownerAfter;
};

void PrintTo(const BrokenMessage& m, std::ostream* out) {
    *out << '"' << m.message << '"';
}

// The tuple pairs a mode with a message, so each message is tried in both modes.
class RawPartnerSends : public RawPartner,
                        public ::testing::WithParamInterface<std::tuple<int, BrokenMessage>> {};

TEST_P(RawPartnerSends, ABrokenCardMessageChangesNothing) {
    const auto& [mode, broken] = GetParam();
    startCards(mode);
    // A card on the table first, so that a change to it would show.
    peer->send("C7");
    ASSERT_TRUE(peer->waitForReceived("GOOD"));
    peer->take();
    // The card sounds once it is on the screen, which may come after the answer.
    ASSERT_TRUE(waitFor([&] { return heard(host, kCardSoundHeard) == 1; }));
    // Taken only after the sound of card 7, because a sound arriving later would look like a
    // change made by the broken message.
    const TableState before = TableState::of(host);
    ASSERT_EQ(before.dealt[0], 7);

    peer->send(broken.message);
    const std::string answer = broken.answer;
    // The two kinds of message leave different traces, so each waits for its own: an error on the
    // window's side, or bytes on the socket. The pause after it gives a second, unwanted answer
    // time to arrive.
    if (answer.empty()) {
        ASSERT_TRUE(waitFor([&] { return !host.errors.shown.empty(); }));
        QTest::qWait(50); // an answer would be on its way by now
    } else {
        ASSERT_TRUE(waitFor([&] { return !peer->received().empty(); }));
        QTest::qWait(50); // and nothing after it
    }
    EXPECT_EQ(peer->received(), answer);
    EXPECT_EQ(host.errors.shown, broken.errors);
    // Starts from the earlier state and replaces the owner alone, so a change to a picture,
    // button, record or sound fails the comparison.
    TableState expected = before;
    expected.owner = broken.ownerAfter;
    EXPECT_EQ(TableState::of(host), expected);
}

INSTANTIATE_TEST_SUITE_P(
    CardTable, RawPartnerSends,
    ::testing::Combine(
        ::testing::Values(1, 2),
        ::testing::Values(
            BrokenMessage{"ThreeDigits", "C123", "BAD", {}, FlipOwner::Partner},
            // The confirmation names the local player before the empty offer fails.
            BrokenMessage{"GoodWithoutFlip",
                          "GOOD",
                          "",
                          {"'' is not a valid integer value"},
                          FlipOwner::Local},
            BrokenMessage{
                "NoNumber", "Cx", "", {"'x' is not a valid integer value"}, FlipOwner::Partner})),
    [](const auto& info) {
        // Two modes times three messages make six tests, with names such as "SplitDeckNoNumber".
        return std::string(std::get<0>(info.param) == 1 ? "OneDeck" : "SplitDeck") +
               std::get<1>(info.param).name;
    });

class RawPartnerRefuses : public RawPartner, public ::testing::WithParamInterface<int> {};

TEST_P(RawPartnerRefuses, TheFlipperIsToldAndShowsNothing) {
    startCards(GetParam());
    const TableState before = TableState::of(host);

    host->controls().flipButton->click();
    // The click sets the pending card before it returns, so it can be read without a wait and used
    // to predict the message.
    const Text offered = host->cards().state().pendingCard;
    ASSERT_TRUE(peer->waitForReceived("C" + offered));
    peer->take();
    // Nothing is shown before the partner's answer.
    EXPECT_EQ(heard(host, kCardSoundHeard), 0);

    QString boxText;
    bool closed = false;
    // Has to be in place before "BAD" is sent, as this handler is what closes the box. It writes
    // to the two locals above, which stay alive until the case ends.
    whenOpen<QMessageBox>([&](QMessageBox* box) {
        boxText = box->text();
        box->button(QMessageBox::Ok)->click();
        closed = true;
    });
    peer->send("BAD");
    ASSERT_TRUE(waitFor([&] { return closed; }));
    EXPECT_EQ(boxText, QStringLiteral("Data lost during transmission. Please try again."));

    TableState expected = before;
    expected.pending = offered; // the refused card stays offered, unshown and unrecorded
    EXPECT_EQ(TableState::of(host), expected);
    EXPECT_EQ(host.errors.shown, std::vector<std::string>{});
    // The refusal is handled locally: the window neither repeats the card nor sends anything else
    // by itself.
    EXPECT_EQ(peer->received(), "");

    // The next flip goes through as usual.
    host->controls().flipButton->click();
    const Text next = host->cards().state().pendingCard;
    ASSERT_TRUE(peer->waitForReceived("C" + next));
    peer->send("GOOD");
    ASSERT_TRUE(waitFor([&] { return storedCards(host) == 1; }));
    // The refused card took no slot, so the next accepted one is the first on the record.
    EXPECT_EQ(host->cards().state().dealtCards[0], toInt(next));
}

INSTANTIATE_TEST_SUITE_P(CardTable, RawPartnerRefuses, ::testing::Values(1, 2),
                         [](const auto& info) {
                             return std::string(info.param == 1 ? "OneDeck" : "SplitDeck");
                         });

// ---- crossing messages ----

// Two windows with the test's sockets between them, holding back what the test wants held.
class Crossing : public ::testing::TestWithParam<int> {
protected:
    // Two ports, because the windows do not connect to each other: the flipper hosts on one, and
    // the partner connects to the test on the other.
    std::uint16_t flipperPort = freePort();
    std::uint16_t partnerPort = freePort();
    Table flipper{flipperPort};
    Table partner{partnerPort};
    // The test's end towards the flipper, where it plays the client. Towards the partner it plays
    // the host, so that end listens and accepts.
    std::unique_ptr<RawPeer> toFlipper;
    RawPeer toPartner;

    void SetUp() override {
        startHosting(flipper);
        toFlipper = RawPeer::connectTo(flipperPort);
        ASSERT_TRUE(toFlipper && toFlipper->waitForReceived("ACCEPTED"));
        toFlipper->take();
        toFlipper->send("I127.0.0.1");
        ASSERT_TRUE(waitFor([&] { return connectedAsHost(flipper); }));

        // Listening comes first, so that the partner's attempt to connect finds someone there.
        ASSERT_TRUE(toPartner.listen(partnerPort));
        startConnecting(partner);
        ASSERT_TRUE(toPartner.accept());
        toPartner.send("ACCEPTED");
        ASSERT_TRUE(waitFor([&] { return connectedAsClient(partner); }));
        // The partner's handshake message is awaited and then discarded; left in the buffer it
        // would be relayed to the flipper with the first answers.
        ASSERT_TRUE(waitFor([&] { return !toPartner.received().empty(); }));
        toPartner.take();
        flipper.sound.log.clear();
        partner.sound.log.clear();
    }

    // Passes on everything one side has sent so far.
    static void relay(RawPeer& from, RawPeer& to) { to.send(from.take()); }
};

// Holds the messages between the windows so that two flips are under way at once, and pins down
// what each side records: the partner both cards in order, the flipper the second card for both
// confirmations.
TEST_P(Crossing, ASecondFlipBeforeTheFirstGoodRecordsTheSecondCardTwice) {
    const int mode = GetParam();
    (mode == 1 ? flipper->controls().oneDeckAction : flipper->controls().splitDeckAction)
        ->trigger();
    ASSERT_TRUE(waitFor([&] { return !toFlipper->received().empty(); }));
    relay(*toFlipper, toPartner);
    ASSERT_TRUE(waitFor([&] { return partner->cards().state().mode == modeOf(mode); }));

    flipper->controls().flipButton->click();
    const Text first = flipper->cards().state().pendingCard;
    // Flipping again before any answer replaces the pending card, so the flipper keeps only the
    // second one.
    flipper->controls().flipButton->click();
    const Text second = flipper->cards().state().pendingCard;
    // With equal cards the two records expected below would be the same and the case would show
    // nothing.
    ASSERT_NE(first, second) << "the fixed clock gives two equal draws: choose another";
    // Both offers may be read as one run of text, such as "C5C31", and they are passed on in one
    // piece for the partner to take apart.
    ASSERT_TRUE(toFlipper->waitForReceived("C" + first + "C" + second));
    relay(*toFlipper, toPartner);

    // The partner shows both and confirms both; the flipper has still shown nothing.
    ASSERT_TRUE(toPartner.waitForReceived("GOODGOOD"));
    // Each card sounds once it is painted, which may come after its answer.
    EXPECT_TRUE(waitFor([&] { return heard(partner, kCardSoundHeard) == 2; }));
    EXPECT_EQ(heard(flipper, kCardSoundHeard), 0);
    // The flipper records a card on the answer, not on the click, and no answer has been passed on
    // yet.
    EXPECT_EQ(storedCards(flipper), 0);

    relay(toPartner, *toFlipper);
    ASSERT_TRUE(waitFor([&] { return heard(flipper, kCardSoundHeard) == 2; }));
    const std::int32_t a = toInt(first);
    const std::int32_t b = toInt(second);
    // The partner stores each card as it arrives: with 5 and then 31 offered, its record begins 5,
    // 31. The 0 at the end checks that no third card follows.
    const std::array<std::int32_t, 3> partnerRecord = {a, b, 0};
    // Each "GOOD" stores the card pending at that moment, and by then that is the second one both
    // times: with 5 and 31 the record begins 31, 31.
    const std::array<std::int32_t, 3> flipperRecord = {b, b, 0};
    EXPECT_TRUE(std::equal(partnerRecord.begin(), partnerRecord.end(),
                           partner->cards().state().dealtCards.begin()));
    EXPECT_TRUE(std::equal(flipperRecord.begin(), flipperRecord.end(),
                           flipper->cards().state().dealtCards.begin()));
    EXPECT_EQ(partner->table().pictureNumber(mode == 1 ? CardElement::FaceUpCard
                                                       : CardElement::PartnerCard),
              faceOf(second));
    EXPECT_EQ(
        flipper->table().pictureNumber(mode == 1 ? CardElement::FaceUpCard : CardElement::OwnCard),
        faceOf(second));
    if (mode == 2) {
        // Two flips by the same player still pass the turn to the partner once.
        EXPECT_FALSE(flipper->controls().flipButton->isEnabled());
        EXPECT_TRUE(partner->controls().flipButton->isEnabled());
    }
    EXPECT_EQ(flipper.errors.shown, std::vector<std::string>{});
    EXPECT_EQ(partner.errors.shown, std::vector<std::string>{});
}

INSTANTIATE_TEST_SUITE_P(CardTable, Crossing, ::testing::Values(1, 2), [](const auto& info) {
    return std::string(info.param == 1 ? "OneDeck" : "SplitDeck");
});

} // namespace
} // namespace pellory
