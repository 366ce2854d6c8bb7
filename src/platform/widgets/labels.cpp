// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/widgets/labels.h"

#include <QLabel>

#include <algorithm>

namespace pellory {

// Builds text labels owned by their parent: makeSizedLabel takes the text-fitting label from
// makeLabel and then adjusts its size.
QLabel* makeLabel(QWidget* parent, const QString& text, int left, int top, const QFont& font,
                  QColor colour) {
    auto* label = new QLabel(parent);
    // Keeps Qt from guessing rich text, so markup characters in the text show literally.
    label->setTextFormat(Qt::PlainText);
    label->setText(text);
    label->setFont(font);
    QPalette palette = label->palette();
    palette.setColor(QPalette::WindowText, colour);
    label->setPalette(palette);
    // Label texts start at the top, as the layouts were designed.
    label->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    // Measures the text in the font set above, so it must follow both.
    label->adjustSize();
    label->move(left, top);
    return label;
}

QLabel* makeSizedLabel(QWidget* parent, const QString& text, int left, int top, int width,
                       int height, const QFont& font, QColor colour) {
    QLabel* label = makeLabel(parent, text, left, top, font, colour);
    // Designed width 80 with text 86 wide gives 86; height is applied as given.
    label->resize(std::max(width, label->width()), height);
    return label;
}

} // namespace pellory
