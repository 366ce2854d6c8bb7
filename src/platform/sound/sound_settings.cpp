// SPDX-License-Identifier: GPL-3.0-or-later
#include "sound_settings.h"

#include <QSettings>

#include <memory>

namespace pellory {
namespace {

// Reads and writes the mute switch through QSettings, opening the store afresh for each call, so
// no state is kept between calls; a switch never stored reads as false.
const QString kMutedKey = QStringLiteral("sound/muted");

std::unique_ptr<QSettings> openSettings(const SettingsPlace& place) {
    if (place.file.isEmpty())
        return std::make_unique<QSettings>(place.organisation, place.application);
    return std::make_unique<QSettings>(place.file, QSettings::IniFormat);
}

} // namespace

bool readMuted(const SettingsPlace& place) {
    return openSettings(place)->value(kMutedKey, false).toBool();
}

void writeMuted(const SettingsPlace& place, bool muted) {
    auto settings = openSettings(place);
    settings->setValue(kMutedKey, muted);
    // Written out before returning, so a reader that opens the settings next finds the new value.
    settings->sync();
}

} // namespace pellory
