// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// The mute switch as the user's settings keep it between runs. The sound engine and the player
// that stands in for it until it is loaded read and write the same value.

#include <QString>

namespace pellory {

// Where the settings live: the user's settings of the program named here, or, when `file` is
// set, that INI file instead.
struct SettingsPlace {
    QString organisation;
    QString application;
    QString file;

    static SettingsPlace ofProgram(const QString& organisation, const QString& application) {
        return {organisation, application, QString()};
    }
    static SettingsPlace inFile(const QString& file) { return {QString(), QString(), file}; }
};

bool readMuted(const SettingsPlace& place);
void writeMuted(const SettingsPlace& place, bool muted);

} // namespace pellory
