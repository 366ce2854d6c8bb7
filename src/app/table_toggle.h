#pragma once

// The table toggle: the window narrow, the chat alone (outer width 323), or wide, the chat and
// the game table (747), with the toggle's caption, hand and tip to match.

namespace pellory {

class GlyphButton;
class WindowWidth;

inline constexpr int kNarrowWidth = 323;
inline constexpr int kWideWidth = 747;

class TableToggle {
public:
    // toggle: the button; hideHand, showHand: the hidden buttons that hold the hand it shows with
    // "Hide Table " and the one it shows with "Show Table ".
    TableToggle(WindowWidth& width, GlyphButton* toggle, const GlyphButton* hideHand,
                const GlyphButton* showHand);

    void showTable(); // wide, "Hide Table "
    void toggle();    // narrow to wide or back; a width between them is left alone

private:
    WindowWidth& width_;
    GlyphButton* toggle_;
    const GlyphButton* hideHand_;
    const GlyphButton* showHand_;
};

} // namespace pellory
