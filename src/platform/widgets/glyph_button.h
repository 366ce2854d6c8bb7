// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QPixmap>
#include <QPushButton>
#include <QString>

namespace pellory {

// A push button with a caption and optionally a glyph. The glyph sits left of the caption unless
// glyphRight is set. While disabled it shows the greyed form of its glyph.
class GlyphButton : public QPushButton {
    Q_OBJECT
public:
    GlyphButton(QWidget* parent, const QString& caption, const QPixmap& glyph = {},
                bool glyphRight = false);
    void setGlyph(const QPixmap& glyph);
    const QPixmap& glyph() const { return glyph_; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QPixmap glyph_;
    bool glyphRight_;
};

} // namespace pellory
