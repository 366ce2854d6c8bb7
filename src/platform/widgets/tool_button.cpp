// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/widgets/tool_button.h"

#include "platform/widgets/greyed_glyph.h"

#include <QIcon>

namespace pellory {

// Fills one icon with a normal and a disabled pixmap, so Qt switches between them with the enabled
// state.
ToolButton::ToolButton(QWidget* parent, const QPixmap& glyph, const QString& hint)
    : QToolButton(parent) {
    setAutoRaise(true);
    // A flat button is clicked, never tabbed to.
    setFocusPolicy(Qt::NoFocus);
    setToolButtonStyle(Qt::ToolButtonIconOnly);
    setToolTip(hint);
    QIcon icon;
    icon.addPixmap(glyph, QIcon::Normal);
    icon.addPixmap(greyedGlyph(glyph), QIcon::Disabled);
    setIcon(icon);
    if (!glyph.isNull()) {
        // Measured in device-independent pixels: a 32-pixel glyph at ratio 2 gives an icon size of
        // 16.
        setIconSize(glyph.deviceIndependentSize().toSize());
    }
}

} // namespace pellory
