// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// The windows are laid out the way their designer placed them: each control at a fixed position
// and size in its parent's client pixels.

#include <QString>

class QPushButton;
class QWidget;

namespace pellory {

// Places a control at left, top, width x height of its parent.
void place(QWidget* widget, int left, int top, int width, int height);

// A dialog's push button with a caption, at its place.
QPushButton* makeButton(QWidget* parent, const QString& caption, int left, int top, int width,
                        int height);

} // namespace pellory
