// SPDX-License-Identifier: GPL-3.0-or-later
// The main window as the player first sees it, its show/hide toggle, its menu shortcuts, and the
// presentation of every connection state.

#include "app/about_dialog.h"
#include "app/how_to_play_dialog.h"
#include "session/local_address_dialog.h"
#include "session/session_commands.h"
#include "support/screenshots.h"
#include "support/session_helpers.h"
#include "support/wine.h"

#include <QAccessible>
#include <QAction>
#include <QClipboard>
#include <QKeyEvent>
#include <QMenu>
#include <QMenuBar>
#include <QPlainTextEdit>
#include <QScreen>
#include <QTextEdit>
#include <QToolButton>

#include <gtest/gtest.h>

#include <cstdlib>
#include <iostream>

namespace pellory {
namespace {

using namespace pellory::testing;

// Gives every test a fresh table and main window on a port of its own choosing, so no window state
// carries over from one test to the next.
class Window : public ::testing::Test {
protected:
    Table table{freePort()};
    // Has to stay below table: members are initialised in the order they are declared, and this
    // one reads table.window.
    MainWindow& w = *table.window;
};

TEST_F(Window, MuteSoundsIsACheckableViewItemThatSwitchesThePlayer) {
    QAction* item = w.controls().muteAction;
    ASSERT_NE(item, nullptr);
    EXPECT_EQ(item->text(), QStringLiteral("Mute Sounds"));
    EXPECT_TRUE(w.controls().viewMenu->actions().contains(item));
    EXPECT_TRUE(item->isCheckable());
    EXPECT_FALSE(item->isChecked()) << "off at first";
    item->trigger();
    item->trigger();
    // Compares the whole record: each trigger passes one value on, and building the window passes
    // none.
    EXPECT_EQ(table.mute.set, (std::vector<bool>{true, false}));
}

TEST_F(Window, StartsOfflineNarrowAndCentred) {
    EXPECT_EQ(w.windowTitle(), QStringLiteral("Pellory  2.11"));
    EXPECT_EQ(w.outerWidth(), 323);
    const QRect screen = w.screen()->availableGeometry();
    // One pixel of play, since centring an odd width in an even one, or the reverse, cannot be
    // exact: 323 in 1280 leaves 957, and half of that is 478.5.
    EXPECT_NEAR(w.frameGeometry().center().x(), screen.center().x(), 1);
    EXPECT_NEAR(w.frameGeometry().center().y(), screen.center().y(), 1);
    EXPECT_EQ(w.statusText(), "Now in OFFLINE mode");
    // The text on the line and the one statusText() holds are checked apart, because they differ
    // while connecting or hosting.
    EXPECT_EQ(w.controls().statusLine->simpleText(), QStringLiteral("Now in OFFLINE mode"));
    EXPECT_EQ(w.session().roleText(), "NOT CONNECTED");
    EXPECT_EQ(w.cards().state().mode, CardMode::None);
    EXPECT_EQ(w.cards().state().flipOwner, FlipOwner::None);
    EXPECT_EQ(w.cards().state().pendingCard, "");
    EXPECT_EQ(w.controls().chatInput->toPlainText(), QString());
    EXPECT_EQ(w.controls().tableToggle->text(), QStringLiteral("Show Table "));
    EXPECT_EQ(w.controls().tableToggle->toolTip(), QStringLiteral("View game table"));
    // Only Connect and Host can be used.
    EXPECT_TRUE(w.controls().connectAction->isEnabled() && w.controls().connectButton->isEnabled());
    EXPECT_TRUE(w.controls().hostAction->isEnabled() && w.controls().hostButton->isEnabled());
    EXPECT_FALSE(w.controls().cancelAction->isEnabled() || w.controls().cancelButton->isEnabled());
    EXPECT_FALSE(w.controls().disconnectAction->isEnabled() ||
                 w.controls().disconnectButton->isEnabled());
    EXPECT_FALSE(w.controls().cardsMenu->menuAction()->isEnabled());
    EXPECT_FALSE(w.controls().diceAction->isEnabled());
    EXPECT_FALSE(w.controls().chatInput->isEnabled() || w.controls().chatHistory->isEnabled());
    // isHidden() reads the control's own flag; a control that lies outside the narrow window but
    // was never hidden would fail here.
    for (QWidget* hidden :
         {static_cast<QWidget*>(w.controls().colourButton),
          static_cast<QWidget*>(w.controls().sendUrlButton),
          static_cast<QWidget*>(w.controls().soundButton),
          static_cast<QWidget*>(w.controls().flipButton),
          static_cast<QWidget*>(w.controls().rollButton),
          static_cast<QWidget*>(w.controls().shuffleButton),
          static_cast<QWidget*>(w.controls().deck), static_cast<QWidget*>(w.controls().firstDie),
          static_cast<QWidget*>(w.controls().leftHandButton),
          static_cast<QWidget*>(w.controls().rightHandButton)})
        EXPECT_TRUE(hidden->isHidden()) << hidden->metaObject()->className();
    // No input control has the focus.
    QWidget* focused = QApplication::focusWidget();
    EXPECT_TRUE(focused == nullptr || focused == w.controls().statusLine);
}

// The caption as the menu draws it: the mnemonic mark is not shown.
QString shownCaption(const QAction* action) {
    // Works on a copy, so the action keeps its mnemonic. Every ampersand goes, which would also
    // swallow a doubled one that stands for a real character; no caption expected here has one.
    return QString(action->text()).remove(QLatin1Char('&'));
}

TEST_F(Window, MenuHoldsEveryItemWithItsShortcut) {
    struct Item {
        QAction* action;
        const char* caption;
        QKeySequence shortcut;
        Qt::Key letter; // Alt+letter, or the letter alone in an open menu
    };
    // The same letter may appear more than once, as H does for Host a Game, Shuffle Cards and
    // Help: a mnemonic counts only within the menu that is open or the bar.
    const std::vector<Item> items = {
        {w.controls().connectAction, "Connect to Host...", QKeySequence(Qt::CTRL | Qt::Key_C),
         Qt::Key_C},
        {w.controls().hostAction, "Host a Game...", QKeySequence(Qt::CTRL | Qt::Key_H), Qt::Key_H},
        {w.controls().cancelAction, "Cancel", QKeySequence(Qt::Key_Delete), Qt::Key_A},
        {w.controls().disconnectAction, "Disconnect", QKeySequence(Qt::CTRL | Qt::Key_D),
         Qt::Key_D},
        {w.controls().exitAction, "Exit (Vorn)", QKeySequence(Qt::CTRL | Qt::Key_X), Qt::Key_X},
        {w.controls().cardsMenu->menuAction(), "Cards", QKeySequence(), Qt::Key_C},
        {w.controls().oneDeckAction, "One Deck", QKeySequence(Qt::Key_F1), Qt::Key_O},
        {w.controls().splitDeckAction, "Split Deck", QKeySequence(Qt::Key_F2), Qt::Key_S},
        {w.controls().shuffleAction, "Shuffle Cards", QKeySequence(), Qt::Key_H},
        {w.controls().diceAction, "Dice", QKeySequence(Qt::Key_F3), Qt::Key_D},
        {w.controls().localAddressAction, "Show local IP Address...", QKeySequence(Qt::Key_F12),
         Qt::Key_S},
        {w.controls().aboutAction, "About...", QKeySequence(), Qt::Key_A},
        {w.controls().fileMenu->menuAction(), "File", QKeySequence(), Qt::Key_F},
        {w.controls().gameMenu->menuAction(), "Game", QKeySequence(), Qt::Key_G},
        {w.controls().viewMenu->menuAction(), "View", QKeySequence(), Qt::Key_V},
        {w.controls().helpMenu->menuAction(), "Help", QKeySequence(), Qt::Key_H},
    };
    for (const Item& item : items) {
        EXPECT_EQ(shownCaption(item.action), QString::fromLatin1(item.caption));
        // An empty sequence is compared too, so an item listed without a shortcut fails if it
        // gains one.
        EXPECT_EQ(item.action->shortcut(), item.shortcut) << item.caption;
        // mnemonic() reads the letter after the ampersand in the text and returns it with Alt, or
        // an empty sequence if there is none.
        EXPECT_EQ(QKeySequence::mnemonic(item.action->text()), QKeySequence(Qt::ALT | item.letter))
            << item.caption;
    }
    QStringList titles;
    for (QAction* menu : w.menuBar()->actions())
        titles << shownCaption(menu);
    EXPECT_EQ(titles, QStringList({"File", "Game", "View", "Help"}));
}

// The bar drawn by the window, and the same bar drawn with its captions as plain text.
struct BarPictures {
    QImage window;
    QImage plain;
};

BarPictures barPictures(MainWindow& w) {
    // Serves as the reference: the same font, size and captions, but no ampersands, so any
    // difference between the two pictures comes from the mnemonics.
    QMenuBar plain;
    plain.setFont(w.menuBar()->font());
    for (QAction* menu : w.menuBar()->actions())
        plain.addMenu(shownCaption(menu));
    plain.resize(w.menuBar()->size());
    // The bar is never shown, and a widget normally gets its style's final settings just before it
    // first shows; this asks for them now.
    plain.ensurePolished();
    // Both go to one pixel format, because images of different formats compare as unequal even
    // when they look alike.
    return {w.menuBar()->grab().toImage().convertToFormat(QImage::Format_RGB32),
            plain.grab().toImage().convertToFormat(QImage::Format_RGB32)};
}

TEST_F(Window, MenuCaptionsLookTheSameAndShowTheirLettersOnlyWhileAltIsHeld) {
    const BarPictures untouched = barPictures(w);
    EXPECT_EQ(untouched.window, untouched.plain) << "the mnemonics must not change the captions";
    QKeyEvent altDown(QEvent::KeyPress, Qt::Key_Alt, Qt::AltModifier);
    // sendEvent() returns after the event has been handled, so the picture taken next already
    // shows its effect.
    QApplication::sendEvent(w.controls().statusLine, &altDown);
    const BarPictures held = barPictures(w);
    EXPECT_NE(held.window, held.plain) << "while Alt is held the letters are underlined";
    QKeyEvent altUp(QEvent::KeyRelease, Qt::Key_Alt, Qt::NoModifier);
    QApplication::sendEvent(w.controls().statusLine, &altUp);
#ifdef _WIN32
    // On Windows a lone press and release of Alt enters the menu bar at its first menu, as in
    // every program there; Escape leaves it.
    EXPECT_EQ(w.menuBar()->activeAction(), w.menuBar()->actions().value(0));
    QTest::keyClick(w.menuBar(), Qt::Key_Escape);
    EXPECT_EQ(w.menuBar()->activeAction(), nullptr);
#endif
    EXPECT_EQ(barPictures(w).window, untouched.window);
}

TEST_F(Window, AltAndALetterOpenAMenuAndPickAnItem) {
    // Keyboard handling depends on which window is active, so the test goes on only once this one
    // is.
    w.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&w));
    QTest::keyClick(&w, Qt::Key_H, Qt::AltModifier);
    ASSERT_TRUE(waitFor([] { return QApplication::activePopupWidget() != nullptr; }));
    EXPECT_EQ(QApplication::activePopupWidget(), w.controls().helpMenu);
    bool aboutShown = false;
    // Registered before the key that opens the box, because the handler is what closes it again.
    whenOpen<AboutDialog>([&](AboutDialog* box) {
        aboutShown = true;
        box->okButton->click();
    });
    QTest::keyClick(QApplication::activePopupWidget(), Qt::Key_A);
    EXPECT_TRUE(waitFor([&] { return aboutShown; }));
}

TEST_F(Window, TabReachesTheColourAndSoundButtonsAndLeavesTheChatInput) {
    // The three sharing buttons on the way are shown only while connected, and a hidden control
    // cannot take the focus.
    w.apply(Transition::ClientConnected, "10.0.0.1");
    w.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&w));
    const MainControls& k = w.controls();
    // A known starting point: five Tabs from here must visit the five controls of order one by one
    // and end in the chat input.
    k.chatHistory->setFocus();
    std::vector<QWidget*> reached;
    for (int i = 0; i < 5; ++i) {
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        reached.push_back(QApplication::focusWidget());
    }
    const std::vector<QWidget*> order = {k.colourButton, k.sendUrlButton, k.soundButton,
                                         k.tableToggle, k.chatInput};
    EXPECT_EQ(reached, order);
    // Tab and Shift+Tab leave the chat input and type nothing into it.
    QTest::keyClick(k.chatInput, Qt::Key_Tab);
    EXPECT_NE(QApplication::focusWidget(), k.chatInput);
    k.chatInput->setFocus();
    // Qt reports Shift+Tab as a key of its own, Key_Backtab, with Shift held.
    QTest::keyClick(k.chatInput, Qt::Key_Backtab, Qt::ShiftModifier);
    EXPECT_EQ(QApplication::focusWidget(), k.tableToggle);
    EXPECT_EQ(k.chatInput->toPlainText(), QString());
}

TEST_F(Window, SizerButtonTogglesTheTable) {
    const int left = w.x();
    // QRect::right() is the last column inside, so area.right() + 1 - 747 is the rightmost place
    // for the wide window. On a screen 1280 wide from 0 that is 533, and a centred narrow window
    // at about 478 need not move.
    const QRect area = w.screen()->availableGeometry();
    w.controls().tableToggle->click();
    EXPECT_EQ(w.outerWidth(), 747);
    // It widens to the right, moving left only as far as the screen's edge asks.
    EXPECT_EQ(w.x(), std::min(left, area.right() + 1 - 747));
    EXPECT_EQ(w.controls().tableToggle->text(), QStringLiteral("Hide Table "));
    EXPECT_EQ(w.controls().tableToggle->toolTip(), QStringLiteral("Hide game table"));
    // The hidden hand buttons hold the two glyphs to compare with: the right one while the table
    // shows, the left one once it is hidden.
    EXPECT_EQ(w.controls().tableToggle->glyph().toImage(),
              w.controls().rightHandButton->glyph().toImage());
    EXPECT_TRUE(w.controls().tableFelt->isVisible());

    EXPECT_TRUE(saveScreenshot(&w, QStringLiteral("window-wide")));

    w.controls().tableToggle->click();
    EXPECT_EQ(w.outerWidth(), 323);
    EXPECT_TRUE(saveScreenshot(&w, QStringLiteral("window-narrow")));
    EXPECT_EQ(w.controls().tableToggle->text(), QStringLiteral("Show Table "));
    // Not the hint the window starts with, which is View game table: the toggle sets its own
    // wording once it has been used.
    EXPECT_EQ(w.controls().tableToggle->toolTip(), QStringLiteral("Display game table"));
    EXPECT_EQ(w.controls().tableToggle->glyph().toImage(),
              w.controls().leftHandButton->glyph().toImage());

    // At any other width (maximised, say) the button does nothing.
    w.setOuterWidth(500);
    w.controls().tableToggle->click();
    EXPECT_EQ(w.outerWidth(), 500);
    // The caption stays too: a click that does not change the width must not flip the toggle's
    // state.
    EXPECT_EQ(w.controls().tableToggle->text(), QStringLiteral("Show Table "));
}

// Widening never runs the window off the screen: placed near the right edge, it moves left so that
// the table fits, and narrowing leaves it where it is.
TEST_F(Window, WideningKeepsTheWindowInsideTheScreen) {
    const QRect area = w.screen()->availableGeometry();
    struct Case {
        int left;         // the window's left edge before widening
        // With a screen 1280 wide from 0 the three rows start at 0, 880 and 957 and are expected
        // at 0, 533 and 533. At 880 the narrow window fits, as 880 + 323 = 1203, but the wide one
        // would end at 1627.
        int expectedLeft; // after
    } cases[] = {
        {area.left(), area.left()},                       // room to the right already
        {area.right() + 1 - 400, area.right() + 1 - 747}, // would run off: moves left
        {area.right() + 1 - 323, area.right() + 1 - 747}, // at the very edge
    };
    // Wine does not know the window manager's frame (its outer width differs from openbox's by
    // a pixel or two), so there the left edge is only checked to within that.
    const int slack = underWine() ? 2 : 0;
    if (slack > 0)
        std::cout << "under wine the left edge is checked to within " << slack
                  << " px: wine does not know the window manager's frame\n";
    // Under wine a move reaches the window manager and comes back as the window's place only
    // later, on a busy machine after the next click: each place is waited for.
    const auto settlesAt = [&](int left) {
        // Polls for up to 3000 ms and gives false if the window never arrives. With a slack of 0
        // the place has to match exactly.
        return waitFor([&] { return std::abs(w.frameGeometry().left() - left) <= slack; }, 3000);
    };
    // Each round ends narrow, which the next one needs as its start.
    for (const Case& c : cases) {
        w.move(c.left, area.top());
        // Stops the test here if the move itself fails, because the expected places below hold
        // only for this starting point.
        ASSERT_TRUE(settlesAt(c.left))
            << c.left << ": the window is at " << w.frameGeometry().left();
        w.controls().tableToggle->click();
        EXPECT_EQ(w.outerWidth(), 747) << c.left;
        EXPECT_TRUE(settlesAt(c.expectedLeft))
            << c.left << ": widened, the window is at " << w.frameGeometry().left();
        EXPECT_LE(w.frameGeometry().right(), area.right()) << c.left;
        w.controls().tableToggle->click();
        EXPECT_EQ(w.outerWidth(), 323) << c.left;
        // Narrowing does not go back to c.left: a window that had to move keeps its new place.
        EXPECT_TRUE(settlesAt(c.expectedLeft))
            << c.left << ": narrowed, the window is at " << w.frameGeometry().left();
    }
}

// The toggle's state is its own: a width given from outside (as a window manager's maximise does)
// stops it, and restoring the width it asked for brings it back at once.
TEST_F(Window, SizerButtonFollowsItsOwnStateNotThePixels) {
    w.setOuterWidth(500);
    w.controls().tableToggle->click();
    EXPECT_EQ(w.outerWidth(), 500);
    // The toggle still counts itself as narrow, so this is the width that puts it back in step.
    w.setOuterWidth(323);
    w.controls().tableToggle->click();
    EXPECT_EQ(w.outerWidth(), 747);
    EXPECT_EQ(w.controls().tableToggle->text(), QStringLiteral("Hide Table "));
    // The client area was resized behind the toggle's back: it does nothing until it is restored.
    w.setFixedWidth(600);
    w.controls().tableToggle->click();
    EXPECT_EQ(w.width(), 600);
    // Still the caption of the wide state, as the refused click left the toggle where it was.
    EXPECT_EQ(w.controls().tableToggle->text(), QStringLiteral("Hide Table "));
}

// One row per state: which session controls are usable, which connected-only controls are, and
// what the status line reads.
struct StateCase {
    const char* name;
    // Applied in order to one window, so a row can show what a later step leaves standing from an
    // earlier one.
    std::vector<Transition> steps;
    // Four digits in the order named, 1 for enabled: 0010 means that only Cancel can be used, 1100
    // that Connect and Host can.
    const char* session;   // Connect, Host, Cancel, Disconnect enabled
    bool connectedOnly;    // cardsMenu, diceAction, chat boxes enabled; sharing buttons shown
    // The test disables both buttons first, so true means that one of the steps enabled them.
    bool flipEnabled;      // FlipButton and ShuffleButton enabled
    const char* statusBar; // what the status line shows
    // Differs from the line on screen while connecting or hosting: the screen shows the progress
    // text, but the stored one stays at offline until a connection stands.
    const char* stored;    // what statusText holds
};

// Takes the parameter through WithParamInterface because Window already derives from
// ::testing::Test; TestWithParam would bring in that base a second time.
class States : public Window, public ::testing::WithParamInterface<StateCase> {};

using T = Transition;

TEST_P(States, PresentTheirControls) {
    const StateCase& c = GetParam();
    w.controls().flipButton->setEnabled(false);
    w.controls().shuffleButton->setEnabled(false);
    for (Transition step : c.steps) {
        // Only these two steps are given an address, which their status texts must then end with.
        const bool connected = step == T::ClientConnected || step == T::HostConnected;
        w.apply(step, connected ? "10.0.0.2" : "");
    }
    const std::string session = std::string(w.controls().connectAction->isEnabled() ? "1" : "0") +
                                (w.controls().hostAction->isEnabled() ? "1" : "0") +
                                (w.controls().cancelAction->isEnabled() ? "1" : "0") +
                                (w.controls().disconnectAction->isEnabled() ? "1" : "0");
    EXPECT_EQ(session, c.session);
    // Each flat button carries its menu item's value.
    EXPECT_EQ(w.controls().connectButton->isEnabled(), w.controls().connectAction->isEnabled());
    EXPECT_EQ(w.controls().hostButton->isEnabled(), w.controls().hostAction->isEnabled());
    EXPECT_EQ(w.controls().cancelButton->isEnabled(), w.controls().cancelAction->isEnabled());
    EXPECT_EQ(w.controls().disconnectButton->isEnabled(),
              w.controls().disconnectAction->isEnabled());
    // These seven follow the connection together: the first four by being enabled, the last three
    // by being shown, so isHidden() is turned round to make true mean usable for each.
    for (bool value :
         {w.controls().cardsMenu->menuAction()->isEnabled(), w.controls().diceAction->isEnabled(),
          w.controls().chatInput->isEnabled(), w.controls().chatHistory->isEnabled(),
          !w.controls().colourButton->isHidden(), !w.controls().sendUrlButton->isHidden(),
          !w.controls().soundButton->isHidden()})
        EXPECT_EQ(value, c.connectedOnly);
    EXPECT_EQ(w.controls().flipButton->isEnabled(), c.flipEnabled);
    EXPECT_EQ(w.controls().shuffleButton->isEnabled(), c.flipEnabled);
    // Game-table controls stay hidden in every state the session produces.
    EXPECT_TRUE(w.controls().flipButton->isHidden() && w.controls().rollButton->isHidden() &&
                w.controls().deck->isHidden() && w.controls().firstDie->isHidden());
    EXPECT_EQ(w.controls().statusLine->simpleText(), QString::fromLatin1(c.statusBar));
    EXPECT_EQ(w.statusText(), c.stored);
}

// The rows show who switches Flip and Shuffle on: HostAccepts and Start do, the client's own
// connection does not, and Cancel leaves them as they are. So hostAccepted and cancelHostAccepted
// both expect true, while hosting, without HostAccepts, expects false.
INSTANTIATE_TEST_SUITE_P(
    Window, States,
    ::testing::Values(StateCase{"connecting",
                                {T::Connecting},
                                "0010",
                                false,
                                false,
                                "CONNECTING:  Attempting to connect to remote host...",
                                "Now in OFFLINE mode"},
                      StateCase{"hosting",
                                {T::Hosting},
                                "0010",
                                false,
                                false,
                                "HOSTING:  Waiting for players to join...",
                                "Now in OFFLINE mode"},
                      StateCase{"hostAccepted",
                                {T::Hosting, T::HostAccepts},
                                "0010",
                                false,
                                true,
                                "HOSTING:  Waiting for players to join...",
                                "Now in OFFLINE mode"},
                      StateCase{"clientConnected",
                                {T::Connecting, T::ClientConnected},
                                "0001",
                                true,
                                false,
                                "Connected to host at IP 10.0.0.2",
                                "Connected to host at IP 10.0.0.2"},
                      StateCase{"hostConnected",
                                {T::Hosting, T::HostAccepts, T::HostConnected},
                                "0001",
                                true,
                                true,
                                "Hosting client from IP 10.0.0.2",
                                "Hosting client from IP 10.0.0.2"},
                      StateCase{"cancelConnecting",
                                {T::Connecting, T::Cancel},
                                "1100",
                                false,
                                false,
                                "Now in OFFLINE mode",
                                "Now in OFFLINE mode"},
                      StateCase{"cancelHostAccepted",
                                {T::Hosting, T::HostAccepts, T::Cancel},
                                "1100",
                                false,
                                true,
                                "Now in OFFLINE mode",
                                "Now in OFFLINE mode"},
                      StateCase{"disconnectAfterConnected",
                                {T::Connecting, T::ClientConnected, T::Disconnect},
                                "1100",
                                false,
                                false,
                                "Now in OFFLINE mode",
                                "Now in OFFLINE mode"},
                      StateCase{"disconnectWhileConnecting",
                                {T::Connecting, T::Disconnect},
                                "1100",
                                false,
                                false,
                                "Now in OFFLINE mode",
                                "Now in OFFLINE mode"},
                      StateCase{"start",
                                {T::Connecting, T::ClientConnected, T::Start},
                                "1100",
                                false,
                                true,
                                "Now in OFFLINE mode",
                                "Now in OFFLINE mode"}),
    [](const auto& info) { return info.param.name; });

// setUpOneDeck() is what widens the window and shows the game, so the test checks what Disconnect
// takes back (the deck and its buttons) and what it leaves (width, felt and card mode).
TEST_F(Window, DisconnectHidesTheGameButKeepsTheWidth) {
    w.apply(Transition::Connecting);
    w.apply(Transition::ClientConnected, "10.0.0.2");
    w.cards().setUpOneDeck(); // Role is not a connected one here, so nothing is sent
    // Makes sure the game really is on show first; otherwise the hidden checks after Disconnect
    // would prove nothing.
    ASSERT_FALSE(w.controls().deck->isHidden());
    ASSERT_FALSE(w.controls().flipButton->isHidden());
    w.apply(Transition::Disconnect);
    EXPECT_EQ(w.outerWidth(), 747);
    EXPECT_TRUE(w.controls().deck->isHidden() && w.controls().flipButton->isHidden() &&
                w.controls().shuffleButton->isHidden());
    EXPECT_TRUE(w.controls().tableFelt->isVisible());
    // Flip and Shuffle stay enabled, only hidden; the next table sets them anew.
    EXPECT_TRUE(w.controls().flipButton->isEnabled() && w.controls().shuffleButton->isEnabled());
    EXPECT_EQ(w.cards().state().mode, CardMode::OneDeck);
}

// Shortcuts are taken by the menu before the focused control sees them.
TEST_F(Window, CtrlCNeverCopiesFromTheChatWhileConnected) {
    w.apply(Transition::Connecting);
    w.apply(Transition::ClientConnected, "10.0.0.2");
    // A marker: any copy from the chat would replace it.
    QApplication::clipboard()->setText(QStringLiteral("before"));
    w.activateWindow();
    w.controls().chatInput->setFocus();
    w.controls().chatInput->setPlainText(QStringLiteral("secret"));
    // With all of it selected, a copy would put the word on the clipboard and Delete would empty
    // the input, so neither could go unnoticed.
    w.controls().chatInput->selectAll();
    // Ctrl+C is the shortcut of Connect, which is disabled while connected, so the key must
    // neither copy nor open a dialog.
    QTest::keyClick(w.controls().chatInput, Qt::Key_C, Qt::ControlModifier);
    EXPECT_EQ(QApplication::clipboard()->text(), QStringLiteral("before"));
    EXPECT_EQ(QApplication::activeModalWidget(), nullptr);
    // Delete does not edit the chat input: Cancel is disabled, and the key goes nowhere.
    QTest::keyClick(w.controls().chatInput, Qt::Key_Delete);
    EXPECT_EQ(w.controls().chatInput->toPlainText(), QStringLiteral("secret"));
}

TEST_F(Window, DeleteCancelsWhileConnecting) {
    w.session().ownSocket()->portName = "1";
    startConnecting(table);
    // The input is disabled until a connection stands and a disabled control cannot hold the
    // focus, so the test enables it by hand to have the key arrive there.
    w.controls().chatInput->setEnabled(true);
    w.controls().chatInput->setFocus();
    // Delete is the shortcut of Cancel, which is enabled now, so the key must cancel even though a
    // text box has the focus.
    QTest::keyClick(w.controls().chatInput, Qt::Key_Delete);
    EXPECT_EQ(w.controls().statusLine->simpleText(), QStringLiteral("Now in OFFLINE mode"));
    EXPECT_TRUE(w.controls().connectAction->isEnabled());
}

TEST_F(Window, ShortcutsInsideDisabledMenusDoNothing) {
    // The keys of One Deck, Split Deck and Dice: offline, the Cards menu and the Dice item are
    // disabled.
    for (Qt::Key key : {Qt::Key_F1, Qt::Key_F2, Qt::Key_F3})
        QTest::keyClick(&w, key);
    EXPECT_EQ(w.cards().state().mode, CardMode::None);
    EXPECT_EQ(w.outerWidth(), 323);
    // Enabled inside an enabled submenu: F1 sets up the one-deck table.
    w.apply(Transition::Connecting);
    w.apply(Transition::ClientConnected, "10.0.0.2");
    QTest::keyClick(&w, Qt::Key_F1);
    EXPECT_EQ(w.cards().state().mode, CardMode::OneDeck);
    EXPECT_EQ(w.outerWidth(), 747);
}

TEST_F(Window, CtrlHOpensTheHostDialogAndCtrlXExits) {
    bool opened = false;
    whenOpen<HostDialog>([&](HostDialog* dialog) {
        opened = true;
        dialog->cancelButton->click();
    });
    QTest::keyClick(&w, Qt::Key_H, Qt::ControlModifier);
    // Checked without waiting: the dialog has been opened and closed by the time keyClick()
    // returns.
    EXPECT_TRUE(opened);
    EXPECT_TRUE(w.controls().hostAction->isEnabled());

    w.apply(Transition::Connecting);
    w.apply(Transition::ClientConnected, "10.0.0.2");
    w.controls().chatInput->setFocus();
    QTest::keyClick(w.controls().chatInput, Qt::Key_X, Qt::ControlModifier);
    // The table records the exit instead of ending the process, so the test can go on and read the
    // status.
    EXPECT_EQ(table.exitStatus, 1);
}

TEST_F(Window, CtrlQExitsAsCtrlXDoesAndTheMenuStillShowsCtrlX) {
    // shortcut() gives an action's first sequence, the one a menu displays; a further key for the
    // same action would not appear here.
    EXPECT_EQ(w.controls().exitAction->shortcut(), QKeySequence(Qt::CTRL | Qt::Key_X));
    // From the table offline and from the chat input while connected, where Ctrl+Q must not be
    // taken as typing.
    w.controls().statusLine->setFocus();
    QTest::keyClick(&w, Qt::Key_Q, Qt::ControlModifier);
    EXPECT_EQ(table.exitStatus, 1);
    // Cleared so that the second 1 can only come from the second key press.
    table.exitStatus.reset();
    w.apply(Transition::Connecting);
    w.apply(Transition::ClientConnected, "10.0.0.2");
    w.controls().chatInput->setFocus();
    QTest::keyClick(w.controls().chatInput, Qt::Key_Q, Qt::ControlModifier);
    EXPECT_EQ(table.exitStatus, 1);
    EXPECT_EQ(w.controls().chatInput->toPlainText(), QString());
}

TEST_F(Window, HelpHowToPlayOpensItsPageFromTheMenuAndByItsLetter) {
    // Looked up by object name; findChild() gives null if no such action exists, hence the
    // assertion before it is used.
    auto* item = w.findChild<QAction*>(QStringLiteral("howToPlayAction"));
    ASSERT_NE(item, nullptr);
    EXPECT_EQ(shownCaption(item), QStringLiteral("How to Play..."));
    EXPECT_TRUE(w.controls().helpMenu->actions().contains(item));
    EXPECT_GT(w.controls().helpMenu->actions().indexOf(item),
              w.controls().helpMenu->actions().indexOf(w.controls().aboutAction));
    QString caption;
    whenOpen<HowToPlayDialog>([&](HowToPlayDialog* page) {
        caption = page->windowTitle();
        page->okButton->click();
    });
    item->trigger();
    EXPECT_EQ(caption, QStringLiteral("How to Play"));

    w.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&w));
    // Alt+H opens Help from the bar; the H sent to the popup further down then picks How to Play
    // inside it, so one letter has two meanings by place.
    QTest::keyClick(&w, Qt::Key_H, Qt::AltModifier);
    ASSERT_TRUE(waitFor([] { return QApplication::activePopupWidget() != nullptr; }));
    bool shown = false;
    whenOpen<HowToPlayDialog>([&](HowToPlayDialog* page) {
        shown = true;
        QTest::keyClick(page, Qt::Key_Escape);
    });
    QTest::keyClick(QApplication::activePopupWidget(), Qt::Key_H);
    EXPECT_TRUE(waitFor([&] { return shown; }));
}

TEST_F(Window, AboutBoxClosesWithEsc) {
    bool shown = false;
    whenOpen<AboutDialog>([&](AboutDialog* box) {
        shown = true;
        // Closes the box by the key alone, without its button; the check after showAbout() makes
        // sure that no modal window is left.
        QTest::keyClick(box, Qt::Key_Escape);
    });
    w.showAbout();
    EXPECT_TRUE(shown);
    EXPECT_EQ(QApplication::activeModalWidget(), nullptr);
}

TEST_F(Window, AboutBoxOpensAndCloses) {
    QString caption;
    whenOpen<AboutDialog>([&](AboutDialog* box) {
        caption = box->windowTitle();
        box->okButton->click();
    });
    // Comes back only after the handler has closed the box, so the caption can be compared
    // straight away.
    w.showAbout();
    EXPECT_EQ(caption, QStringLiteral("About Pellory"));
}

struct CopyCase {
    const char* name;
    bool copy;         // Copy, or Close
    // With false the handler clears the selection first, so Copy has nothing to take.
    bool keepSelected; // the whole address stays selected
    // What the clipboard must hold afterwards; the word before is the marker set ahead of the
    // dialog and means nothing was copied.
    const char* clipboard;
};

class LocalIpInfo : public Window, public ::testing::WithParamInterface<CopyCase> {};

TEST_P(LocalIpInfo, CopiesOnlyTheSelectedAddress) {
    // Two addresses, so that the test sees which one is offered: the dialog shows the second,
    // 192.168.1.20.
    table.names.addresses = std::vector<std::string>{"10.0.0.1", "192.168.1.20"};
    QApplication::clipboard()->setText(QStringLiteral("before"));
    QString shown;
    const CopyCase c = GetParam();
    whenOpen<LocalAddressDialog>([&](LocalAddressDialog* dialog) {
        shown = dialog->addressEdit->text();
        if (!c.keepSelected)
            dialog->addressEdit->deselect();
        (c.copy ? dialog->copyButton : dialog->okButton)->click();
    });
    commands::showLocalAddress(&w, w.session());
    EXPECT_EQ(shown, QStringLiteral("192.168.1.20"));
    EXPECT_EQ(QApplication::clipboard()->text(), QString::fromLatin1(c.clipboard));
    // Compares all of the output, so the host name must be written once, whichever button closes
    // the dialog.
    EXPECT_EQ(table.out.str(), "Host name is tablehost.\n");
}

// The last row presses Copy with nothing selected: the old contents must survive instead of being
// replaced by an empty text.
INSTANTIATE_TEST_SUITE_P(Window, LocalIpInfo,
                         ::testing::Values(CopyCase{"copy", true, true, "192.168.1.20"},
                                           CopyCase{"close", false, true, "before"},
                                           CopyCase{"copyNothingSelected", true, false, "before"}),
                         [](const auto& info) { return info.param.name; });

} // namespace
} // namespace pellory

namespace pellory {
namespace {

using namespace pellory::testing;

// The name a screen reader reads for a control.
QString spoken(QWidget* control) {
    // Null when the control offers no accessible interface; the empty name that follows then fails
    // the comparison instead of crashing the test.
    QAccessibleInterface* accessible = QAccessible::queryAccessibleInterface(control);
    return accessible ? accessible->text(QAccessible::Name) : QString();
}

// What a screen reader is told: the names of the controls, and what the table's pictures show.
TEST_F(Window, ControlsAndTablePicturesHaveNamesThatSayWhatTheyShow) {
    const MainControls& k = w.controls();
    // The status line has no fixed name: it is read by its current text, and the test repeats the
    // check after connecting.
    const std::vector<std::pair<QWidget*, const char*>> named = {
        {k.connectButton, "Connect"},
        {k.hostButton, "Host"},
        {k.cancelButton, "Cancel"},
        {k.disconnectButton, "Disconnect"},
        {k.colourButton, "Text color"},
        {k.soundButton, "Play a sound"},
        {k.chatHistory, "Chat history"},
        {k.chatInput, "Chat input"},
        {k.ownPile, "Your pile"},
        {k.partnerPile, "Partner's pile"},
        {k.statusLine, "Now in OFFLINE mode"},
    };
    for (const auto& [control, name] : named)
        EXPECT_EQ(spoken(control), QString::fromLatin1(name));
    // Where a glyph is the only label, a description says what the button does.
    for (QWidget* glyphOnly :
         {static_cast<QWidget*>(k.connectButton), static_cast<QWidget*>(k.hostButton),
          static_cast<QWidget*>(k.cancelButton), static_cast<QWidget*>(k.disconnectButton),
          static_cast<QWidget*>(k.colourButton), static_cast<QWidget*>(k.soundButton)})
        EXPECT_FALSE(glyphOnly->accessibleDescription().isEmpty())
            << glyphOnly->accessibleName().toStdString();

    w.apply(Transition::ClientConnected, "10.0.0.1");
    EXPECT_EQ(spoken(k.statusLine), QStringLiteral("Connected to host at IP 10.0.0.1"));

    w.cards().setUpSplitDeck();
    // The card number runs through the suits 13 at a time: 17 = 13 + 4 is the four of the second
    // suit, hearts, and 52 = 3 x 13 + 13 the king of the fourth, diamonds.
    w.session().dispatch("C17", nullptr);
    EXPECT_EQ(spoken(k.partnerCard), QStringLiteral("Partner's card: four of hearts"));
    w.session().dispatch("C52", nullptr);
    EXPECT_EQ(spoken(k.partnerCard), QStringLiteral("Partner's card: king of diamonds"));

    w.dice().setUpDice();
    // Setting up alone already gives the dice a value, 1 and 1, so there is something to read
    // before the first roll.
    EXPECT_EQ(spoken(k.firstDie), QStringLiteral("Dice: 1 and 1"));
    // One digit for each die: 3 for the first, 5 for the second.
    w.session().dispatch("D35", nullptr);
    // The first die's name covers the pair; the second's gives only its own value.
    EXPECT_EQ(spoken(k.firstDie), QStringLiteral("Dice: 3 and 5"));
    EXPECT_EQ(spoken(k.secondDie), QStringLiteral("Second die: 5"));
}

} // namespace
} // namespace pellory
