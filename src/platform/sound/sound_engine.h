// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// The sound engine as the program meets it across the edge of the module it is loaded from
// (see deferred_sound_player.h): a sound player with its mute switch, made by the one function
// the module exports.

#include "sound.h"
#include "sound_settings.h"
#include "wave_bank.h"

#include <vector>

namespace pellory {

class SoundEngine : public SoundPlayer, public MuteSwitch {};

// What the program hands the engine: where its mute switch is kept, and the waves it plays by
// number.
struct SoundSetup {
    SettingsPlace settings;
    std::vector<EmbeddedWave> waves;
};

// Makes an engine from `setup`. The caller owns it; the module stays loaded for as long as the
// engine lives.
using CreateSoundEngine = SoundEngine* (*)(const SoundSetup& setup);
inline constexpr char kCreateSoundEngine[] = "pellory_create_sound_engine";

} // namespace pellory
