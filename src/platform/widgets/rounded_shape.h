// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QColor>
#include <QPixmap>
#include <QWidget>

namespace pellory {

// A rounded rectangle with a fill and an outline; takes no input.
class RoundedShape : public QWidget {
    Q_OBJECT
public:
    RoundedShape(QWidget* parent, QColor fill, QColor outline, int outlineWidth);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    void drawShape(QPaintDevice& device) const;

    QColor fill_, outline_;
    int outlineWidth_;
    QPixmap drawn_; // the shape at its current size, copied on each repaint
};

} // namespace pellory
