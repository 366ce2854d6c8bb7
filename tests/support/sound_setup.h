// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// The engine's setup as the program makes it, with the mute switch in a file of the test's own.

#include "platform/sound/sound_engine.h"
#include "resources/catalogue.h"

#include <QString>

namespace pellory::testing {

inline SoundSetup catalogueSoundSetup(const QString& settingsFile) {
    SoundSetup setup{SettingsPlace::inFile(settingsFile), {}};
    for (int number : catalogue::kWaves)
        setup.waves.push_back({number, resources::pathOf(number)});
    return setup;
}

} // namespace pellory::testing
