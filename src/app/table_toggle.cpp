// SPDX-License-Identifier: GPL-3.0-or-later
#include "table_toggle.h"

#include "app/window_width.h"
#include "platform/widgets/glyph_button.h"

namespace pellory {

TableToggle::TableToggle(WindowWidth& width, GlyphButton* toggle, const GlyphButton* hideHand,
                         const GlyphButton* showHand)
    : width_(width), toggle_(toggle), hideHand_(hideHand), showHand_(showHand) {}

// Does not look at the old state, so calling it with the table already shown sets the same width
// and labels again.
void TableToggle::showTable() {
    shown_ = true;
    width_.setOuter(kWideWidth, kWideClientLeast);
    toggle_->setText(QStringLiteral("Hide Table "));
    toggle_->setGlyph(hideHand_->glyph());
    toggle_->setToolTip(QStringLiteral("Hide game table"));
}

void TableToggle::toggle() {
    // The width last asked for must fit the state, 747 with the table shown and 323 without.
    // Otherwise, or when held() is false, nothing changes, neither width nor caption.
    if (width_.asked() != (shown_ ? kWideWidth : kNarrowWidth) || !width_.held())
        return;
    if (!shown_) {
        showTable();
        return;
    }
    shown_ = false;
    width_.setOuter(kNarrowWidth, kNarrowClientLeast);
    toggle_->setText(QStringLiteral("Show Table "));
    toggle_->setGlyph(showHand_->glyph());
    toggle_->setToolTip(QStringLiteral("Display game table"));
}

} // namespace pellory
