#include "dice_table.h"

#include "dice/dice.h"
#include "session/protocol.h"

namespace pellory {

DiceTable::DiceTable(TableView& view, PeerLink& peer, SoundPlayer& sound, RandomSource& random,
                     SeedSource& seeds)
    : view_(view), peer_(peer), sound_(sound), random_(random), seeds_(seeds) {}

void DiceTable::Dice1Click() {
    peer_.SendToPeer(Text(wire::kStartDice));
    SetUpDiceTable();
}

void DiceTable::SetUpDiceTable() {
    pellory::SetUpDiceTable(view_, random_, seeds_);
}

void DiceTable::RollButtonClick() {
    const Text first = RollDie(random_);
    const Text second = RollDie(random_);
    peer_.SendToPeer(wire::encodeDice(first, second));
    ShowDice(first, second);
}

void DiceTable::ShowDice(const Text& first, const Text& second) {
    pellory::ShowDice(view_, sound_, first, second);
}

} // namespace pellory
