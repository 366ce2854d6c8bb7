// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/widgets/layout.h"

#include <QPushButton>

namespace pellory {

// Sets controls to fixed pixel geometry; makeButton creates its button as a child of parent, which
// deletes it, and positions it through place.
void place(QWidget* widget, int left, int top, int width, int height) {
    widget->setGeometry(left, top, width, height);
}

QPushButton* makeButton(QWidget* parent, const QString& caption, int left, int top, int width,
                        int height) {
    auto* button = new QPushButton(caption, parent);
    place(button, left, top, width, height);
    return button;
}

} // namespace pellory
