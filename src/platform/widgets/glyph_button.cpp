// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/widgets/glyph_button.h"

#include "platform/widgets/greyed_glyph.h"

#include <QStyleOptionButton>
#include <QStyleOptionFocusRect>
#include <QStylePainter>

namespace pellory {

GlyphButton::GlyphButton(QWidget* parent, const QString& caption, const QPixmap& glyph,
                         bool glyphRight)
    : QPushButton(caption, parent), glyph_(glyph), glyphRight_(glyphRight) {}

void GlyphButton::setGlyph(const QPixmap& glyph) {
    glyph_ = glyph;
    update();
}

void GlyphButton::paintEvent(QPaintEvent* event) {
    if (glyph_.isNull()) {
        QPushButton::paintEvent(event);
        return;
    }
    // The style draws the button; the glyph and caption are laid out here, because the style can
    // only put a glyph left of the caption.
    QStylePainter painter(this);
    QStyleOptionButton option;
    initStyleOption(&option);
    option.text.clear();
    option.icon = QIcon();
    painter.drawControl(QStyle::CE_PushButtonBevel, option);

    QRect contents = style()->subElementRect(QStyle::SE_PushButtonContents, &option, this);
    if (isDown() || isChecked()) {
        contents.translate(style()->pixelMetric(QStyle::PM_ButtonShiftHorizontal, &option, this),
                           style()->pixelMetric(QStyle::PM_ButtonShiftVertical, &option, this));
    }
    const QSize glyphSize = glyph_.deviceIndependentSize().toSize();
    const QString caption = text();
    // The caption's own blanks count, as the layouts use a trailing blank to set the glyph off.
    const int captionWidth = fontMetrics().horizontalAdvance(caption);
    const int spacing = caption.isEmpty() ? 0 : 4;
    const int left =
        contents.left() + (contents.width() - captionWidth - spacing - glyphSize.width()) / 2;
    const int glyphLeft = glyphRight_ ? left + captionWidth + spacing : left;
    const int captionLeft = glyphRight_ ? left : left + glyphSize.width() + spacing;

    const QRect glyphRect(
        QPoint(glyphLeft, contents.top() + (contents.height() - glyphSize.height()) / 2),
        glyphSize);
    // A glyph drawn for another ratio (the 2x one at 150 %) is resized smoothly rather than by
    // repeating pixels.
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    painter.drawPixmap(glyphRect, isEnabled() ? glyph_ : greyedGlyph(glyph_));
    painter.drawItemText(QRect(captionLeft, contents.top(), captionWidth, contents.height()),
                         Qt::AlignLeft | Qt::AlignVCenter | Qt::TextShowMnemonic, palette(),
                         isEnabled(), caption, QPalette::ButtonText);

    if (hasFocus()) {
        QStyleOptionFocusRect focus;
        focus.initFrom(this);
        focus.rect = style()->subElementRect(QStyle::SE_PushButtonFocusRect, &option, this);
        painter.drawPrimitive(QStyle::PE_FrameFocusRect, focus);
    }
}

} // namespace pellory
