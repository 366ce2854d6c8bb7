// SPDX-License-Identifier: GPL-3.0-or-later
// The dice table: its set-up, the roll and the display of a roll.

#include "dice/dice.h"
#include "platform/error.h"
#include "support/fixed_random.h"
#include "support/recording_view.h"
#include "support/sound_log.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <optional>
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

struct ShowDiceCase {
    const char* first;
    const char* second;
    int dicey1; // picture afterwards
    int dicey2;
    bool sound;
    const char* error; // nullptr: no error
};

// Lets GoogleTest name a failing row by its two texts. It has to stay in this namespace, where
// argument-dependent lookup finds it.
std::ostream& operator<<(std::ostream& out, const ShowDiceCase& c) {
    return out << "(\"" << c.first << "\", \"" << c.second << "\")";
}

class ShowDiceTable : public ::testing::TestWithParam<ShowDiceCase> {};

// The dice start on faces 4 and 6, so an unchanged picture is told from a changed one.
TEST_P(ShowDiceTable, ShowsTheFacesInRangeAndPlaysOnceBothConverted) {
    const auto& c = GetParam();
    RecordingView view;
    // The three values are picture, shown and enabled. Set-up below leaves dice in this same shown
    // but not enabled state.
    view.at(E::FirstDie) = {1060, true, false};
    view.at(E::SecondDie) = {1062, true, false};
    SoundLog sound;

    // Stays empty when nothing is thrown, which keeps "no error" apart from an error with an empty
    // message. Another exception type is not caught here and fails the test.
    std::optional<std::string> error;
    try {
        showDice(view, sound, c.first, c.second);
    } catch (const PlatformError& e) {
        error = e.what();
    }

    // The two cases are split because a null pointer must not reach the comparison with a string.
    if (c.error) {
        EXPECT_EQ(error, c.error);
    } else {
        EXPECT_EQ(error, std::nullopt);
    }
    EXPECT_EQ(view[E::FirstDie], (ElementState{c.dicey1, true, false}));
    EXPECT_EQ(view[E::SecondDie], (ElementState{c.dicey2, true, false}));
    // A face out of range, such as "0" or "66", leaves its picture alone but still plays sound
    // 1064. Only a text that fails to convert keeps the sound from playing.
    EXPECT_EQ(sound.embedded, c.sound ? std::vector<int>{1064} : std::vector<int>{});
    EXPECT_TRUE(sound.files.empty());
    for (const auto& call : view.calls)
        EXPECT_EQ(call.kind, Kind::Picture) << call;
}

// The failing rows fix the order of work. With "x", "1" the second die keeps 1062, so the first
// failure ends the call. With "1", "x" the first die already shows 1057 when the second text
// fails, so each die is changed before the next text is converted.
INSTANTIATE_TEST_SUITE_P(
    Rolls, ShowDiceTable,
    ::testing::Values(ShowDiceCase{"3", "5", 1059, 1061, true, nullptr},
                      ShowDiceCase{"1", "6", 1057, 1062, true, nullptr},
                      ShowDiceCase{"0", "7", 1060, 1062, true, nullptr},
                      ShowDiceCase{"-1", "66", 1060, 1062, true, nullptr},
                      ShowDiceCase{"x", "1", 1060, 1062, false, "'x' is not a valid integer value"},
                      ShowDiceCase{"", "1", 1060, 1062, false, "'' is not a valid integer value"},
                      ShowDiceCase{"1", "x", 1057, 1062, false,
                                   "'x' is not a valid integer value"}));

// Showing a roll sets pictures without making the dice visible. Both start hidden here and must
// still be hidden afterwards, though their pictures change and the sound plays.
TEST(showDice, ChangesHiddenDiceAndStillPlays) {
    RecordingView view;
    SoundLog sound;
    showDice(view, sound, "2", "4");
    EXPECT_EQ(view[E::FirstDie], (ElementState{1058, false, false}));
    EXPECT_EQ(view[E::SecondDie], (ElementState{1060, false, false}));
    EXPECT_EQ(sound.embedded, std::vector<int>{1064});
}

// The face is the draw modulo 6, plus 1. Draws 5 and 6 sit on either side of the wrap and give "6"
// and "1". The largest draw, 2147483647, leaves remainder 1 and gives "2", so adding 1 must come
// after the modulo or it would overflow.
TEST(rollDie, MapsEachDrawOntoAFace) {
    struct Row {
        std::int32_t draw;
        const char* face;
    };
    const std::vector<Row> rows = {{0, "1"}, {5, "6"}, {6, "1"}, {11, "6"}, {2147483647, "2"}};
    for (const auto& row : rows) {
        // A new script with a single draw for each row, so no row depends on the draws of another.
        ScriptedRandom random{row.draw};
        EXPECT_EQ(rollDie(random), row.face) << "draw " << row.draw;
    }
}

// Uses the real generator, unlike the scripted test above. The fixed seed makes the outcome
// repeatable, so a face missing from 6000 rolls is a real failure and not bad luck.
TEST(rollDie, ManyRollsOfOneSeedCoverEveryFaceAndNothingElse) {
    StdRandomSource random;
    random.seed(987654);
    std::map<Text, int> counts;
    for (int i = 0; i < 6000; ++i)
        ++counts[rollDie(random)];
    for (const char* face : {"1", "2", "3", "4", "5", "6"})
        EXPECT_TRUE(counts.contains(face)) << "face " << face << " never rolled";
    // Six faces seen and six kinds of text rolled: nothing outside 1..6.
    EXPECT_EQ(counts.size(), 6u);

    // The same seed rolls the same dice.
    StdRandomSource again;
    again.seed(987654);
    // The first source has already made 6000 rolls, so it must be seeded again to start level with
    // the new one.
    random.seed(987654);
    for (int i = 0; i < 20; ++i)
        EXPECT_EQ(rollDie(random), rollDie(again));
}

TEST(setUpDiceTable, TakesTheCardTableAwayAndShowsBothDiceOnOne) {
    RecordingView view;
    // A card table mid-deal, and dice left on faces from an earlier roll.
    for (auto element : {E::Deck, E::FaceUpCard, E::OwnPile, E::PartnerPile, E::OwnCard,
                         E::PartnerCard, E::FlipButton, E::ShuffleButton})
        view.at(element) = {std::nullopt, true, true};
    // The face-up card gets a picture of its own, so the check at the end can tell hiding the card
    // from clearing it.
    view.at(E::FaceUpCard) = {1020, true, true};
    view.at(E::FirstDie) = {1062, false, false};
    view.at(E::SecondDie) = {1059, false, false};
    // Holds no draws, because set-up should only seed the source. The seed must arrive exactly
    // once, unchanged from the seed source.
    ScriptedRandom random;
    FixedSeed seeds(5550001);

    setUpDiceTable(view, random, seeds);

    EXPECT_EQ(random.seeds, std::vector<std::uint32_t>{5550001});
    EXPECT_EQ(random.drawsTaken(), 0u);
    EXPECT_EQ(view.showTableCalls, 1);

    // The last value of a call is 0 or 1 for shown and enabled, and the picture number for a
    // picture. Both sides are sorted, so the order of calls is free but their number is not: a
    // repeated or additional call breaks the equality. A change to set-up that touches another
    // element needs its row here.
    const std::vector<Call> expected = [] {
        std::vector<Call> calls = {
            {Kind::Shown, E::FlipButton, 0},     {Kind::Enabled, E::FlipButton, 0},
            {Kind::Shown, E::ShuffleButton, 0},  {Kind::Enabled, E::ShuffleButton, 0},
            {Kind::Shown, E::Deck, 0},           {Kind::Shown, E::OwnPile, 0},
            {Kind::Shown, E::PartnerPile, 0},    {Kind::Enabled, E::Deck, 0},
            {Kind::Shown, E::FaceUpCard, 0},     {Kind::Shown, E::OwnCard, 0},
            {Kind::Shown, E::PartnerCard, 0},    {Kind::Shown, E::FirstDie, 1},
            {Kind::Shown, E::SecondDie, 1},      {Kind::Enabled, E::RollButton, 1},
            {Kind::Shown, E::RollButton, 1},     {Kind::Picture, E::FirstDie, 1057},
            {Kind::Picture, E::SecondDie, 1057},
        };
        std::sort(calls.begin(), calls.end());
        return calls;
    }();
    EXPECT_EQ(view.sortedCalls(), expected);
    // The dice were hidden on 1062 and 1059. They end visible on face 1 and stay disabled, since
    // set-up makes no enabling call for them.
    EXPECT_EQ(view[E::FirstDie], (ElementState{1057, true, false}));
    EXPECT_EQ(view[E::SecondDie], (ElementState{1057, true, false}));
    EXPECT_EQ(view[E::RollButton], (ElementState{std::nullopt, true, true}));
    EXPECT_EQ(view[E::FaceUpCard].picture, 1020);
    // The piles are only hidden; their enabled state is left as it was.
    EXPECT_TRUE(view[E::OwnPile].enabled);
}

// A second set-up must not rely on the state the first one left. It has to put both faces back to
// 1 and seed the random source again.
TEST(setUpDiceTable, SettingUpAgainAfterRollsResetsBothFaces) {
    RecordingView view;
    SoundLog sound;
    ScriptedRandom random;
    FixedSeed seeds;
    setUpDiceTable(view, random, seeds);
    showDice(view, sound, "5", "3");
    // Stops the test unless the roll really moved the die to face 5. Otherwise the reset to 1057
    // below could pass without anything having been reset.
    ASSERT_EQ(view[E::FirstDie].picture, 1061);

    setUpDiceTable(view, random, seeds);

    EXPECT_EQ(view[E::FirstDie].picture, 1057);
    EXPECT_EQ(view[E::SecondDie].picture, 1057);
    // One seed for each set-up, so a new table does not go on with the old sequence.
    EXPECT_EQ(random.seeds.size(), 2u);
    EXPECT_EQ(sound.embedded, std::vector<int>{1064});
}

} // namespace
} // namespace pellory
