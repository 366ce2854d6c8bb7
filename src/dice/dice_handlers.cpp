// The dice table as the window runs it.

#include "app/ttest1.h"
#include "dice/dice.h"

namespace pellory {

// Ties the window's dice clicks to the dice functions, with the window itself as the view. A click
// first tells the partner, then changes the local table through a method that sends nothing.
void TTest1::Dice1Click() {
    SendToPeer(Text(wire::kStartDice));
    SetUpDiceTable();
}

void TTest1::SetUpDiceTable() {
    pellory::SetUpDiceTable(*this, *services_.random, *services_.clock);
}

void TTest1::RollButtonClick() {
    const Text first = RollDie(*services_.random);
    const Text second = RollDie(*services_.random);
    SendToPeer(wire::encodeDice(first, second));
    ShowDice(first, second);
}

void TTest1::ShowDice(const Text& first, const Text& second) {
    pellory::ShowDice(*this, *services_.sound, first, second);
}

} // namespace pellory
