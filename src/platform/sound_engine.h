#pragma once

// The sound engine as the program meets it across the edge of the module it is loaded from
// (see deferred_sound_player.h): a sound player with its mute switch, made by the one function
// the module exports.

#include "sound.h"

class QString;

namespace pellory {

class SoundEngine : public SoundPlayer, public MuteSwitch {};

// Makes an engine that keeps its mute switch in `settingsFile` (see sound_settings.h). The
// caller owns it; the module stays loaded for as long as the engine lives.
using CreateSoundEngine = SoundEngine* (*)(const QString& settingsFile);
inline constexpr char kCreateSoundEngine[] = "pellory_create_sound_engine";

} // namespace pellory
