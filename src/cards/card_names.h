// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// What a card is called aloud, for the screen reader: "four of hearts".

#include "cards/deck.h"
#include "platform/text.h"

namespace pellory {

// The catalogue's suit "Mines" is its own name for the diamonds; a player hears "diamonds", the
// suit the card shows. An entry that names no card (the catalogue not built yet) gives the empty
// text.
Text spokenCardName(const CatalogueEntry& entry);

} // namespace pellory
