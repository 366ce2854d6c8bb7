#pragma once

// What each step of the session sets on the window's controls, as one table. Each transition sets
// fixed values without looking at the previous ones; a control it does not name keeps its value.

#include "platform/text.h"

#include <cstdint>
#include <optional>
#include <vector>

namespace pellory {

enum class Transition {
    Start,
    Connecting,
    Hosting,
    HostAccepts,
    ClientConnected,
    HostConnected,
    Cancel,
    Disconnect,
};

// A session control stands for its flat button and its menu item together: the two always carry
// the same value.
enum class Control {
    Connect,
    Host,
    Cancel,
    Disconnect,
    CardsMenu,
    DiceItem,
    ChatInput,
    ChatHistory,
    ColourButton,
    SendUrlButton,
    SoundButton,
    FlipButton,
    ShuffleButton,
    RollButton,
    Deck,
    OwnPile,
    PartnerPile,
    FaceUpCard,
    OwnCard,
    PartnerCard,
    FirstDie,
    SecondDie,
};

enum class Property { Enabled, Shown };

struct Setting {
    Control control;
    Property property;
    bool value;
};

// The settings of one transition, in table order.
std::vector<Setting> settingsOf(Transition transition);

// The status line at a transition. Stored texts go into statusText and are shown; shown-only texts
// leave statusText as it was. The connected texts are followed by an address.
struct StatusChange {
    enum class Kind { Unchanged, Stored, ShownOnly } kind = Kind::Unchanged;
    Text text;
};
StatusChange statusOf(Transition transition);

inline constexpr const char* kOfflineStatus = "Now in OFFLINE mode";

} // namespace pellory
