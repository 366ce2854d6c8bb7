// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// The labels of the layouts: plain text starting at the top left, at their designed place.

#include <QColor>
#include <QString>

class QFont;
class QLabel;
class QWidget;

namespace pellory {

// A label at its natural size.
QLabel* makeLabel(QWidget* parent, const QString& text, int left, int top, const QFont& font,
                  QColor colour = Qt::black);

// A label of a designed size. The installed faces are a few pixels wider than the ones the layouts
// were measured with, so a label too narrow for its text grows to the right instead of cutting it.
QLabel* makeSizedLabel(QWidget* parent, const QString& text, int left, int top, int width,
                       int height, const QFont& font, QColor colour = Qt::black);

} // namespace pellory
