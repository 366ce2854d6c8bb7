// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "platform/text.h"

namespace pellory {

// The program's two ways of making a sound. Both return at once; neither reports failure.
class SoundPlayer {
public:
    virtual ~SoundPlayer() = default;
    // An embedded wave by its catalogue number. Stops any sound of the program still playing.
    virtual void playEmbedded(int number) = 0;
    // A wave file by name. Dropped while any sound of the program plays; a file that cannot be
    // found, or is no playable wave, plays the desktop's alert sound instead.
    virtual void playFile(const Text& path) = 0;
    // Sounds may come soon (a session is starting): a player that starts its output lazily
    // gets it ready now, so the first sound does not wait for it.
    virtual void prepare() {}
};

// The switch behind View > Mute Sounds: off at first, remembered between runs by the player.
// Muted, no request plays anything; nothing else about the requests changes.
class MuteSwitch {
public:
    virtual ~MuteSwitch() = default;
    virtual void setMuted(bool muted) = 0;
    virtual bool muted() const = 0;
};

} // namespace pellory
