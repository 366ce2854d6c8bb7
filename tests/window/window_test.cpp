// The main window as the player first sees it, its show/hide toggle, its menu shortcuts, and the
// presentation of every connection state.

#include "app/about_box.h"
#include "session/ip_info_dialog.h"
#include "support/screenshots.h"
#include "support/session_helpers.h"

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

namespace pellory {
namespace {

using namespace pellory::testing;

class Window : public ::testing::Test {
protected:
    Table table{freePort()};
    TTest1& w = *table.window;
};

TEST_F(Window, MuteSoundsIsACheckableViewItemThatSwitchesThePlayer) {
    QAction* item = w.controls().MuteSounds;
    ASSERT_NE(item, nullptr);
    EXPECT_EQ(item->text(), QStringLiteral("Mute Sounds"));
    EXPECT_TRUE(w.controls().View1->actions().contains(item));
    EXPECT_TRUE(item->isCheckable());
    EXPECT_FALSE(item->isChecked()) << "off at first";
    item->trigger();
    item->trigger();
    EXPECT_EQ(table.mute.set, (std::vector<bool>{true, false}));
}

TEST_F(Window, StartsOfflineNarrowAndCentred) {
    EXPECT_EQ(w.windowTitle(), QStringLiteral("Pellory  2.11"));
    EXPECT_EQ(w.outerWidth(), 323);
    const QRect screen = w.screen()->availableGeometry();
    EXPECT_NEAR(w.frameGeometry().center().x(), screen.center().x(), 1);
    EXPECT_NEAR(w.frameGeometry().center().y(), screen.center().y(), 1);
    EXPECT_EQ(w.StatusText(), "Now in OFFLINE mode");
    EXPECT_EQ(w.controls().StatusBar1->simpleText(), QStringLiteral("Now in OFFLINE mode"));
    EXPECT_EQ(w.session().RoleText(), "NOT CONNECTED");
    EXPECT_EQ(w.cards().state().CardMode, 0);
    EXPECT_EQ(w.cards().state().FlipOwner, 0);
    EXPECT_EQ(w.cards().state().PendingCard, "");
    EXPECT_EQ(w.controls().RichEdit1->toPlainText(), QString());
    EXPECT_EQ(w.controls().SizerButton->text(), QStringLiteral("Show Table "));
    EXPECT_EQ(w.controls().SizerButton->toolTip(), QStringLiteral("View game table"));
    // Only Connect and Host can be used.
    EXPECT_TRUE(w.controls().Connect->isEnabled() && w.controls().SpeedButtonC->isEnabled());
    EXPECT_TRUE(w.controls().Host->isEnabled() && w.controls().SpeedButtonH->isEnabled());
    EXPECT_FALSE(w.controls().Cancel->isEnabled() || w.controls().SpeedButtonS->isEnabled());
    EXPECT_FALSE(w.controls().Disconnect->isEnabled() || w.controls().SpeedButtonD->isEnabled());
    EXPECT_FALSE(w.controls().Cards1->menuAction()->isEnabled());
    EXPECT_FALSE(w.controls().Dice1->isEnabled());
    EXPECT_FALSE(w.controls().RichEdit1->isEnabled() || w.controls().Rich1->isEnabled());
    for (QWidget* hidden :
         {static_cast<QWidget*>(w.controls().ColorButton),
          static_cast<QWidget*>(w.controls().URLButton),
          static_cast<QWidget*>(w.controls().SoundButton),
          static_cast<QWidget*>(w.controls().FlipButton),
          static_cast<QWidget*>(w.controls().RollButton),
          static_cast<QWidget*>(w.controls().ShuffleButton),
          static_cast<QWidget*>(w.controls().Deck), static_cast<QWidget*>(w.controls().Dicey1),
          static_cast<QWidget*>(w.controls().LeftButton),
          static_cast<QWidget*>(w.controls().RightButton)})
        EXPECT_TRUE(hidden->isHidden()) << hidden->metaObject()->className();
    // No input control has the focus.
    QWidget* focused = QApplication::focusWidget();
    EXPECT_TRUE(focused == nullptr || focused == w.controls().StatusBar1);
}

// The caption as the menu draws it: the mnemonic mark is not shown.
QString shownCaption(const QAction* action) {
    return QString(action->text()).remove(QLatin1Char('&'));
}

TEST_F(Window, MenuHoldsEveryItemWithItsShortcut) {
    struct Item {
        QAction* action;
        const char* caption;
        QKeySequence shortcut;
        Qt::Key letter; // Alt+letter, or the letter alone in an open menu
    };
    const std::vector<Item> items = {
        {w.controls().Connect, "Connect to Host...", QKeySequence(Qt::CTRL | Qt::Key_C), Qt::Key_C},
        {w.controls().Host, "Host a Game...", QKeySequence(Qt::CTRL | Qt::Key_H), Qt::Key_H},
        {w.controls().Cancel, "Cancel", QKeySequence(Qt::Key_Delete), Qt::Key_A},
        {w.controls().Disconnect, "Disconnect", QKeySequence(Qt::CTRL | Qt::Key_D), Qt::Key_D},
        {w.controls().Quit, "Exit (Vorn)", QKeySequence(Qt::CTRL | Qt::Key_X), Qt::Key_X},
        {w.controls().Cards1->menuAction(), "Cards", QKeySequence(), Qt::Key_C},
        {w.controls().OneDeck1, "One Deck", QKeySequence(Qt::Key_F1), Qt::Key_O},
        {w.controls().SplitDeck1, "Split Deck", QKeySequence(Qt::Key_F2), Qt::Key_S},
        {w.controls().ShuffleCards1, "Shuffle Cards", QKeySequence(), Qt::Key_H},
        {w.controls().Dice1, "Dice", QKeySequence(Qt::Key_F3), Qt::Key_D},
        {w.controls().ShowlocalIPAddress1, "Show local IP Address...", QKeySequence(Qt::Key_F12),
         Qt::Key_S},
        {w.controls().About1, "About...", QKeySequence(), Qt::Key_A},
        {w.controls().File->menuAction(), "File", QKeySequence(), Qt::Key_F},
        {w.controls().Game1->menuAction(), "Game", QKeySequence(), Qt::Key_G},
        {w.controls().View1->menuAction(), "View", QKeySequence(), Qt::Key_V},
        {w.controls().Help->menuAction(), "Help", QKeySequence(), Qt::Key_H},
    };
    for (const Item& item : items) {
        EXPECT_EQ(shownCaption(item.action), QString::fromLatin1(item.caption));
        EXPECT_EQ(item.action->shortcut(), item.shortcut) << item.caption;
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

BarPictures barPictures(TTest1& w) {
    QMenuBar plain;
    plain.setFont(w.menuBar()->font());
    for (QAction* menu : w.menuBar()->actions())
        plain.addMenu(shownCaption(menu));
    plain.resize(w.menuBar()->size());
    plain.ensurePolished();
    return {w.menuBar()->grab().toImage().convertToFormat(QImage::Format_RGB32),
            plain.grab().toImage().convertToFormat(QImage::Format_RGB32)};
}

TEST_F(Window, MenuCaptionsLookTheSameAndShowTheirLettersOnlyWhileAltIsHeld) {
    const BarPictures untouched = barPictures(w);
    EXPECT_EQ(untouched.window, untouched.plain) << "the mnemonics must not change the captions";
    QKeyEvent altDown(QEvent::KeyPress, Qt::Key_Alt, Qt::AltModifier);
    QApplication::sendEvent(w.controls().StatusBar1, &altDown);
    const BarPictures held = barPictures(w);
    EXPECT_NE(held.window, held.plain) << "while Alt is held the letters are underlined";
    QKeyEvent altUp(QEvent::KeyRelease, Qt::Key_Alt, Qt::NoModifier);
    QApplication::sendEvent(w.controls().StatusBar1, &altUp);
    EXPECT_EQ(barPictures(w).window, untouched.window);
}

TEST_F(Window, AltAndALetterOpenAMenuAndPickAnItem) {
    w.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&w));
    QTest::keyClick(&w, Qt::Key_H, Qt::AltModifier);
    ASSERT_TRUE(waitFor([] { return QApplication::activePopupWidget() != nullptr; }));
    EXPECT_EQ(QApplication::activePopupWidget(), w.controls().Help);
    bool aboutShown = false;
    whenOpen<TAboutBox>([&](TAboutBox* box) {
        aboutShown = true;
        box->OKButton->click();
    });
    QTest::keyClick(QApplication::activePopupWidget(), Qt::Key_A);
    EXPECT_TRUE(waitFor([&] { return aboutShown; }));
}

TEST_F(Window, TabReachesTheColourAndSoundButtonsAndLeavesTheChatInput) {
    w.apply(Transition::ClientConnected, "10.0.0.1");
    w.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&w));
    const MainControls& k = w.controls();
    k.Rich1->setFocus();
    std::vector<QWidget*> reached;
    for (int i = 0; i < 5; ++i) {
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        reached.push_back(QApplication::focusWidget());
    }
    const std::vector<QWidget*> order = {k.ColorButton, k.URLButton, k.SoundButton, k.SizerButton,
                                         k.RichEdit1};
    EXPECT_EQ(reached, order);
    // Tab and Shift+Tab leave the chat input and type nothing into it.
    QTest::keyClick(k.RichEdit1, Qt::Key_Tab);
    EXPECT_NE(QApplication::focusWidget(), k.RichEdit1);
    k.RichEdit1->setFocus();
    QTest::keyClick(k.RichEdit1, Qt::Key_Backtab, Qt::ShiftModifier);
    EXPECT_EQ(QApplication::focusWidget(), k.SizerButton);
    EXPECT_EQ(k.RichEdit1->toPlainText(), QString());
}

TEST_F(Window, SizerButtonTogglesTheTable) {
    const int left = w.x();
    w.controls().SizerButton->click();
    EXPECT_EQ(w.outerWidth(), 747);
    EXPECT_EQ(w.x(), left);
    EXPECT_EQ(w.controls().SizerButton->text(), QStringLiteral("Hide Table "));
    EXPECT_EQ(w.controls().SizerButton->toolTip(), QStringLiteral("Hide game table"));
    EXPECT_EQ(w.controls().SizerButton->glyph().toImage(),
              w.controls().RightButton->glyph().toImage());
    EXPECT_TRUE(w.controls().Shape1->isVisible());

    EXPECT_TRUE(saveScreenshot(&w, QStringLiteral("window-wide")));

    w.controls().SizerButton->click();
    EXPECT_EQ(w.outerWidth(), 323);
    EXPECT_TRUE(saveScreenshot(&w, QStringLiteral("window-narrow")));
    EXPECT_EQ(w.controls().SizerButton->text(), QStringLiteral("Show Table "));
    EXPECT_EQ(w.controls().SizerButton->toolTip(), QStringLiteral("Display game table"));
    EXPECT_EQ(w.controls().SizerButton->glyph().toImage(),
              w.controls().LeftButton->glyph().toImage());

    // At any other width (maximised, say) the button does nothing.
    w.setOuterWidth(500);
    w.controls().SizerButton->click();
    EXPECT_EQ(w.outerWidth(), 500);
    EXPECT_EQ(w.controls().SizerButton->text(), QStringLiteral("Show Table "));
}

// One row per state: which session controls are usable, which connected-only controls are, and
// what the status line reads.
struct StateCase {
    const char* name;
    std::vector<Transition> steps;
    const char* session;   // Connect, Host, Cancel, Disconnect enabled
    bool connectedOnly;    // Cards1, Dice1, chat boxes enabled; sharing buttons shown
    bool flipEnabled;      // FlipButton and ShuffleButton enabled
    const char* statusBar; // what the status line shows
    const char* stored;    // what StatusText holds
};

class States : public Window, public ::testing::WithParamInterface<StateCase> {};

using T = Transition;

TEST_P(States, PresentTheirControls) {
    const StateCase& c = GetParam();
    w.controls().FlipButton->setEnabled(false);
    w.controls().ShuffleButton->setEnabled(false);
    for (Transition step : c.steps) {
        const bool connected = step == T::ClientConnected || step == T::HostConnected;
        w.apply(step, connected ? "10.0.0.2" : "");
    }
    const std::string session = std::string(w.controls().Connect->isEnabled() ? "1" : "0") +
                                (w.controls().Host->isEnabled() ? "1" : "0") +
                                (w.controls().Cancel->isEnabled() ? "1" : "0") +
                                (w.controls().Disconnect->isEnabled() ? "1" : "0");
    EXPECT_EQ(session, c.session);
    // Each flat button carries its menu item's value.
    EXPECT_EQ(w.controls().SpeedButtonC->isEnabled(), w.controls().Connect->isEnabled());
    EXPECT_EQ(w.controls().SpeedButtonH->isEnabled(), w.controls().Host->isEnabled());
    EXPECT_EQ(w.controls().SpeedButtonS->isEnabled(), w.controls().Cancel->isEnabled());
    EXPECT_EQ(w.controls().SpeedButtonD->isEnabled(), w.controls().Disconnect->isEnabled());
    for (bool value : {w.controls().Cards1->menuAction()->isEnabled(),
                       w.controls().Dice1->isEnabled(), w.controls().RichEdit1->isEnabled(),
                       w.controls().Rich1->isEnabled(), !w.controls().ColorButton->isHidden(),
                       !w.controls().URLButton->isHidden(), !w.controls().SoundButton->isHidden()})
        EXPECT_EQ(value, c.connectedOnly);
    EXPECT_EQ(w.controls().FlipButton->isEnabled(), c.flipEnabled);
    EXPECT_EQ(w.controls().ShuffleButton->isEnabled(), c.flipEnabled);
    // Game-table controls stay hidden in every state the session produces.
    EXPECT_TRUE(w.controls().FlipButton->isHidden() && w.controls().RollButton->isHidden() &&
                w.controls().Deck->isHidden() && w.controls().Dicey1->isHidden());
    EXPECT_EQ(w.controls().StatusBar1->simpleText(), QString::fromLatin1(c.statusBar));
    EXPECT_EQ(w.StatusText(), c.stored);
}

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

TEST_F(Window, DisconnectHidesTheGameButKeepsTheWidth) {
    w.apply(Transition::Connecting);
    w.apply(Transition::ClientConnected, "10.0.0.2");
    w.cards().OneDeck1Click(); // Role is not a connected one here, so nothing is sent
    ASSERT_FALSE(w.controls().Deck->isHidden());
    ASSERT_FALSE(w.controls().FlipButton->isHidden());
    w.apply(Transition::Disconnect);
    EXPECT_EQ(w.outerWidth(), 747);
    EXPECT_TRUE(w.controls().Deck->isHidden() && w.controls().FlipButton->isHidden() &&
                w.controls().ShuffleButton->isHidden());
    EXPECT_TRUE(w.controls().Shape1->isVisible());
    // Flip and Shuffle stay enabled, only hidden; the next table sets them anew.
    EXPECT_TRUE(w.controls().FlipButton->isEnabled() && w.controls().ShuffleButton->isEnabled());
    EXPECT_EQ(w.cards().state().CardMode, 1);
}

// Shortcuts are taken by the menu before the focused control sees them.
TEST_F(Window, CtrlCNeverCopiesFromTheChatWhileConnected) {
    w.apply(Transition::Connecting);
    w.apply(Transition::ClientConnected, "10.0.0.2");
    QApplication::clipboard()->setText(QStringLiteral("before"));
    w.activateWindow();
    w.controls().RichEdit1->setFocus();
    w.controls().RichEdit1->setPlainText(QStringLiteral("secret"));
    w.controls().RichEdit1->selectAll();
    QTest::keyClick(w.controls().RichEdit1, Qt::Key_C, Qt::ControlModifier);
    EXPECT_EQ(QApplication::clipboard()->text(), QStringLiteral("before"));
    EXPECT_EQ(QApplication::activeModalWidget(), nullptr);
    // Delete does not edit the chat input: Cancel is disabled, and the key goes nowhere.
    QTest::keyClick(w.controls().RichEdit1, Qt::Key_Delete);
    EXPECT_EQ(w.controls().RichEdit1->toPlainText(), QStringLiteral("secret"));
}

TEST_F(Window, DeleteCancelsWhileConnecting) {
    w.session().ZSocket1()->PortName = "1";
    startConnecting(table);
    w.controls().RichEdit1->setEnabled(true);
    w.controls().RichEdit1->setFocus();
    QTest::keyClick(w.controls().RichEdit1, Qt::Key_Delete);
    EXPECT_EQ(w.controls().StatusBar1->simpleText(), QStringLiteral("Now in OFFLINE mode"));
    EXPECT_TRUE(w.controls().Connect->isEnabled());
}

TEST_F(Window, ShortcutsInsideDisabledMenusDoNothing) {
    for (Qt::Key key : {Qt::Key_F1, Qt::Key_F2, Qt::Key_F3})
        QTest::keyClick(&w, key);
    EXPECT_EQ(w.cards().state().CardMode, 0);
    EXPECT_EQ(w.outerWidth(), 323);
    // Enabled inside an enabled submenu: F1 sets up the one-deck table.
    w.apply(Transition::Connecting);
    w.apply(Transition::ClientConnected, "10.0.0.2");
    QTest::keyClick(&w, Qt::Key_F1);
    EXPECT_EQ(w.cards().state().CardMode, 1);
    EXPECT_EQ(w.outerWidth(), 747);
}

TEST_F(Window, CtrlHOpensTheHostDialogAndCtrlXExits) {
    bool opened = false;
    whenOpen<TDialogH>([&](TDialogH* dialog) {
        opened = true;
        dialog->CancelBtn->click();
    });
    QTest::keyClick(&w, Qt::Key_H, Qt::ControlModifier);
    EXPECT_TRUE(opened);
    EXPECT_TRUE(w.controls().Host->isEnabled());

    w.apply(Transition::Connecting);
    w.apply(Transition::ClientConnected, "10.0.0.2");
    w.controls().RichEdit1->setFocus();
    QTest::keyClick(w.controls().RichEdit1, Qt::Key_X, Qt::ControlModifier);
    EXPECT_EQ(table.exitStatus, 1);
}

TEST_F(Window, AboutBoxOpensAndCloses) {
    QString caption;
    whenOpen<TAboutBox>([&](TAboutBox* box) {
        caption = box->windowTitle();
        box->OKButton->click();
    });
    w.About1Click();
    EXPECT_EQ(caption, QStringLiteral("About Pellory"));
}

struct CopyCase {
    const char* name;
    bool copy;         // Copy, or Close
    bool keepSelected; // the whole address stays selected
    const char* clipboard;
};

class LocalIpInfo : public Window, public ::testing::WithParamInterface<CopyCase> {};

TEST_P(LocalIpInfo, CopiesOnlyTheSelectedAddress) {
    table.names.addresses = std::vector<std::string>{"10.0.0.1", "192.168.1.20"};
    QApplication::clipboard()->setText(QStringLiteral("before"));
    QString shown;
    const CopyCase c = GetParam();
    whenOpen<TIP_About1>([&](TIP_About1* dialog) {
        shown = dialog->Edit1->text();
        if (!c.keepSelected)
            dialog->Edit1->deselect();
        (c.copy ? dialog->CopyButton : dialog->OKButton)->click();
    });
    w.session().ShowlocalIPAddress1Click();
    EXPECT_EQ(shown, QStringLiteral("192.168.1.20"));
    EXPECT_EQ(QApplication::clipboard()->text(), QString::fromLatin1(c.clipboard));
    EXPECT_EQ(table.out.str(), "Host name is tablehost.\n");
}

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
    QAccessibleInterface* accessible = QAccessible::queryAccessibleInterface(control);
    return accessible ? accessible->text(QAccessible::Name) : QString();
}

// What a screen reader is told: the names of the controls, and what the table's pictures show.
TEST_F(Window, ControlsAndTablePicturesHaveNamesThatSayWhatTheyShow) {
    const MainControls& k = w.controls();
    const std::vector<std::pair<QWidget*, const char*>> named = {
        {k.SpeedButtonC, "Connect"},
        {k.SpeedButtonH, "Host"},
        {k.SpeedButtonS, "Cancel"},
        {k.SpeedButtonD, "Disconnect"},
        {k.ColorButton, "Text color"},
        {k.SoundButton, "Play a sound"},
        {k.Rich1, "Chat history"},
        {k.RichEdit1, "Chat input"},
        {k.Deck1, "Your pile"},
        {k.Deck2, "Partner's pile"},
        {k.StatusBar1, "Now in OFFLINE mode"},
    };
    for (const auto& [control, name] : named)
        EXPECT_EQ(spoken(control), QString::fromLatin1(name));
    // Where a glyph is the only label, a description says what the button does.
    for (QWidget* glyphOnly :
         {static_cast<QWidget*>(k.SpeedButtonC), static_cast<QWidget*>(k.SpeedButtonH),
          static_cast<QWidget*>(k.SpeedButtonS), static_cast<QWidget*>(k.SpeedButtonD),
          static_cast<QWidget*>(k.ColorButton), static_cast<QWidget*>(k.SoundButton)})
        EXPECT_FALSE(glyphOnly->accessibleDescription().isEmpty())
            << glyphOnly->accessibleName().toStdString();

    w.apply(Transition::ClientConnected, "10.0.0.1");
    EXPECT_EQ(spoken(k.StatusBar1), QStringLiteral("Connected to host at IP 10.0.0.1"));

    w.cards().SplitDeck1Click();
    wire::dispatch("C17", w.receiver());
    EXPECT_EQ(spoken(k.CardUp2), QStringLiteral("Partner's card: four of hearts"));
    wire::dispatch("C52", w.receiver());
    EXPECT_EQ(spoken(k.CardUp2), QStringLiteral("Partner's card: king of diamonds"));

    w.dice().Dice1Click();
    EXPECT_EQ(spoken(k.Dicey1), QStringLiteral("Dice: 1 and 1"));
    wire::dispatch("D35", w.receiver());
    EXPECT_EQ(spoken(k.Dicey1), QStringLiteral("Dice: 3 and 5"));
    EXPECT_EQ(spoken(k.Dicey2), QStringLiteral("Second die: 5"));
}

} // namespace
} // namespace pellory
