// SPDX-License-Identifier: GPL-3.0-or-later
// The deck record, the pictures that follow from it, the flip display and the card table set-up.

#include "cards/card_names.h"
#include "cards/deck.h"
#include "platform/error.h"
#include "support/fixed_random.h"
#include "support/recording_view.h"
#include "support/sound_log.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <optional>
#include <random>
#include <set>
#include <vector>

namespace pellory {
namespace {

using testing::ElementName;
using testing::ElementState;
using testing::FixedSeed;
using testing::RecordingView;
using testing::ScriptedRandom;
using testing::SoundLog;
using Call = RecordingView::Call;
using Kind = RecordingView::CallKind;
using testing::TableElement;
using E = TableElement;
using M = CardMode;
using O = FlipOwner;

// Names a mode for trace lines and printed cases. The switch has no default, so the "?" after it
// is reached just by a value that is none of the three enumerators.
std::string Name(CardMode mode) {
    switch (mode) {
    case M::None:
        return "None";
    case M::OneDeck:
        return "OneDeck";
    case M::SplitDeck:
        return "SplitDeck";
    }
    return "?";
}

// Works as the overload for CardMode does; ShowCardCase's printing uses both, picking by the
// argument's type.
std::string Name(FlipOwner owner) {
    switch (owner) {
    case O::None:
        return "None";
    case O::Local:
        return "Local";
    case O::Partner:
        return "Partner";
    }
    return "?";
}

// Gives the record's non-zero slots in slot order. A 0 marks an empty slot, so negative and
// out-of-range numbers count as filled. Gaps are squeezed out of the result, which is why tests
// that care about them call FilledSlotsFormOneRun as well.
std::vector<std::int32_t> FilledSlots(const DeckState& state) {
    std::vector<std::int32_t> filled;
    for (auto slot : state.dealtCards) {
        if (slot != 0)
            filled.push_back(slot);
    }
    return filled;
}

// The filled slots must be one run from the first slot: the next card goes after them.
bool FilledSlotsFormOneRun(const DeckState& state) {
    // In a record with no empty slot this is the end iterator; all_of over the empty range is then
    // true, so a full record passes.
    auto firstEmpty = std::find(state.dealtCards.begin(), state.dealtCards.end(), 0);
    return std::all_of(firstEmpty, state.dealtCards.end(), [](auto s) { return s == 0; });
}

// A table freshly reset in one mode, with a way to record cards as the window would.
class DeckFixture : public ::testing::Test {
protected:
    // The mode has to be set before resetDeck, which picks the layout from it. The reset's own
    // calls are then dropped, so a test sees just what its later steps do to the view. The flip
    // owner and pending card keep the values they had.
    void StartDeal(CardMode mode) {
        state.mode = mode;
        resetDeck(state, view);
        view.clearCalls();
    }
    // Records count consecutive numbers in rising order: RecordCards(14) deals 1 to 14, so the
    // next card arrives at deal position 15.
    void RecordCards(std::int32_t count, std::int32_t first = 1) {
        for (std::int32_t i = 0; i < count; ++i)
            recordDealtCard(state, view, first + i);
    }

    // Fresh for each TEST_F, but shared by the rounds of a loop inside one test; such loops call
    // StartDeal at the top of each round to empty the record again.
    DeckState state;
    RecordingView view;
};

// Card numbers start at 1 and the catalogue's index at 0, with thirteen cards to a suit. Card 40
// sits at index 39: 39 / 13 = 3 gives the fourth suit, Mines, and 39 % 13 + 1 gives rank 1.
TEST(catalogue, EntryOfEachCardNumberHoldsItsSuitAndRank) {
    DeckState state;
    buildCardCatalogue(state);

    struct Row {
        int card;
        std::string_view suit;
        std::int32_t rank;
    };
    // The first and last card of each suit, where a suit boundary that is off by one would show.
    const std::vector<Row> rows = {
        {1, "Spades", 1}, {13, "Spades", 13}, {14, "Hearts", 1}, {26, "Hearts", 13},
        {27, "Clubs", 1}, {39, "Clubs", 13},  {40, "Mines", 1},  {52, "Mines", 13},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.card);
        const auto& entry = state.catalogue[static_cast<std::size_t>(row.card - 1)];
        EXPECT_EQ(entry.suit, row.suit);
        EXPECT_EQ(entry.rank, row.rank);
    }
    // No entry left unfilled and no card named twice.
    std::set<std::pair<std::string_view, std::int32_t>> names;
    // Two entries with the same suit and rank collapse into one in the set, so a repeated card, or
    // several entries left blank, would make it smaller than 52.
    for (const auto& entry : state.catalogue)
        names.insert({entry.suit, entry.rank});
    EXPECT_EQ(names.size(), 52u);
}

// The catalogue's suit name and the spoken one differ for the fourth suit: card 40 is stored as
// "Mines" and spoken as "ace of diamonds". Card 17 is the fourth of the second suit, 17 - 13 = 4,
// hence "four of hearts".
TEST(catalogue, EachCardIsSpokenByItsRankAndSuitWithMinesAsDiamonds) {
    DeckState state;
    EXPECT_EQ(spokenCardName(state.catalogue[0]), "") << "before the catalogue is built";
    buildCardCatalogue(state);
    const std::vector<std::pair<int, const char*>> rows = {
        {1, "ace of spades"},    {10, "ten of spades"},    {11, "jack of spades"},
        {17, "four of hearts"},  {38, "queen of clubs"},   {39, "king of clubs"},
        {40, "ace of diamonds"}, {52, "king of diamonds"},
    };
    for (const auto& [card, spoken] : rows)
        EXPECT_EQ(spokenCardName(state.catalogue[static_cast<std::size_t>(card - 1)]), spoken)
            << card;
    // Compares the spoken texts, not the entries, so two cards that differ in the catalogue but
    // sound alike would be caught.
    std::set<Text> all;
    for (const auto& entry : state.catalogue)
        all.insert(spokenCardName(entry));
    EXPECT_EQ(all.size(), 52u) << "every card has a name of its own";
}

// Deals a whole deck one card at a time and checks both the picture the stack has and whether that
// very card set it. The second check catches a picture that is needlessly set again to the value
// it already has.
TEST_F(DeckFixture, OneDeckStackThinsAtItsFourPositionsAndGoesAtTheEnd) {
    StartDeal(M::OneDeck);
    // Deck picture after each count of cards shown since the reset.
    auto expectedPicture = [](int shown) {
        // The limits are tried from the highest down, so the first one met is the right one: 30
        // cards shown fail 48 and 40, meet 26 and give 1054.
        if (shown >= 48)
            return 1052;
        if (shown >= 40)
            return 1053;
        if (shown >= 26)
            return 1054;
        if (shown >= 15)
            return 1055;
        return 1056;
    };
    // The same limits as in expectedPicture; a changed limit has to be changed in both places.
    const std::set<int> changes = {15, 26, 40, 48};

    for (int k = 1; k <= 52; ++k) {
        SCOPED_TRACE("deal position " + std::to_string(k));
        view.clearCalls();
        recordDealtCard(state, view, k);
        EXPECT_EQ(view[E::Deck].picture, expectedPicture(k));
        const bool pictureSet =
            std::any_of(view.calls.begin(), view.calls.end(), [](const Call& c) {
                return c.kind == Kind::Picture && c.element == E::Deck;
            });
        EXPECT_EQ(pictureSet, changes.contains(k));
        // The last card is left out here because it takes the stack and the flip button away; the
        // checks after the loop cover that state.
        if (k < 52) {
            EXPECT_TRUE(view[E::Deck].shown);
            EXPECT_TRUE(view[E::Deck].enabled);
            EXPECT_TRUE(view[E::FlipButton].enabled);
        }
    }
    // The stack is hidden and disabled but keeps its last picture, 1052, set at position 48.
    EXPECT_EQ(view[E::Deck], (ElementState{1052, false, false}));
    EXPECT_FALSE(view[E::FlipButton].enabled);
}

// The record has 52 slots, yet dealing fills at most 51. The last card ends the deck instead of
// taking a slot, so isCardDealt stays false for it. This holds in each mode, with None included.
TEST_F(DeckFixture, FiftySecondCardIsShownButNotStoredAndEndsTheDeck) {
    for (CardMode mode : {M::None, M::OneDeck, M::SplitDeck}) {
        SCOPED_TRACE("CardMode " + Name(mode));
        StartDeal(mode);
        // Put into a known state by hand, so the check below can tell that the end of the deck
        // leaves the shuffle button as it was.
        view.at(E::ShuffleButton) = {std::nullopt, true, true};
        RecordCards(51);
        view.clearCalls();

        recordDealtCard(state, view, 52);

        EXPECT_EQ(FilledSlots(state).size(), 51u);
        EXPECT_FALSE(isCardDealt(state, 52));
        for (auto pile : {E::Deck, E::OwnPile, E::PartnerPile}) {
            SCOPED_TRACE(ElementName(pile));
            EXPECT_FALSE(view[pile].shown);
            EXPECT_FALSE(view[pile].enabled);
        }
        EXPECT_FALSE(view[E::FlipButton].enabled);
        EXPECT_EQ(view[E::ShuffleButton], (ElementState{std::nullopt, true, true}));
        // Recording changes the piles and the flip button but not the card faces; turning up a
        // face is showCard's part.
        EXPECT_FALSE(view.touched(E::FaceUpCard));
        EXPECT_FALSE(view.touched(E::OwnCard));
        EXPECT_FALSE(view.touched(E::PartnerCard));
    }
}

// The owner of the flip decides which pile goes at position 51: Local removes the own pile,
// Partner the partner's. The other pile stays shown and enabled for the one card still to come,
// and so does the flip button.
TEST_F(DeckFixture, FiftyFirstCardOfTheSplitDeckTakesAwayTheFlippersPile) {
    struct Row {
        FlipOwner flipOwner;
        bool deck1Stays;
        bool deck2Stays;
    };
    const std::vector<Row> rows = {{O::Local, false, true}, {O::Partner, true, false}};
    for (const auto& row : rows) {
        SCOPED_TRACE("FlipOwner " + Name(row.flipOwner));
        StartDeal(M::SplitDeck);
        RecordCards(50);
        // Fifty cards leave both piles in place, so what is missing afterwards was taken away by
        // the 51st card.
        EXPECT_TRUE(view[E::OwnPile].shown && view[E::PartnerPile].shown);
        // Set just before the 51st card, whose recording reads it; the fifty cards before are
        // dealt under whatever owner the state held.
        state.flipOwner = row.flipOwner;

        recordDealtCard(state, view, 51);

        EXPECT_TRUE(isCardDealt(state, 51));
        EXPECT_EQ(view[E::OwnPile], (ElementState{1054, row.deck1Stays, row.deck1Stays}));
        EXPECT_EQ(view[E::PartnerPile], (ElementState{1054, row.deck2Stays, row.deck2Stays}));
        EXPECT_TRUE(view[E::FlipButton].enabled);
    }
}

// The stack's last picture change is at position 48 and its removal at 52, so position 51 makes no
// view call at all. The owner is set to Local to show that the split deck's rule does not leak
// into this mode.
TEST_F(DeckFixture, FiftyFirstCardOfTheOneDeckLeavesThePilesAlone) {
    StartDeal(M::OneDeck);
    state.flipOwner = O::Local;
    RecordCards(50);
    view.clearCalls();
    recordDealtCard(state, view, 51);
    EXPECT_TRUE(view.calls.empty());
    EXPECT_TRUE(view[E::Deck].shown);
}

// A number is stored with no check of range or repetition; 0 alone takes no slot, because 0 is
// what marks a slot as empty.
TEST_F(DeckFixture, PartnersNumbersAreRecordedAsTheyCome) {
    struct Row {
        const char* what;
        std::int32_t n;
        bool stored;
    };
    const std::vector<Row> rows = {
        {"zero", 0, false},         {"a duplicate", 7, true}, {"just above", 53, true},
        {"out of range", 99, true}, {"negative", -5, true},   {"INT_MIN", INT_MIN, true},
        {"INT_MAX", INT_MAX, true},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.what);
        // Fourteen cards out, so the next deal position is the one that thins the stack.
        StartDeal(M::OneDeck);
        // Deals 1 to 14, which also makes the 7 of the second row a duplicate.
        RecordCards(14);

        recordDealtCard(state, view, row.n);

        auto filled = FilledSlots(state);
        ASSERT_EQ(filled.size(), row.stored ? 15u : 14u);
        if (row.stored) {
            EXPECT_EQ(filled.back(), row.n);
        }
        EXPECT_TRUE(FilledSlotsFormOneRun(state));
        // The picture change of position 15 happens whether or not the number took a slot.
        EXPECT_EQ(view[E::Deck].picture, 1055);

        // A number that took no slot leaves the next card at the same position, and then the
        // stack changes again at 15; after a stored one the next card is 16 and nothing changes.
        view.clearCalls();
        // With 14 stored, card 30 lands on position 15 and touches the stack; with 15 stored it
        // lands on 16, where no limit lies.
        recordDealtCard(state, view, 30);
        EXPECT_EQ(view.touched(E::Deck), !row.stored);
    }
}

// The position is counted from the filled slots, so sixty zeros, more than a whole deck, all
// arrive at position 1: the stack keeps its full picture and the end of the deck is not reached.
TEST_F(DeckFixture, RecordingZeroNeverAdvancesTheDeal) {
    StartDeal(M::OneDeck);
    for (int i = 0; i < 60; ++i)
        recordDealtCard(state, view, 0);
    EXPECT_TRUE(FilledSlots(state).empty());
    EXPECT_TRUE(view[E::Deck].shown);
    EXPECT_EQ(view[E::Deck].picture, 1056);
}

// Feeds a long run of arbitrary numbers and checks the record after each one, so a failure stops
// at the first number that breaks it. The fixed seed repeats the same engine output on each run,
// though the distribution may map it differently in another standard library.
TEST_F(DeckFixture, GarbageFromAPartnerStaysInsideTheRecord) {
    std::mt19937 garbage(20240611);
    std::uniform_int_distribution<std::int32_t> any(INT_MIN, INT_MAX);
    for (CardMode mode : {M::None, M::OneDeck, M::SplitDeck}) {
        SCOPED_TRACE("CardMode " + Name(mode));
        StartDeal(mode);
        state.flipOwner = O::Partner;
        std::vector<std::int32_t> sent;
        for (int i = 0; i < 100; ++i) {
            // One in five is a 0, the rest anything at all.
            std::int32_t n = garbage() % 5 == 0 ? 0 : any(garbage);
            sent.push_back(n);
            recordDealtCard(state, view, n);
            ASSERT_LE(FilledSlots(state).size(), 51u);
            ASSERT_TRUE(FilledSlotsFormOneRun(state));
        }
        // Works out by a plain rule what must remain: the first 51 non-zero numbers in the order
        // sent. A 0 drawn by the distribution itself is skipped by the same test as the deliberate
        // ones.
        std::vector<std::int32_t> expected;
        for (auto n : sent) {
            if (n != 0 && expected.size() < 51)
                expected.push_back(n);
        }
        EXPECT_EQ(FilledSlots(state), expected);
        // With 51 slots filled, whatever arrives next, 0 included, counts as the last card and
        // ends the deck.
        EXPECT_FALSE(view[E::FlipButton].enabled);
    }
}

// Fills all 52 slots, a state that dealing cannot reach since it stops at 51. With no empty slot
// to find, the call must leave each slot and the pending card unchanged, and still take the deck
// away.
TEST_F(DeckFixture, RecordThatWasFilledOutsideTheRulesIsNotOverrun) {
    StartDeal(M::OneDeck);
    state.dealtCards.fill(9);
    state.pendingCard = "12";
    recordDealtCard(state, view, 5);
    EXPECT_EQ(FilledSlots(state), std::vector<std::int32_t>(52, 9));
    EXPECT_EQ(state.pendingCard, "12");
    EXPECT_FALSE(view[E::Deck].shown);
}

// A draw becomes a card as draw % 52 + 1: 103 leaves 51 and gives 52, and 2147483647 leaves 23 and
// gives 24. The last row is the largest 32-bit signed value, where adding before taking the
// remainder would overflow.
TEST(pickUndealtCard, MapsEachDrawOntoACardNumber) {
    struct Row {
        std::int32_t draw;
        const char* card;
    };
    const std::vector<Row> rows = {
        {0, "1"}, {51, "52"}, {52, "1"}, {103, "52"}, {2147483647, "24"},
    };
    DeckState state;
    for (const auto& row : rows) {
        // A single scripted draw is enough, as no card is dealt; the state can be shared by the
        // rows because picking records nothing.
        ScriptedRandom random{row.draw};
        EXPECT_EQ(pickUndealtCard(state, random), row.card) << "draw " << row.draw;
    }
}

TEST(pickUndealtCard, DrawsAgainUntilACardIsFreeAndRecordsNothing) {
    DeckState state;
    RecordingView view;
    resetDeck(state, view);
    // Leaves out 37, so 51 cards are recorded. Card 52 is stored here: it is the 51st to arrive,
    // and the rule about the last card goes by position, not by number.
    for (std::int32_t n = 1; n <= 52; ++n) {
        if (n != 37)
            recordDealtCard(state, view, n);
    }
    const auto before = state.dealtCards;
    // Three draws land on dealt cards (1, 52 and 24) before one lands on 37.
    ScriptedRandom random{0, 51, 2147483647, 36 + 52 * 1000};

    // The fourth draw is 52036, which leaves 36 and so gives card 37. Picking must go on past the
    // three dealt cards and take no draw beyond the one that succeeds.
    EXPECT_EQ(pickUndealtCard(state, random), "37");
    EXPECT_EQ(random.drawsTaken(), 4u);
    EXPECT_EQ(state.dealtCards, before);
}

// With 51 cards dealt, just one number in 52 is accepted, so this shows that redrawing gets there
// with the real generator too. The missing cards are both ends of the range and one in the middle.
TEST(pickUndealtCard, FindsTheLastFreeCardWithTheRealGenerator) {
    for (std::int32_t missing : {1, 26, 52}) {
        DeckState state;
        RecordingView view;
        for (std::int32_t n = 1; n <= 52; ++n) {
            if (n != missing)
                recordDealtCard(state, view, n);
        }
        StdRandomSource random;
        // Seeding with the missing number keeps each round repeatable.
        random.seed(static_cast<std::uint32_t>(missing));
        EXPECT_EQ(pickUndealtCard(state, random), toText(missing));
    }
}

// What resetDeck sets, and only that: the calls as a set.
std::vector<Call> ExpectedResetCalls(bool oneDeck) {
    // A Call carries one integer for its value, be it a picture number or a yes or no, so flags
    // are written as 1 and 0.
    auto flag = [](bool b) { return b ? 1 : 0; };
    // Both layouts are addressed on each reset: the one in use is shown and enabled, the other
    // hidden and disabled, so a change of mode leaves nothing of the old layout behind. The flip
    // button is enabled but not shown, since showing it is no part of a reset.
    std::vector<Call> calls = {
        {Kind::Shown, E::Deck, flag(oneDeck)},
        {Kind::Enabled, E::Deck, flag(oneDeck)},
        {Kind::Shown, E::FaceUpCard, 0},
        {Kind::Shown, E::OwnPile, flag(!oneDeck)},
        {Kind::Enabled, E::OwnPile, flag(!oneDeck)},
        {Kind::Shown, E::PartnerPile, flag(!oneDeck)},
        {Kind::Enabled, E::PartnerPile, flag(!oneDeck)},
        {Kind::Shown, E::OwnCard, 0},
        {Kind::Shown, E::PartnerCard, 0},
        {Kind::Enabled, E::FlipButton, 1},
    };
    // Pictures are set just for the layout in use: the single stack gets its full picture 1056,
    // the two half decks 1054 each.
    if (oneDeck) {
        calls.push_back({Kind::Picture, E::Deck, 1056});
    } else {
        calls.push_back({Kind::Picture, E::OwnPile, 1054});
        calls.push_back({Kind::Picture, E::PartnerPile, 1054});
    }
    // Sorted to match sortedCalls, which leaves resetDeck free to make its calls in any order.
    std::sort(calls.begin(), calls.end());
    return calls;
}

// Starts from a table in mid-deal and compares the complete list of calls, so an extra call fails
// the test as surely as a missing one. Mode None gets the split deck's layout, which is why the
// split deck is the fallback and not a case of its own.
TEST(resetDeck, LaysOutOneDeckForOneDeckAndTheSplitDeckForEveryOtherMode) {
    struct Row {
        CardMode mode;
        bool oneDeck;
    };
    const std::vector<Row> rows = {{M::None, false}, {M::OneDeck, true}, {M::SplitDeck, false}};
    for (const auto& row : rows) {
        SCOPED_TRACE("CardMode " + Name(row.mode));
        DeckState state;
        state.mode = row.mode;
        state.flipOwner = O::Partner;
        state.pendingCard = "17";
        RecordingView view;
        for (std::int32_t n = 1; n <= 20; ++n)
            recordDealtCard(state, view, n);
        // Mid-deal faces on the table, and a flip button that is hidden for now.
        view.at(E::FaceUpCard) = {1016, true, false};
        view.at(E::OwnCard) = {1001, true, false};
        view.at(E::PartnerCard) = {1002, true, false};
        view.at(E::FlipButton) = {std::nullopt, false, false};
        view.clearCalls();

        resetDeck(state, view);

        // The record is emptied, while mode, flip owner and pending card, checked at the end, must
        // come through unchanged.
        EXPECT_TRUE(FilledSlots(state).empty());
        EXPECT_EQ(view.sortedCalls(), ExpectedResetCalls(row.oneDeck));
        EXPECT_EQ(view.showTableCalls, 0);
        // The faces are hidden without being cleared: each keeps its old picture until showCard
        // sets a new one.
        EXPECT_EQ(view[E::FaceUpCard].picture, 1016);
        EXPECT_EQ(view[E::OwnCard].picture, 1001);
        EXPECT_EQ(view[E::PartnerCard].picture, 1002);
        EXPECT_FALSE(view[E::FlipButton].shown);
        EXPECT_EQ(state.mode, row.mode);
        EXPECT_EQ(state.flipOwner, O::Partner);
        EXPECT_EQ(state.pendingCard, "17");
    }
}

TEST(resetDeck, BringsTheDeckBackOverTheDiceWithoutHidingThem) {
    for (CardMode mode : {M::OneDeck, M::SplitDeck}) {
        SCOPED_TRACE("CardMode " + Name(mode));
        DeckState state;
        state.mode = mode;
        RecordingView view;
        view.at(E::FirstDie) = {1059, true, false};
        view.at(E::SecondDie) = {1061, true, false};
        view.at(E::RollButton) = {std::nullopt, true, true};
        // A copy of the three elements before the reset, to be compared whole afterwards. Hiding
        // the dice belongs to setUpCardTable, not to resetDeck.
        const auto dice = std::vector{view[E::FirstDie], view[E::SecondDie], view[E::RollButton]};

        resetDeck(state, view);

        EXPECT_EQ((std::vector{view[E::FirstDie], view[E::SecondDie], view[E::RollButton]}), dice);
        const auto pile = mode == M::OneDeck ? E::Deck : E::OwnPile;
        EXPECT_TRUE(view[pile].shown);
        EXPECT_TRUE(view[pile].enabled);
    }
}

// showCard over the card mode, the owner of the card and the card text.
struct ShowCardCase {
    CardMode mode;
    FlipOwner owner;
    const char* text;
};

// GoogleTest uses this operator to print the parameter of a failing case, which would otherwise
// appear as raw bytes.
std::ostream& operator<<(std::ostream& out, const ShowCardCase& c) {
    return out << "CardMode " << Name(c.mode) << ", FlipOwner " << Name(c.owner) << ", card \""
               << c.text << "\"";
}

// An empty optional means no change: the target keeps its earlier face, or the record gains
// nothing.
struct CardTextExpectation {
    std::optional<int> face;            // the face the target shows afterwards, if it changes
    std::optional<std::int32_t> stored; // what the record gains
    const char* error;                  // the conversion error, or nullptr
};

// Looks up what a text should lead to. A face is 999 plus the card number, so 1 gives 1000 and 52
// gives 1051. 53 has no face but is still stored, and 0 does neither. The text must be one of the
// six rows, so a text added to AllShowCardCases needs a row here too.
CardTextExpectation ForText(std::string_view text) {
    struct Row {
        std::string_view text;
        CardTextExpectation expect;
    };
    static const std::vector<Row> rows = {
        {"1", {1000, 1, nullptr}},
        {"52", {1051, 52, nullptr}},
        {"0", {std::nullopt, std::nullopt, nullptr}},
        {"53", {std::nullopt, 53, nullptr}},
        {"abc", {std::nullopt, std::nullopt, "'abc' is not a valid integer value"}},
        {"", {std::nullopt, std::nullopt, "'' is not a valid integer value"}},
    };
    return std::find_if(rows.begin(), rows.end(), [&](const Row& r) { return r.text == text; })
        ->expect;
}

// Where a card lands: one deck on the face-up card for either owner, the split deck on the
// owner's own place.
std::optional<E> TargetFor(CardMode mode, FlipOwner owner) {
    // One deck has a single place for the face, so the owner is not looked at; in mode None no
    // place shows the card, though it is still recorded.
    if (mode == M::OneDeck)
        return E::FaceUpCard;
    if (mode == M::SplitDeck)
        return owner == O::Local ? E::OwnCard : E::PartnerCard;
    return std::nullopt;
}

class ShowCardTable : public ::testing::TestWithParam<ShowCardCase> {};

// Runs one showCard call from a prepared table and derives each expected result from the case: the
// text gives face, record and error, the mode and owner give the place and the turn.
TEST_P(ShowCardTable, ShowsRecordsAndPassesTheTurn) {
    const auto& c = GetParam();
    const auto expect = ForText(c.text);
    const auto target = TargetFor(c.mode, c.owner);

    DeckState state;
    state.mode = c.mode;
    state.flipOwner = c.owner;
    RecordingView view;
    SoundLog sound;
    // Three cards put the tested one at position 4, well away from the positions where piles
    // change, so the check at the end can demand that no pile is touched.
    for (std::int32_t n : {10, 11, 12})
        recordDealtCard(state, view, n);
    // Earlier faces on the table, hidden; the flip button in the state the turn will change.
    view.at(E::FaceUpCard) = {1030, false, false};
    view.at(E::OwnCard) = {1031, false, false};
    view.at(E::PartnerCard) = {1032, false, false};
    // Chosen as the opposite of what the split deck's turn change should leave, so a missing
    // change shows up for either owner.
    const bool flipBefore = c.owner == O::Local;
    view.at(E::FlipButton) = {std::nullopt, true, flipBefore};
    const auto before = view.elements;
    view.clearCalls();

    std::optional<std::string> error;
    try {
        showCard(state, view, sound, c.text);
    } catch (const PlatformError& e) {
        error = e.what();
    }

    // The text is converted before anything else happens, so a bad one leaves no trace: no sound,
    // no view call and no new slot.
    if (expect.error) {
        EXPECT_EQ(error, expect.error);
        EXPECT_TRUE(sound.embedded.empty());
        EXPECT_TRUE(view.calls.empty());
        EXPECT_EQ(FilledSlots(state), (std::vector<std::int32_t>{10, 11, 12}));
        return;
    }
    ASSERT_EQ(error, std::nullopt);
    // The sound is played once for each text that converts, even for 0 and 53, which have no face.
    EXPECT_EQ(sound.embedded, std::vector<int>{1066});

    auto stored = std::vector<std::int32_t>{10, 11, 12};
    if (expect.stored)
        stored.push_back(*expect.stored);
    EXPECT_EQ(FilledSlots(state), stored);

    for (auto place : {E::FaceUpCard, E::OwnCard, E::PartnerCard}) {
        SCOPED_TRACE(ElementName(place));
        auto wanted = before[static_cast<std::size_t>(place)];
        // In mode None the target is empty and equals no place, so all three must stay untouched.
        // Otherwise the target is shown even for 0 or 53, and then with its earlier picture.
        if (place == target) {
            wanted.shown = true;
            if (expect.face)
                wanted.picture = *expect.face;
        } else {
            EXPECT_FALSE(view.touched(place));
        }
        EXPECT_EQ(view[place], wanted);
    }

    // In the split deck the turn goes to the other side: a card of the partner's enables the local
    // flip button, a card of one's own disables it. The other modes leave the button alone.
    const bool flipAfter = c.mode == M::SplitDeck ? c.owner == O::Partner : flipBefore;
    EXPECT_EQ(view[E::FlipButton].enabled, flipAfter);
    EXPECT_TRUE(view[E::FlipButton].shown);
    for (auto other : {E::Deck, E::OwnPile, E::PartnerPile, E::ShuffleButton, E::FirstDie,
                       E::SecondDie, E::RollButton})
        EXPECT_FALSE(view.touched(other)) << ElementName(other);
}

// Three modes, two owners and six texts make 36 cases.
std::vector<ShowCardCase> AllShowCardCases() {
    std::vector<ShowCardCase> cases;
    for (CardMode mode : {M::None, M::OneDeck, M::SplitDeck})
        for (FlipOwner owner : {O::Local, O::Partner})
            for (const char* text : {"1", "52", "0", "53", "abc", ""})
                cases.push_back({mode, owner, text});
    return cases;
}

INSTANTIATE_TEST_SUITE_P(ModesOwnersAndTexts, ShowCardTable,
                         ::testing::ValuesIn(AllShowCardCases()));

// The partner's card enables the flip button as the turn passes, and the end of the deck disables
// it. Done the other way round, the button would stay enabled with no card left to flip.
TEST(showCard, EndOfTheDeckComesAfterTheTurnChange) {
    DeckState state;
    state.mode = M::SplitDeck;
    RecordingView view;
    SoundLog sound;
    resetDeck(state, view);
    for (std::int32_t n = 1; n <= 51; ++n)
        recordDealtCard(state, view, n);
    view.at(E::FlipButton).enabled = false;
    state.flipOwner = O::Partner;

    showCard(state, view, sound, "52");

    EXPECT_EQ(view[E::PartnerCard], (ElementState{1051, true, false}));
    EXPECT_FALSE(view[E::FlipButton].enabled);
    EXPECT_FALSE(view[E::PartnerPile].shown);
}

TEST(showCard, ZeroStillCountsAtItsDealPosition) {
    // A 0 takes no slot, yet the record's rules run for the position it arrived at.
    DeckState state;
    state.mode = M::OneDeck;
    RecordingView view;
    SoundLog sound;
    resetDeck(state, view);
    for (std::int32_t n = 1; n <= 51; ++n)
        recordDealtCard(state, view, n);

    // With 51 slots filled the 0 arrives at position 52, so the deck ends just as it would for a
    // real card. The face-up card is shown as well, though a 0 gives it no new picture.
    showCard(state, view, sound, "0");

    EXPECT_EQ(view[E::Deck], (ElementState{1052, false, false}));
    EXPECT_FALSE(view[E::FlipButton].enabled);
    EXPECT_EQ(view[E::FaceUpCard].shown, true);
    EXPECT_EQ(FilledSlots(state).size(), 51u);
}

// Two tables dealing a whole deck between them, each flip confirmed as the exchange does it:
// the partner shows the card as its partner's, then the flipper as its own.
class TwoTables : public ::testing::Test {
protected:
    // What one player's program holds; the two sides share nothing but the card numbers that Flip
    // hands across.
    struct Side {
        DeckState state;
        RecordingView view;
        SoundLog sound;
        StdRandomSource random;
    };

    // setUpCardTable seeds each generator from the same fixed source, so the second has to be
    // seeded anew afterwards; done earlier, that seed would be overwritten.
    void SetUpBoth(CardMode mode) {
        for (auto* side : {&a, &b}) {
            side->state.mode = mode;
            setUpCardTable(side->state, side->view, side->random, seeds);
        }
        b.random.seed(seeds.value + 1); // the two programs draw differently
    }

    // Returns the card number flipped.
    std::int32_t Flip(Side& flipper, Side& partner) {
        // The flipper checks the draw against its own record alone. That is enough as long as both
        // records hold the same cards, which the tests compare at the end.
        flipper.state.pendingCard = pickUndealtCard(flipper.state, flipper.random);
        // The owner must be set on each side before its showCard call, which reads it to choose
        // the place and to pass the turn: one flip is the partner's on one screen and local on the
        // other.
        partner.state.flipOwner = O::Partner;
        showCard(partner.state, partner.view, partner.sound, flipper.state.pendingCard);
        flipper.state.flipOwner = O::Local;
        showCard(flipper.state, flipper.view, flipper.sound, flipper.state.pendingCard);
        return toInt(flipper.state.pendingCard);
    }

    FixedSeed seeds{1234567};
    Side a;
    Side b;
};

TEST_F(TwoTables, OneDeckDealtByBothPlayersPassesEveryPicture) {
    SetUpBoth(M::OneDeck);
    std::vector<int> deckPictures;
    std::set<std::int32_t> shown;
    for (int k = 1; k <= 52; ++k) {
        SCOPED_TRACE("card " + std::to_string(k));
        // Cleared for each card, so the pictures gathered below are counted once.
        a.view.clearCalls();
        // Either player may flip in the one-deck table; here they happen to take three each.
        const std::int32_t n = (k / 3) % 2 == 0 ? Flip(a, b) : Flip(b, a);
        shown.insert(n);
        for (const auto& call : a.view.calls) {
            if (call.kind == Kind::Picture && call.element == E::Deck)
                deckPictures.push_back(call.value);
        }
        EXPECT_EQ(a.view[E::FaceUpCard], (ElementState{999 + n, true, false}));
        EXPECT_EQ(b.view[E::FaceUpCard], a.view[E::FaceUpCard]);
        EXPECT_EQ(a.view[E::Deck], b.view[E::Deck]);
    }
    // Each card is shown once on A's side, so each change of the stack is made exactly once.
    EXPECT_EQ(deckPictures, (std::vector<int>{1055, 1054, 1053, 1052}));
    // 52 different numbers prove that no card came twice, the last one included, which neither
    // record stores.
    EXPECT_EQ(shown.size(), 52u);
    // Compares slot by slot, so the order of the cards has to agree as well as their numbers.
    EXPECT_EQ(a.state.dealtCards, b.state.dealtCards);
    for (auto* side : {&a, &b}) {
        EXPECT_EQ(side->view[E::Deck], (ElementState{1052, false, false}));
        EXPECT_FALSE(side->view[E::FlipButton].enabled);
        EXPECT_EQ(side->sound.embedded, std::vector<int>(52, 1066));
    }
}

// Plays strict turns, with A taking the odd cards. Each flipper's button must be enabled before
// its flip; after it the flipper's is disabled and the partner's enabled, so the two screens agree
// on whose turn it is.
TEST_F(TwoTables, SplitDeckTurnsAlternateAndBothDecksEndTogether) {
    SetUpBoth(M::SplitDeck);
    for (int k = 1; k <= 52; ++k) {
        SCOPED_TRACE("card " + std::to_string(k));
        const bool aFlips = k % 2 == 1;
        Side& flipper = aFlips ? a : b;
        Side& partner = aFlips ? b : a;
        ASSERT_TRUE(flipper.view[E::FlipButton].enabled);
        const std::int32_t n = Flip(flipper, partner);
        EXPECT_EQ(flipper.view[E::OwnCard], (ElementState{999 + n, true, false}));
        EXPECT_EQ(partner.view[E::PartnerCard], (ElementState{999 + n, true, false}));
        // The last card is excepted: it ends the deck on both sides, and neither button is left
        // enabled.
        if (k < 52) {
            EXPECT_FALSE(flipper.view[E::FlipButton].enabled);
            EXPECT_TRUE(partner.view[E::FlipButton].enabled);
        }
        if (k == 51) {
            // A turned up the 51st card: its own pile goes, and on B's screen A's pile.
            EXPECT_FALSE(a.view[E::OwnPile].shown);
            EXPECT_TRUE(a.view[E::PartnerPile].shown);
            EXPECT_FALSE(b.view[E::PartnerPile].shown);
            EXPECT_TRUE(b.view[E::OwnPile].shown);
        }
    }
    EXPECT_EQ(a.state.dealtCards, b.state.dealtCards);
    for (auto* side : {&a, &b}) {
        for (auto pile : {E::Deck, E::OwnPile, E::PartnerPile})
            EXPECT_FALSE(side->view[pile].shown) << ElementName(pile);
        EXPECT_FALSE(side->view[E::FlipButton].enabled);
        // The shuffle button outlives the deck, so either player can still reach it when no cards
        // are left.
        EXPECT_TRUE(side->view[E::ShuffleButton].enabled);
    }
}

// Begins with the dice out and an old deal of 30 cards, then checks the whole hand-over: the
// generator is seeded, the catalogue built, the dice hidden, the deck reset and the table shown
// once.
TEST(setUpCardTable, ReplacesTheDiceWithAFreshDealInTheChosenMode) {
    for (CardMode mode : {M::OneDeck, M::SplitDeck}) {
        SCOPED_TRACE("CardMode " + Name(mode));
        DeckState state;
        state.mode = mode;
        state.flipOwner = O::Local;
        state.pendingCard = "40";
        RecordingView view;
        for (std::int32_t n = 1; n <= 30; ++n)
            recordDealtCard(state, view, n);
        view.at(E::FirstDie) = {1060, true, false};
        view.at(E::SecondDie) = {1058, true, false};
        view.at(E::RollButton) = {std::nullopt, true, true};
        view.at(E::FlipButton) = {std::nullopt, false, false};
        view.at(E::ShuffleButton) = {std::nullopt, false, false};
        ScriptedRandom random;
        FixedSeed seeds(424242);

        setUpCardTable(state, view, random, seeds);

        // The seed is taken from the source exactly once, and no number is drawn during set-up, so
        // the first draw after the seeding is left for the first pick.
        EXPECT_EQ(random.seeds, std::vector<std::uint32_t>{424242});
        EXPECT_EQ(random.drawsTaken(), 0u);
        EXPECT_EQ(state.catalogue[51].suit, "Mines");
        EXPECT_EQ(state.catalogue[51].rank, 13);
        EXPECT_EQ(view.showTableCalls, 1);
        // The dice are hidden and disabled but keep their last faces.
        EXPECT_EQ(view[E::FirstDie], (ElementState{1060, false, false}));
        EXPECT_EQ(view[E::SecondDie], (ElementState{1058, false, false}));
        EXPECT_EQ(view[E::RollButton], (ElementState{std::nullopt, false, false}));
        EXPECT_TRUE(FilledSlots(state).empty());
        // Here the flip button is shown as well as enabled; resetDeck by itself just enables it.
        EXPECT_EQ(view[E::FlipButton], (ElementState{std::nullopt, true, true}));
        EXPECT_EQ(view[E::ShuffleButton], (ElementState{std::nullopt, true, true}));
        if (mode == M::OneDeck) {
            EXPECT_EQ(view[E::Deck], (ElementState{1056, true, true}));
            EXPECT_FALSE(view[E::OwnPile].shown || view[E::PartnerPile].shown);
        } else {
            EXPECT_EQ(view[E::OwnPile], (ElementState{1054, true, true}));
            EXPECT_EQ(view[E::PartnerPile], (ElementState{1054, true, true}));
            EXPECT_FALSE(view[E::Deck].shown);
        }
        EXPECT_EQ(state.mode, mode);
        EXPECT_EQ(state.flipOwner, O::Local);
        EXPECT_EQ(state.pendingCard, "40");
    }
}

} // namespace
} // namespace pellory

namespace pellory {
namespace {

// Both programs set up their tables within the same second when the partner's choice arrives:
// seeded from the clock they drew the same cards, and either player could foresee the other's.
TEST(setUpCardTable, TwoTablesSetUpAtOnceDrawApart) {
    // One source serves both sides, so it has to give a different seed each time it is asked, even
    // when asked twice in quick succession.
    EntropySeedSource seeds;
    std::vector<std::vector<Text>> draws;
    for (int side = 0; side < 2; ++side) {
        DeckState state;
        RecordingView view;
        StdRandomSource random;
        state.mode = M::OneDeck;
        setUpCardTable(state, view, random, seeds);
        std::vector<Text>& cards = draws.emplace_back();
        // The picks are not recorded, so a card may come twice among the eight. A longer run is
        // compared because two different sequences can easily start with the same card, whereas
        // equal seeds would agree in all eight.
        for (int i = 0; i < 8; ++i)
            cards.push_back(pickUndealtCard(state, random));
    }
    EXPECT_NE(draws[0], draws[1]) << "the two tables draw the same eight cards";
}

} // namespace
} // namespace pellory
