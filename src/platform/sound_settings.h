#pragma once

// The mute switch as the user's settings keep it between runs. `settingsFile` names an INI file;
// empty, it is the user's settings of the program, QSettings("Pellory", "Pellory"). The sound
// engine and the player that stands in for it until it is loaded read and write the same value.

#include <QString>

namespace pellory {

bool readMuted(const QString& settingsFile);
void writeMuted(const QString& settingsFile, bool muted);

} // namespace pellory
