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
using E = TableElement;

std::vector<std::int32_t> FilledSlots(const DeckState& state) {
    std::vector<std::int32_t> filled;
    for (auto slot : state.DealtCards) {
        if (slot != 0)
            filled.push_back(slot);
    }
    return filled;
}

// The filled slots must be one run from the first slot: the next card goes after them.
bool FilledSlotsFormOneRun(const DeckState& state) {
    auto firstEmpty = std::find(state.DealtCards.begin(), state.DealtCards.end(), 0);
    return std::all_of(firstEmpty, state.DealtCards.end(), [](auto s) { return s == 0; });
}

// A table freshly reset in one mode, with a way to record cards as the window would.
class DeckFixture : public ::testing::Test {
protected:
    void StartDeal(std::int32_t mode) {
        state.CardMode = mode;
        ResetDeck(state, view);
        view.clearCalls();
    }
    void RecordCards(std::int32_t count, std::int32_t first = 1) {
        for (std::int32_t i = 0; i < count; ++i)
            RecordDealtCard(state, view, first + i);
    }

    DeckState state;
    RecordingView view;
};

TEST(CardCatalogue, EntryOfEachCardNumberHoldsItsSuitAndRank) {
    DeckState state;
    BuildCardCatalogue(state);

    struct Row {
        int card;
        std::string_view suit;
        std::int32_t rank;
    };
    const std::vector<Row> rows = {
        {1, "Spades", 1}, {13, "Spades", 13}, {14, "Hearts", 1}, {26, "Hearts", 13},
        {27, "Clubs", 1}, {39, "Clubs", 13},  {40, "Mines", 1},  {52, "Mines", 13},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.card);
        const auto& entry = state.CardCatalogue[static_cast<std::size_t>(row.card - 1)];
        EXPECT_EQ(entry.suit, row.suit);
        EXPECT_EQ(entry.rank, row.rank);
    }
    // No entry left unfilled and no card named twice.
    std::set<std::pair<std::string_view, std::int32_t>> names;
    for (const auto& entry : state.CardCatalogue)
        names.insert({entry.suit, entry.rank});
    EXPECT_EQ(names.size(), 52u);
}

TEST(CardCatalogue, EachCardIsSpokenByItsRankAndSuitWithMinesAsDiamonds) {
    DeckState state;
    EXPECT_EQ(SpokenCardName(state.CardCatalogue[0]), "") << "before the catalogue is built";
    BuildCardCatalogue(state);
    const std::vector<std::pair<int, const char*>> rows = {
        {1, "ace of spades"},    {10, "ten of spades"},    {11, "jack of spades"},
        {17, "four of hearts"},  {38, "queen of clubs"},   {39, "king of clubs"},
        {40, "ace of diamonds"}, {52, "king of diamonds"},
    };
    for (const auto& [card, spoken] : rows)
        EXPECT_EQ(SpokenCardName(state.CardCatalogue[static_cast<std::size_t>(card - 1)]), spoken)
            << card;
    std::set<Text> all;
    for (const auto& entry : state.CardCatalogue)
        all.insert(SpokenCardName(entry));
    EXPECT_EQ(all.size(), 52u) << "every card has a name of its own";
}

TEST_F(DeckFixture, OneDeckStackThinsAtItsFourPositionsAndGoesAtTheEnd) {
    StartDeal(1);
    // Deck picture after each count of cards shown since the reset.
    auto expectedPicture = [](int shown) {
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
    const std::set<int> changes = {15, 26, 40, 48};

    for (int k = 1; k <= 52; ++k) {
        SCOPED_TRACE("deal position " + std::to_string(k));
        view.clearCalls();
        RecordDealtCard(state, view, k);
        EXPECT_EQ(view[E::Deck].picture, expectedPicture(k));
        const bool pictureSet =
            std::any_of(view.calls.begin(), view.calls.end(), [](const Call& c) {
                return c.kind == Kind::Picture && c.element == E::Deck;
            });
        EXPECT_EQ(pictureSet, changes.contains(k));
        if (k < 52) {
            EXPECT_TRUE(view[E::Deck].shown);
            EXPECT_TRUE(view[E::Deck].enabled);
            EXPECT_TRUE(view[E::FlipButton].enabled);
        }
    }
    EXPECT_EQ(view[E::Deck], (ElementState{1052, false, false}));
    EXPECT_FALSE(view[E::FlipButton].enabled);
}

TEST_F(DeckFixture, FiftySecondCardIsShownButNotStoredAndEndsTheDeck) {
    for (std::int32_t mode : {0, 1, 2}) {
        SCOPED_TRACE("CardMode " + std::to_string(mode));
        StartDeal(mode);
        view.at(E::ShuffleButton) = {std::nullopt, true, true};
        RecordCards(51);
        view.clearCalls();

        RecordDealtCard(state, view, 52);

        EXPECT_EQ(FilledSlots(state).size(), 51u);
        EXPECT_FALSE(IsCardDealt(state, 52));
        for (auto pile : {E::Deck, E::Deck1, E::Deck2}) {
            SCOPED_TRACE(ElementName(pile));
            EXPECT_FALSE(view[pile].shown);
            EXPECT_FALSE(view[pile].enabled);
        }
        EXPECT_FALSE(view[E::FlipButton].enabled);
        EXPECT_EQ(view[E::ShuffleButton], (ElementState{std::nullopt, true, true}));
        EXPECT_FALSE(view.touched(E::CardUp));
        EXPECT_FALSE(view.touched(E::CardUp1));
        EXPECT_FALSE(view.touched(E::CardUp2));
    }
}

TEST_F(DeckFixture, FiftyFirstCardOfTheSplitDeckTakesAwayTheFlippersPile) {
    struct Row {
        std::int32_t flipOwner;
        bool deck1Stays;
        bool deck2Stays;
    };
    const std::vector<Row> rows = {{1, false, true}, {2, true, false}};
    for (const auto& row : rows) {
        SCOPED_TRACE("FlipOwner " + std::to_string(row.flipOwner));
        StartDeal(2);
        RecordCards(50);
        EXPECT_TRUE(view[E::Deck1].shown && view[E::Deck2].shown);
        state.FlipOwner = row.flipOwner;

        RecordDealtCard(state, view, 51);

        EXPECT_TRUE(IsCardDealt(state, 51));
        EXPECT_EQ(view[E::Deck1], (ElementState{1054, row.deck1Stays, row.deck1Stays}));
        EXPECT_EQ(view[E::Deck2], (ElementState{1054, row.deck2Stays, row.deck2Stays}));
        EXPECT_TRUE(view[E::FlipButton].enabled);
    }
}

TEST_F(DeckFixture, FiftyFirstCardOfTheOneDeckLeavesThePilesAlone) {
    StartDeal(1);
    state.FlipOwner = 1;
    RecordCards(50);
    view.clearCalls();
    RecordDealtCard(state, view, 51);
    EXPECT_TRUE(view.calls.empty());
    EXPECT_TRUE(view[E::Deck].shown);
}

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
        StartDeal(1);
        RecordCards(14);

        RecordDealtCard(state, view, row.n);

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
        RecordDealtCard(state, view, 30);
        EXPECT_EQ(view.touched(E::Deck), !row.stored);
    }
}

TEST_F(DeckFixture, RecordingZeroNeverAdvancesTheDeal) {
    StartDeal(1);
    for (int i = 0; i < 60; ++i)
        RecordDealtCard(state, view, 0);
    EXPECT_TRUE(FilledSlots(state).empty());
    EXPECT_TRUE(view[E::Deck].shown);
    EXPECT_EQ(view[E::Deck].picture, 1056);
}

TEST_F(DeckFixture, GarbageFromAPartnerStaysInsideTheRecord) {
    std::mt19937 garbage(20240611);
    std::uniform_int_distribution<std::int32_t> any(INT_MIN, INT_MAX);
    for (std::int32_t mode : {0, 1, 2}) {
        SCOPED_TRACE("CardMode " + std::to_string(mode));
        StartDeal(mode);
        state.FlipOwner = 2;
        std::vector<std::int32_t> sent;
        for (int i = 0; i < 100; ++i) {
            // One in five is a 0, the rest anything at all.
            std::int32_t n = garbage() % 5 == 0 ? 0 : any(garbage);
            sent.push_back(n);
            RecordDealtCard(state, view, n);
            ASSERT_LE(FilledSlots(state).size(), 51u);
            ASSERT_TRUE(FilledSlotsFormOneRun(state));
        }
        std::vector<std::int32_t> expected;
        for (auto n : sent) {
            if (n != 0 && expected.size() < 51)
                expected.push_back(n);
        }
        EXPECT_EQ(FilledSlots(state), expected);
        EXPECT_FALSE(view[E::FlipButton].enabled);
    }
}

TEST_F(DeckFixture, RecordThatWasFilledOutsideTheRulesIsNotOverrun) {
    StartDeal(1);
    state.DealtCards.fill(9);
    state.PendingCard = "12";
    RecordDealtCard(state, view, 5);
    EXPECT_EQ(FilledSlots(state), std::vector<std::int32_t>(52, 9));
    EXPECT_EQ(state.PendingCard, "12");
    EXPECT_FALSE(view[E::Deck].shown);
}

TEST(PickUndealtCard, MapsEachDrawOntoACardNumber) {
    struct Row {
        std::int32_t draw;
        const char* card;
    };
    const std::vector<Row> rows = {
        {0, "1"}, {51, "52"}, {52, "1"}, {103, "52"}, {2147483647, "24"},
    };
    DeckState state;
    for (const auto& row : rows) {
        ScriptedRandom random{row.draw};
        EXPECT_EQ(PickUndealtCard(state, random), row.card) << "draw " << row.draw;
    }
}

TEST(PickUndealtCard, DrawsAgainUntilACardIsFreeAndRecordsNothing) {
    DeckState state;
    RecordingView view;
    ResetDeck(state, view);
    for (std::int32_t n = 1; n <= 52; ++n) {
        if (n != 37)
            RecordDealtCard(state, view, n);
    }
    const auto before = state.DealtCards;
    // Three draws land on dealt cards (1, 52 and 24) before one lands on 37.
    ScriptedRandom random{0, 51, 2147483647, 36 + 52 * 1000};

    EXPECT_EQ(PickUndealtCard(state, random), "37");
    EXPECT_EQ(random.drawsTaken(), 4u);
    EXPECT_EQ(state.DealtCards, before);
}

TEST(PickUndealtCard, FindsTheLastFreeCardWithTheRealGenerator) {
    for (std::int32_t missing : {1, 26, 52}) {
        DeckState state;
        RecordingView view;
        for (std::int32_t n = 1; n <= 52; ++n) {
            if (n != missing)
                RecordDealtCard(state, view, n);
        }
        StdRandomSource random;
        random.seed(static_cast<std::uint32_t>(missing));
        EXPECT_EQ(PickUndealtCard(state, random), toText(missing));
    }
}

// What ResetDeck sets, and only that: the calls as a set.
std::vector<Call> ExpectedResetCalls(bool oneDeck) {
    auto flag = [](bool b) { return b ? 1 : 0; };
    std::vector<Call> calls = {
        {Kind::Shown, E::Deck, flag(oneDeck)},
        {Kind::Enabled, E::Deck, flag(oneDeck)},
        {Kind::Shown, E::CardUp, 0},
        {Kind::Shown, E::Deck1, flag(!oneDeck)},
        {Kind::Enabled, E::Deck1, flag(!oneDeck)},
        {Kind::Shown, E::Deck2, flag(!oneDeck)},
        {Kind::Enabled, E::Deck2, flag(!oneDeck)},
        {Kind::Shown, E::CardUp1, 0},
        {Kind::Shown, E::CardUp2, 0},
        {Kind::Enabled, E::FlipButton, 1},
    };
    if (oneDeck) {
        calls.push_back({Kind::Picture, E::Deck, 1056});
    } else {
        calls.push_back({Kind::Picture, E::Deck1, 1054});
        calls.push_back({Kind::Picture, E::Deck2, 1054});
    }
    std::sort(calls.begin(), calls.end());
    return calls;
}

TEST(ResetDeck, LaysOutOneDeckForModeOneAndTheSplitDeckForEveryOtherMode) {
    struct Row {
        std::int32_t mode;
        bool oneDeck;
    };
    const std::vector<Row> rows = {{0, false}, {1, true}, {2, false}, {3, false}};
    for (const auto& row : rows) {
        SCOPED_TRACE("CardMode " + std::to_string(row.mode));
        DeckState state;
        state.CardMode = row.mode;
        state.FlipOwner = 2;
        state.PendingCard = "17";
        RecordingView view;
        for (std::int32_t n = 1; n <= 20; ++n)
            RecordDealtCard(state, view, n);
        // Mid-deal faces on the table, and a flip button that is hidden for now.
        view.at(E::CardUp) = {1016, true, false};
        view.at(E::CardUp1) = {1001, true, false};
        view.at(E::CardUp2) = {1002, true, false};
        view.at(E::FlipButton) = {std::nullopt, false, false};
        view.clearCalls();

        ResetDeck(state, view);

        EXPECT_TRUE(FilledSlots(state).empty());
        EXPECT_EQ(view.sortedCalls(), ExpectedResetCalls(row.oneDeck));
        EXPECT_EQ(view.showTableCalls, 0);
        EXPECT_EQ(view[E::CardUp].picture, 1016);
        EXPECT_EQ(view[E::CardUp1].picture, 1001);
        EXPECT_EQ(view[E::CardUp2].picture, 1002);
        EXPECT_FALSE(view[E::FlipButton].shown);
        EXPECT_EQ(state.CardMode, row.mode);
        EXPECT_EQ(state.FlipOwner, 2);
        EXPECT_EQ(state.PendingCard, "17");
    }
}

TEST(ResetDeck, BringsTheDeckBackOverTheDiceWithoutHidingThem) {
    for (std::int32_t mode : {1, 2}) {
        SCOPED_TRACE("CardMode " + std::to_string(mode));
        DeckState state;
        state.CardMode = mode;
        RecordingView view;
        view.at(E::Dicey1) = {1059, true, false};
        view.at(E::Dicey2) = {1061, true, false};
        view.at(E::RollButton) = {std::nullopt, true, true};
        const auto dice = std::vector{view[E::Dicey1], view[E::Dicey2], view[E::RollButton]};

        ResetDeck(state, view);

        EXPECT_EQ((std::vector{view[E::Dicey1], view[E::Dicey2], view[E::RollButton]}), dice);
        const auto pile = mode == 1 ? E::Deck : E::Deck1;
        EXPECT_TRUE(view[pile].shown);
        EXPECT_TRUE(view[pile].enabled);
    }
}

// ShowCard over the card mode, the owner of the card and the card text.
struct ShowCardCase {
    std::int32_t mode;
    std::int32_t owner;
    const char* text;
};

std::ostream& operator<<(std::ostream& out, const ShowCardCase& c) {
    return out << "CardMode " << c.mode << ", FlipOwner " << c.owner << ", card \"" << c.text
               << "\"";
}

struct CardTextExpectation {
    std::optional<int> face;            // the face the target shows afterwards, if it changes
    std::optional<std::int32_t> stored; // what the record gains
    const char* error;                  // the conversion error, or nullptr
};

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

// Where a card lands: mode 1 on CardUp for either owner, mode 2 on the owner's own place.
std::optional<E> TargetFor(std::int32_t mode, std::int32_t owner) {
    if (mode == 1)
        return E::CardUp;
    if (mode == 2)
        return owner == 1 ? E::CardUp1 : E::CardUp2;
    return std::nullopt;
}

class ShowCardTable : public ::testing::TestWithParam<ShowCardCase> {};

TEST_P(ShowCardTable, ShowsRecordsAndPassesTheTurn) {
    const auto& c = GetParam();
    const auto expect = ForText(c.text);
    const auto target = TargetFor(c.mode, c.owner);

    DeckState state;
    state.CardMode = c.mode;
    state.FlipOwner = c.owner;
    RecordingView view;
    SoundLog sound;
    for (std::int32_t n : {10, 11, 12})
        RecordDealtCard(state, view, n);
    // Earlier faces on the table, hidden; the flip button in the state the turn will change.
    view.at(E::CardUp) = {1030, false, false};
    view.at(E::CardUp1) = {1031, false, false};
    view.at(E::CardUp2) = {1032, false, false};
    const bool flipBefore = c.owner == 1;
    view.at(E::FlipButton) = {std::nullopt, true, flipBefore};
    const auto before = view.elements;
    view.clearCalls();

    std::optional<std::string> error;
    try {
        ShowCard(state, view, sound, c.text);
    } catch (const PlatformError& e) {
        error = e.what();
    }

    if (expect.error) {
        EXPECT_EQ(error, expect.error);
        EXPECT_TRUE(sound.embedded.empty());
        EXPECT_TRUE(view.calls.empty());
        EXPECT_EQ(FilledSlots(state), (std::vector<std::int32_t>{10, 11, 12}));
        return;
    }
    ASSERT_EQ(error, std::nullopt);
    EXPECT_EQ(sound.embedded, std::vector<int>{1066});

    auto stored = std::vector<std::int32_t>{10, 11, 12};
    if (expect.stored)
        stored.push_back(*expect.stored);
    EXPECT_EQ(FilledSlots(state), stored);

    for (auto place : {E::CardUp, E::CardUp1, E::CardUp2}) {
        SCOPED_TRACE(ElementName(place));
        auto wanted = before[static_cast<std::size_t>(place)];
        if (place == target) {
            wanted.shown = true;
            if (expect.face)
                wanted.picture = *expect.face;
        } else {
            EXPECT_FALSE(view.touched(place));
        }
        EXPECT_EQ(view[place], wanted);
    }

    const bool flipAfter = c.mode == 2 ? c.owner == 2 : flipBefore;
    EXPECT_EQ(view[E::FlipButton].enabled, flipAfter);
    EXPECT_TRUE(view[E::FlipButton].shown);
    for (auto other :
         {E::Deck, E::Deck1, E::Deck2, E::ShuffleButton, E::Dicey1, E::Dicey2, E::RollButton})
        EXPECT_FALSE(view.touched(other)) << ElementName(other);
}

std::vector<ShowCardCase> AllShowCardCases() {
    std::vector<ShowCardCase> cases;
    for (std::int32_t mode : {0, 1, 2})
        for (std::int32_t owner : {1, 2})
            for (const char* text : {"1", "52", "0", "53", "abc", ""})
                cases.push_back({mode, owner, text});
    return cases;
}

INSTANTIATE_TEST_SUITE_P(ModesOwnersAndTexts, ShowCardTable,
                         ::testing::ValuesIn(AllShowCardCases()));

TEST(ShowCard, EndOfTheDeckComesAfterTheTurnChange) {
    DeckState state;
    state.CardMode = 2;
    RecordingView view;
    SoundLog sound;
    ResetDeck(state, view);
    for (std::int32_t n = 1; n <= 51; ++n)
        RecordDealtCard(state, view, n);
    view.at(E::FlipButton).enabled = false;
    state.FlipOwner = 2;

    ShowCard(state, view, sound, "52");

    EXPECT_EQ(view[E::CardUp2], (ElementState{1051, true, false}));
    EXPECT_FALSE(view[E::FlipButton].enabled);
    EXPECT_FALSE(view[E::Deck2].shown);
}

TEST(ShowCard, ZeroStillCountsAtItsDealPosition) {
    // A 0 takes no slot, yet the record's rules run for the position it arrived at.
    DeckState state;
    state.CardMode = 1;
    RecordingView view;
    SoundLog sound;
    ResetDeck(state, view);
    for (std::int32_t n = 1; n <= 51; ++n)
        RecordDealtCard(state, view, n);

    ShowCard(state, view, sound, "0");

    EXPECT_EQ(view[E::Deck], (ElementState{1052, false, false}));
    EXPECT_FALSE(view[E::FlipButton].enabled);
    EXPECT_EQ(view[E::CardUp].shown, true);
    EXPECT_EQ(FilledSlots(state).size(), 51u);
}

// Two tables dealing a whole deck between them, each flip confirmed as the exchange does it:
// the partner shows the card as its partner's, then the flipper as its own.
class TwoTables : public ::testing::Test {
protected:
    struct Side {
        DeckState state;
        RecordingView view;
        SoundLog sound;
        StdRandomSource random;
    };

    void SetUpBoth(std::int32_t mode) {
        for (auto* side : {&a, &b}) {
            side->state.CardMode = mode;
            SetUpCardTable(side->state, side->view, side->random, seeds);
        }
        b.random.seed(seeds.value + 1); // the two programs draw differently
    }

    // Returns the card number flipped.
    std::int32_t Flip(Side& flipper, Side& partner) {
        flipper.state.PendingCard = PickUndealtCard(flipper.state, flipper.random);
        partner.state.FlipOwner = 2;
        ShowCard(partner.state, partner.view, partner.sound, flipper.state.PendingCard);
        flipper.state.FlipOwner = 1;
        ShowCard(flipper.state, flipper.view, flipper.sound, flipper.state.PendingCard);
        return toInt(flipper.state.PendingCard);
    }

    FixedSeed seeds{1234567};
    Side a;
    Side b;
};

TEST_F(TwoTables, OneDeckDealtByBothPlayersPassesEveryPicture) {
    SetUpBoth(1);
    std::vector<int> deckPictures;
    std::set<std::int32_t> shown;
    for (int k = 1; k <= 52; ++k) {
        SCOPED_TRACE("card " + std::to_string(k));
        a.view.clearCalls();
        // Either player may flip in the one-deck table; here they happen to take three each.
        const std::int32_t n = (k / 3) % 2 == 0 ? Flip(a, b) : Flip(b, a);
        shown.insert(n);
        for (const auto& call : a.view.calls) {
            if (call.kind == Kind::Picture && call.element == E::Deck)
                deckPictures.push_back(call.value);
        }
        EXPECT_EQ(a.view[E::CardUp], (ElementState{999 + n, true, false}));
        EXPECT_EQ(b.view[E::CardUp], a.view[E::CardUp]);
        EXPECT_EQ(a.view[E::Deck], b.view[E::Deck]);
    }
    // Each card is shown once on A's side, so each change of the stack is made exactly once.
    EXPECT_EQ(deckPictures, (std::vector<int>{1055, 1054, 1053, 1052}));
    EXPECT_EQ(shown.size(), 52u);
    EXPECT_EQ(a.state.DealtCards, b.state.DealtCards);
    for (auto* side : {&a, &b}) {
        EXPECT_EQ(side->view[E::Deck], (ElementState{1052, false, false}));
        EXPECT_FALSE(side->view[E::FlipButton].enabled);
        EXPECT_EQ(side->sound.embedded, std::vector<int>(52, 1066));
    }
}

TEST_F(TwoTables, SplitDeckTurnsAlternateAndBothDecksEndTogether) {
    SetUpBoth(2);
    for (int k = 1; k <= 52; ++k) {
        SCOPED_TRACE("card " + std::to_string(k));
        const bool aFlips = k % 2 == 1;
        Side& flipper = aFlips ? a : b;
        Side& partner = aFlips ? b : a;
        ASSERT_TRUE(flipper.view[E::FlipButton].enabled);
        const std::int32_t n = Flip(flipper, partner);
        EXPECT_EQ(flipper.view[E::CardUp1], (ElementState{999 + n, true, false}));
        EXPECT_EQ(partner.view[E::CardUp2], (ElementState{999 + n, true, false}));
        if (k < 52) {
            EXPECT_FALSE(flipper.view[E::FlipButton].enabled);
            EXPECT_TRUE(partner.view[E::FlipButton].enabled);
        }
        if (k == 51) {
            // A turned up the 51st card: its own pile goes, and on B's screen A's pile.
            EXPECT_FALSE(a.view[E::Deck1].shown);
            EXPECT_TRUE(a.view[E::Deck2].shown);
            EXPECT_FALSE(b.view[E::Deck2].shown);
            EXPECT_TRUE(b.view[E::Deck1].shown);
        }
    }
    EXPECT_EQ(a.state.DealtCards, b.state.DealtCards);
    for (auto* side : {&a, &b}) {
        for (auto pile : {E::Deck, E::Deck1, E::Deck2})
            EXPECT_FALSE(side->view[pile].shown) << ElementName(pile);
        EXPECT_FALSE(side->view[E::FlipButton].enabled);
        EXPECT_TRUE(side->view[E::ShuffleButton].enabled);
    }
}

TEST(SetUpCardTable, ReplacesTheDiceWithAFreshDealInTheChosenMode) {
    for (std::int32_t mode : {1, 2}) {
        SCOPED_TRACE("CardMode " + std::to_string(mode));
        DeckState state;
        state.CardMode = mode;
        state.FlipOwner = 1;
        state.PendingCard = "40";
        RecordingView view;
        for (std::int32_t n = 1; n <= 30; ++n)
            RecordDealtCard(state, view, n);
        view.at(E::Dicey1) = {1060, true, false};
        view.at(E::Dicey2) = {1058, true, false};
        view.at(E::RollButton) = {std::nullopt, true, true};
        view.at(E::FlipButton) = {std::nullopt, false, false};
        view.at(E::ShuffleButton) = {std::nullopt, false, false};
        ScriptedRandom random;
        FixedSeed seeds(424242);

        SetUpCardTable(state, view, random, seeds);

        EXPECT_EQ(random.seeds, std::vector<std::uint32_t>{424242});
        EXPECT_EQ(random.drawsTaken(), 0u);
        EXPECT_EQ(state.CardCatalogue[51].suit, "Mines");
        EXPECT_EQ(state.CardCatalogue[51].rank, 13);
        EXPECT_EQ(view.showTableCalls, 1);
        EXPECT_EQ(view[E::Dicey1], (ElementState{1060, false, false}));
        EXPECT_EQ(view[E::Dicey2], (ElementState{1058, false, false}));
        EXPECT_EQ(view[E::RollButton], (ElementState{std::nullopt, false, false}));
        EXPECT_TRUE(FilledSlots(state).empty());
        EXPECT_EQ(view[E::FlipButton], (ElementState{std::nullopt, true, true}));
        EXPECT_EQ(view[E::ShuffleButton], (ElementState{std::nullopt, true, true}));
        if (mode == 1) {
            EXPECT_EQ(view[E::Deck], (ElementState{1056, true, true}));
            EXPECT_FALSE(view[E::Deck1].shown || view[E::Deck2].shown);
        } else {
            EXPECT_EQ(view[E::Deck1], (ElementState{1054, true, true}));
            EXPECT_EQ(view[E::Deck2], (ElementState{1054, true, true}));
            EXPECT_FALSE(view[E::Deck].shown);
        }
        EXPECT_EQ(state.CardMode, mode);
        EXPECT_EQ(state.FlipOwner, 1);
        EXPECT_EQ(state.PendingCard, "40");
    }
}

} // namespace
} // namespace pellory

namespace pellory {
namespace {

// Both programs set up their tables within the same second when the partner's choice arrives:
// seeded from the clock they drew the same cards, and either player could foresee the other's.
TEST(SetUpCardTable, TwoTablesSetUpAtOnceDrawApart) {
    EntropySeedSource seeds;
    std::vector<std::vector<Text>> draws;
    for (int side = 0; side < 2; ++side) {
        DeckState state;
        RecordingView view;
        StdRandomSource random;
        state.CardMode = 1;
        SetUpCardTable(state, view, random, seeds);
        std::vector<Text>& cards = draws.emplace_back();
        for (int i = 0; i < 8; ++i)
            cards.push_back(PickUndealtCard(state, random));
    }
    EXPECT_NE(draws[0], draws[1]) << "the two tables draw the same eight cards";
}

} // namespace
} // namespace pellory
