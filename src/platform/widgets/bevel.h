// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QWidget>

namespace pellory {

// A lowered (sunken) or raised box drawn as a frame, or an etched frame line (Frame, the groove
// around a dialog's contents); transparent inside, takes no input.
class Bevel : public QWidget {
    Q_OBJECT
public:
    enum class Style { Lowered, Raised, Frame };
    Bevel(QWidget* parent, Style style = Style::Lowered);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    Style style_;
};

} // namespace pellory
