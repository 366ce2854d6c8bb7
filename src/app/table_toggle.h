// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// The table toggle: the window narrow, the chat alone (outer width 323), or wide, the chat and
// the game table (747), with the toggle's caption, hand and tip to match. Which of the two the
// window is in is kept here, not read back from the window's width, which counts a frame that is
// known only once the window is on screen.

namespace pellory {

class GlyphButton;
class WindowWidth;

inline constexpr int kNarrowWidth = 323;
inline constexpr int kWideWidth = 747;
// The client widths the controls need, the chat column alone and with the table: a frame never
// takes these away.
inline constexpr int kNarrowClientLeast = 306;
inline constexpr int kWideClientLeast = 713;

class TableToggle {
public:
    // toggle: the button; hideHand, showHand: the hidden buttons that hold the hand it shows with
    // "Hide Table " and the one it shows with "Show Table ".
    TableToggle(WindowWidth& width, GlyphButton* toggle, const GlyphButton* hideHand,
                const GlyphButton* showHand);

    void showTable(); // wide, "Hide Table "
    // Narrow to wide or back; a window given another width (maximised, say) is left alone.
    void toggle();
    bool tableShown() const { return shown_; }

private:
    WindowWidth& width_;
    GlyphButton* toggle_;
    const GlyphButton* hideHand_;
    const GlyphButton* showHand_;
    bool shown_ = false;
};

} // namespace pellory
