/*
 * Stores one boolean through QSettings. Each read or write opens its own short-lived settings
 * object, so nothing is held here between calls.
 */
#include "sound_settings.h"

#include <QSettings>

#include <memory>

namespace pellory {
namespace {

const QString kMutedKey = QStringLiteral("sound/muted");

std::unique_ptr<QSettings> openSettings(const QString& file) {
    if (file.isEmpty())
        return std::make_unique<QSettings>(QStringLiteral("Pellory"), QStringLiteral("Pellory"));
    return std::make_unique<QSettings>(file, QSettings::IniFormat);
}

} // namespace

bool readMuted(const QString& settingsFile) {
    // A key not yet stored reads as false, that is, not muted.
    return openSettings(settingsFile)->value(kMutedKey, false).toBool();
}

void writeMuted(const QString& settingsFile, bool muted) {
    auto settings = openSettings(settingsFile);
    settings->setValue(kMutedKey, muted);
    settings->sync();
}

} // namespace pellory
