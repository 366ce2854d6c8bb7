// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// Screenshots the tests take, written to <build folder>/screenshots so a person can look at them.

#include <QDir>
#include <QString>
#include <QWidget>

namespace pellory::testing {

inline QString screenshotPath(const QString& name) {
    const QString folder = qEnvironmentVariable("PELLORY_BUILD_DIR", QDir::tempPath()) +
                           QStringLiteral("/screenshots");
    QDir().mkpath(folder);
    return folder + QLatin1Char('/') + name;
}

// Saves what the widget shows as <name>.png; false when the file could not be written.
inline bool saveScreenshot(QWidget* widget, const QString& name) {
    return widget->grab().save(screenshotPath(name + QStringLiteral(".png")));
}

} // namespace pellory::testing
