// SPDX-License-Identifier: GPL-3.0-or-later
// The sound engine's module: Qt Multimedia and the audio server's client libraries come into the
// process only with it.

#include "qt_sound_engine.h"
#include "sound_engine.h"

extern "C" Q_DECL_EXPORT pellory::SoundEngine*
pellory_create_sound_engine(const pellory::SoundSetup& setup) {
    return new pellory::QtSoundEngine(setup);
}
