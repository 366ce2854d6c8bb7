// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QPixmap>
#include <QString>
#include <QToolButton>

namespace pellory {

// A flat button with a glyph (the tool row, the colour and sound buttons). While disabled it
// shows the greyed form of its glyph.
class ToolButton : public QToolButton {
    Q_OBJECT
public:
    ToolButton(QWidget* parent, const QPixmap& glyph, const QString& hint);
};

} // namespace pellory
