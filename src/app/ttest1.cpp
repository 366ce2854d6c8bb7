/*
 * Builds the main window and ties its parts together. The constructor makes the controls and
 * menus, then the subsystems, and last connects the controls to them; menu and button actions pass
 * through guard on their way to a subsystem. When the session or game changes state, apply looks
 * up the settings for that transition, puts them on the controls and updates the status text. The
 * window has two outer widths, without and with the game table, and the client width is worked out
 * again when the frame around it changes.
 */
#include "ttest1.h"

#include "app/about_box.h"
#include "app/dispatch_router.h"
#include "app/menu_mnemonics.h"
#include "app/menu_shortcuts.h"
#include "app/status_bar.h"
#include "app/window_table.h"
#include "cards/card_names.h"
#include "cards/card_table.h"
#include "dice/dice_table.h"
#include "platform/frame_watch.h"
#include "platform/tsock.h"
#include "platform/widgets.h"
#include "resources/resources.h"
#include "session/internet_address.h"
#include "share/chat.h"
#include "share/chat_input.h"
#include "share/sharing.h"

#include <QAction>
#include <QApplication>
#include <QMenu>
#include <QMenuBar>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScreen>
#include <QTextEdit>
#include <QWindow>

#include <cstdio>
#include <iostream>
#include <stdexcept>

namespace pellory {

namespace {

// Both are outer widths, window frame included; setOuterWidth takes the frame off to get the
// client width.
constexpr int kNarrowWidth = 323;
constexpr int kWideWidth = 747;
// The client area is laid out once, at its wide size. In the narrow window its right part, with
// the game table, is simply cut off. The height is the 346 down to the status bar plus the bar's
// own 19.
constexpr int kClientWidth = 739;
constexpr int kClientHeight = 365;

// Turns a missing service into an exception that names it, such as "TTest1: no sound player
// given".
void require(bool present, const char* what) {
    if (!present)
        throw std::invalid_argument(std::string("TTest1: no ") + what + " given");
}

} // namespace

// ---------------------------------------------------------------------------------------------
// Construction

TTest1::TTest1(Services services, QWidget* parent)
    : QMainWindow(parent), services_(std::move(services)) {
    // Checked before anything is built, since most of these are dereferenced further down when the
    // subsystems are made.
    require(services_.sound != nullptr, "sound player");
    require(services_.random != nullptr, "random source");
    require(services_.seeds != nullptr, "seed source");
    require(services_.names != nullptr, "name services");
    require(services_.urls != nullptr, "URL opener");
    // An error display handed in is used but not owned. Without one the window makes its own, kept
    // alive by ownErrors_; errors_ is valid either way.
    if (services_.errors) {
        errors_ = services_.errors;
    } else {
        ownErrors_ = std::make_unique<MessageBoxErrorDisplay>(this);
        errors_ = ownErrors_.get();
    }
    if (!services_.out)
        services_.out = &std::cout;
    if (!services_.err)
        services_.err = &std::cerr;
    if (!services_.exitProcess) {
        // std::_Exit runs no destructors and no exit handlers, and need not flush open files, so
        // the C streams are flushed by hand first.
        services_.exitProcess = [](int status) {
            std::fflush(nullptr);
            std::_Exit(status);
        };
    }

    setWindowTitle(QStringLiteral("Pellory  2.11"));
    setWindowIcon(resources::icon(1068));
    setFont(layoutFont(FontFace::MsSansSerif, 12));

    buildControls();
    buildMenu();

    const MainControls& k = controls_;
    // The session needs the router when it is built, and the router needs the session as a target.
    // So the router is made empty here and gets its targets from attach below.
    receiver_ = std::make_unique<DispatchRouter>();
    table_ = std::make_unique<WindowTable>(
        std::array<QWidget*, kTableElementCount>{k.Deck, k.CardUp, k.Deck1, k.Deck2, k.CardUp1,
                                                 k.CardUp2, k.FlipButton, k.ShuffleButton, k.Dicey1,
                                                 k.Dicey2, k.RollButton},
        [this] { showTableShownState(); },
        [this](int card) {
            // Cards are numbered from 1, so card 1 reads entry 0 of the catalogue; a number below
            // 1 would index outside it. cards_ is still null when this lambda is made, so it may
            // only run after the card table exists.
            return SpokenCardName(
                cards_->state().CardCatalogue[static_cast<std::size_t>(card - 1)]);
        });
    Session::Services sessionServices;
    sessionServices.errors = errors_;
    sessionServices.sound = services_.sound;
    sessionServices.names = services_.names;
    sessionServices.out = services_.out;
    sessionServices.err = services_.err;
    sessionServices.port = services_.port;
    sessionServices.routers = services_.routers;
    // The session comes before the card table, dice, chat and sharing, because each of them is
    // given a reference to it.
    session_ = std::make_unique<Session>(this, sessionServices, *this, *receiver_);
    cards_ = std::make_unique<CardTable>(this, *table_, *session_, *services_.sound,
                                         *services_.random, *services_.seeds);
    dice_ = std::make_unique<DiceTable>(*table_, *session_, *services_.sound, *services_.random,
                                        *services_.seeds);
    chat_ = std::make_unique<Chat>(this, k.Rich1, k.RichEdit1, *session_);
    sharing_ = std::make_unique<Sharing>(this, *session_, *services_.sound, *services_.urls,
                                         [this](const Text& line) { chat_->ShowNote(line); });
    // All five pointers are set by now, as attach throws if one is null.
    receiver_->attach({session_.get(), cards_.get(), dice_.get(), chat_.get(), sharing_.get()});
    // Added before Mute Sounds, so these items stand above it in the View menu.
    session_->internetAddress().addMenuItems(
        controls_.View1, [this](const std::function<void()>& act) { guard(act); });
    // Without a mute service there is no menu item, and controls_.MuteSounds is not set here.
    if (services_.mute) {
        // Remembered by the player between runs; muted, nothing is played and nothing else
        // changes.
        controls_.MuteSounds = controls_.View1->addAction(QStringLiteral("Mute Sounds"));
        controls_.MuteSounds->setCheckable(true);
        // Set before the signal is connected, so showing the stored choice does not write it back
        // through setMuted.
        controls_.MuteSounds->setChecked(services_.mute->muted());
        connect(controls_.MuteSounds, &QAction::toggled, this,
                [this](bool on) { guard([&] { services_.mute->setMuted(on); }); });
    }
    // The handlers dereference the subsystems, so they are connected only now. Clearing the chat
    // input below can already raise textChanged, which calls into chat_.
    wireControls();

    // The menu bar takes its height from the window, so it is added to the client height to keep
    // the status bar in view.
    const int height = kClientHeight + menuBar()->sizeHint().height();
    setFixedSize(kNarrowWidth, height);
    k.RichEdit1->clear();
    // Puts the controls into their starting state, which needs the controls and the menu items to
    // exist.
    apply(Transition::Start);
    // The status bar takes no typing, so neither a button nor a text box holds the keyboard at the
    // start.
    k.StatusBar1->setFocus();
    // The frame arrives after the first map: the outer width follows it.
    new FrameWatch(this, [this] { followFrame(); });
}

// Defined here, where the subsystem types are complete: a unique_ptr can destroy its object only
// where the full type is known.
TTest1::~TTest1() = default;

wire::DispatchTarget& TTest1::receiver() {
    return *receiver_;
}

// Every control is a child of client_, so Qt deletes it along with that widget. Children made
// later lie above earlier ones, which is why the bevels and shapes come first and the cards and
// dice are drawn over them. Moving a block can therefore hide a control.
void TTest1::buildControls() {
    MainControls& k = controls_;
    client_ = new QWidget(this);
    client_->setFixedSize(kClientWidth, kClientHeight);
    setCentralWidget(client_);
    QWidget* c = client_;

    k.Bevel1 = new TBevel(c);
    place(k.Bevel1, 0, 0, 739, 346);
    k.Bevel3 = new TBevel(c);
    place(k.Bevel3, 0, 0, 306, 26);
    k.Bevel2 = new TBevel(c);
    place(k.Bevel2, 8, 232, 297, 41);
    k.Shape2 = new TShape(c, QColor(0x80, 0x80, 0x80), Qt::black, 2);
    place(k.Shape2, 352, 24, 361, 233);
    // Lies 8 pixels inside the shape before it on every side: left 352 to 360, right 713 to 705,
    // top 24 to 32, bottom 257 to 249.
    k.Shape1 = new TShape(c, QColor(0x00, 0x80, 0x00), QColor(0xC0, 0xC0, 0xC0), 1);
    place(k.Shape1, 360, 32, 345, 217);

    auto image = [c](int left, int top, int width, int height) {
        auto* picture = new TImage(c);
        place(picture, left, top, width, height);
        // A disabled widget gets no mouse clicks, so the deck cannot be clicked until setControl
        // enables it.
        picture->setEnabled(false);
        return picture;
    };
    // The dice and card places overlap: the first die spans 408 to 513 and the deck 424 to 505.
    // Which of them the player sees depends on visibility, not on position.
    k.Dicey2 = image(552, 96, 105, 105);
    k.Dicey1 = image(408, 96, 105, 105);
    k.Deck = image(424, 96, 81, 97);
    k.Deck->setCursor(Qt::UpArrowCursor);
    k.CardUp = image(560, 96, 76, 97);
    k.Deck2 = image(392, 48, 76, 97);
    k.Deck1 = image(600, 136, 76, 97);
    k.CardUp1 = image(496, 144, 76, 97);
    k.CardUp2 = image(496, 40, 76, 97);
    // The dice images start enabled; only their visibility ever changes.
    k.Dicey1->setEnabled(true);
    k.Dicey2->setEnabled(true);

    k.Bevel4 = new TBevel(c);
    place(k.Bevel4, 380, 270, 311, 46);

    k.SoundButton = new TSpeedButton(c, resources::glyph(QStringLiteral("sound")),
                                     QStringLiteral("Play a sound file"));
    place(k.SoundButton, 235, 240, 61, 25);
    k.ColorButton = new TSpeedButton(c, resources::glyph(QStringLiteral("colour")),
                                     QStringLiteral("Change the text color"));
    place(k.ColorButton, 16, 240, 55, 25);
    k.SpeedButtonC =
        new TSpeedButton(c, resources::glyph(QStringLiteral("connect")), QStringLiteral("Connect"));
    // The four tool buttons are 25 wide but set 24 apart, so neighbours share a one-pixel edge.
    place(k.SpeedButtonC, 0, 0, 25, 25);
    k.SpeedButtonH =
        new TSpeedButton(c, resources::glyph(QStringLiteral("host")), QStringLiteral("Host"));
    place(k.SpeedButtonH, 24, 0, 25, 25);
    k.SpeedButtonS =
        new TSpeedButton(c, resources::glyph(QStringLiteral("cancel")), QStringLiteral("Cancel"));
    place(k.SpeedButtonS, 48, 0, 25, 25);
    k.SpeedButtonD = new TSpeedButton(c, resources::glyph(QStringLiteral("disconnect")),
                                      QStringLiteral("Disconnect"));
    place(k.SpeedButtonD, 72, 0, 25, 25);

    // A plain text view lays out only the lines it shows, so a long line appended to a long
    // history costs the layout of that line alone; each line still keeps its own colour.
    k.Rich1 = new QPlainTextEdit(c);
    place(k.Rich1, 8, 35, 297, 182);
    k.Rich1->setReadOnly(true);
    // Nothing in it is undone: an undo history would keep every line the bounds let go.
    k.Rich1->setUndoRedoEnabled(false);
    k.Rich1->setFont(layoutFont(FontFace::ComicSans, 13, true));
    k.Rich1->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    // setReadOnly picks interaction flags of its own, so this has to follow it; otherwise
    // selecting by keyboard would be lost again.
    k.Rich1->setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
    // Read-only: the lines can be selected and copied, but a blinking caret would say "type here".
    k.Rich1->setCursorWidth(0);
    k.Rich1->viewport()->setCursor(Qt::IBeamCursor);

    k.Panel1 = new TPanel(c);
    place(k.Panel1, 95, 0, 111, 24);

    k.RichEdit1 = new TChatInput(c);
    place(k.RichEdit1, 8, 285, 297, 50);
    k.RichEdit1->setFont(layoutFont(FontFace::ComicSans, 15, true));
    k.RichEdit1->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);

    k.StatusBar1 = new TStatusBar(c);
    place(k.StatusBar1, 0, 346, 739, 19);
    // A click can focus the bar but Tab passes it by; the constructor's setFocus works all the
    // same.
    k.StatusBar1->setFocusPolicy(Qt::ClickFocus);

    k.SizerButton = new TBitBtn(c, QStringLiteral("Show Table "),
                                resources::glyph(QStringLiteral("hand-right")), true);
    place(k.SizerButton, 204, 0, 102, 25);
    k.SizerButton->setToolTip(QStringLiteral("View game table"));

    k.FlipButton =
        new TBitBtn(c, QStringLiteral("Flip Card"), resources::glyph(QStringLiteral("flip")));
    place(k.FlipButton, 395, 280, 106, 26);
    k.FlipButton->setFont(layoutFont(FontFace::ComicSans, 12));
    k.RollButton =
        new TBitBtn(c, QStringLiteral("Roll Dice"), resources::glyph(QStringLiteral("roll")));
    place(k.RollButton, 475, 280, 126, 26);
    k.ShuffleButton =
        new TBitBtn(c, QStringLiteral("Shuffle"), resources::glyph(QStringLiteral("shuffle")));
    place(k.ShuffleButton, 570, 280, 106, 26);
    // Stays hidden and only holds the glyph that SizerButton takes when the table is put away.
    k.LeftButton = new TBitBtn(c, QString(), resources::glyph(QStringLiteral("hand-right")));
    place(k.LeftButton, 320, 280, 36, 31);
    k.LeftButton->hide();
    // The counterpart of LeftButton: its glyph goes to SizerButton while the table is shown.
    k.RightButton = new TBitBtn(c, QString(), resources::glyph(QStringLiteral("hand-left")));
    place(k.RightButton, 315, 240, 36, 31);
    k.RightButton->hide();

    k.URLButton = new QPushButton(QStringLiteral("Send URL"), c);
    place(k.URLButton, 90, 240, 126, 25);
    k.URLButton->setFont(layoutFont(FontFace::MsSansSerif, 12, false, true));
    // A copy of the button's palette is changed and set back, so its other colours remain.
    QPalette linkPalette = k.URLButton->palette();
    linkPalette.setColor(QPalette::ButtonText, Qt::blue);
    k.URLButton->setPalette(linkPalette);
    k.URLButton->setToolTip(QStringLiteral("Send a URL to the remote user"));

    // The tool row's flat buttons take no focus: each has a menu item and a shortcut. The colour
    // and sound buttons have neither, so the keyboard reaches them by Tab, in their row's order.
    for (QWidget* flat :
         {static_cast<QWidget*>(k.SpeedButtonC), static_cast<QWidget*>(k.SpeedButtonH),
          static_cast<QWidget*>(k.SpeedButtonS), static_cast<QWidget*>(k.SpeedButtonD)})
        flat->setFocusPolicy(Qt::NoFocus);
    k.ColorButton->setFocusPolicy(Qt::StrongFocus);
    k.SoundButton->setFocusPolicy(Qt::StrongFocus);
    // Needs every control named there to exist already, as it calls each pointer unchecked.
    nameControls();
    // Each call puts its second widget right behind its first, so the pairs form a chain and must
    // stay in this order. A new control is fitted in by splitting a pair.
    setTabOrder(k.Rich1, k.ColorButton);
    setTabOrder(k.ColorButton, k.URLButton);
    setTabOrder(k.URLButton, k.SoundButton);
    setTabOrder(k.SoundButton, k.SizerButton);
    setTabOrder(k.SizerButton, k.RichEdit1);
    setTabOrder(k.RichEdit1, k.FlipButton);
    setTabOrder(k.FlipButton, k.RollButton);
    setTabOrder(k.RollButton, k.ShuffleButton);
}

void TTest1::nameControls() {
    // What a screen reader says for each control whose caption does not say it, and a
    // description where a glyph is the only label.
    MainControls& k = controls_;
    struct Naming {
        QWidget* control;
        const char* name;
        const char* description;
    };
    // The keys in these descriptions are typed by hand and have to be kept in step with the
    // shortcuts set in buildMenu. The text is read as Latin-1, so other characters would come out
    // wrong.
    const Naming namings[] = {
        {k.SpeedButtonC, "Connect", "Connect to a host's game (Ctrl+C)"},
        {k.SpeedButtonH, "Host", "Host a game on this computer (Ctrl+H)"},
        {k.SpeedButtonS, "Cancel", "Stop connecting or hosting (Delete)"},
        {k.SpeedButtonD, "Disconnect", "End the session (Ctrl+D)"},
        {k.ColorButton, "Text color", "Change the text color"},
        {k.SoundButton, "Play a sound", "Play a sound file"},
        {k.Rich1, "Chat history", "The lines you and your partner wrote"},
        {k.RichEdit1, "Chat input", "Type a line and press Enter to send it"},
        {k.Deck, "Deck", "Turns up the next card"},
        {k.Deck1, "Your pile", ""},
        {k.Deck2, "Partner's pile", ""},
        {k.CardUp, "Face-up card", ""},
        {k.CardUp1, "Your card", ""},
        {k.CardUp2, "Partner's card", ""},
        {k.Dicey1, "Dice", ""},
        {k.Dicey2, "Second die", ""},
    };
    for (const Naming& naming : namings) {
        naming.control->setAccessibleName(QString::fromLatin1(naming.name));
        // An empty string means that the name says enough, and no description is set.
        if (*naming.description)
            naming.control->setAccessibleDescription(QString::fromLatin1(naming.description));
    }
}

// Runs before the subsystems exist. That works because the handlers capture this and look up
// session_, cards_ and dice_ only when an item is chosen.
void TTest1::buildMenu() {
    MainControls& k = controls_;
    QMenuBar* bar = menuBar();
    shortcuts_ = new MenuShortcuts(this, this);
    // Makes one menu item. chain lists the menus it lies in, outermost first, and matters only
    // when the item has a key.
    auto item = [this](QMenu* menu, const QString& caption, QKeySequence key,
                       std::function<void()> handler, std::vector<QMenu*> chain) {
        QAction* action = menu->addAction(caption);
        // Set on the action so that the menu shows the key and MenuShortcuts can find the item by
        // it.
        action->setShortcut(key);
        // The narrowest context keeps Qt from firing the key across the whole window. That is left
        // to shortcuts_, which also takes the key when the item is disabled.
        action->setShortcutContext(Qt::WidgetShortcut);
        connect(action, &QAction::triggered, this,
                [this, handler = std::move(handler)] { guard(handler); });
        // An item without a key has nothing for MenuShortcuts to match, so it is not registered.
        if (!key.isEmpty())
            shortcuts_->add(action, std::move(chain));
        return action;
    };

    k.File = bar->addMenu(QStringLiteral("&File"));
    k.Connect =
        item(k.File, QStringLiteral("&Connect to Host..."), QKeySequence(Qt::CTRL | Qt::Key_C),
             [this] { session_->ConnectClick(); }, {k.File});
    k.Host = item(k.File, QStringLiteral("&Host a Game..."), QKeySequence(Qt::CTRL | Qt::Key_H),
                  [this] { session_->HostClick(); }, {k.File});
    k.Cancel = item(k.File, QStringLiteral("C&ancel"), QKeySequence(Qt::Key_Delete),
                    [this] { session_->SpeedButtonSClick(); }, {k.File});
    k.Disconnect = item(k.File, QStringLiteral("&Disconnect"), QKeySequence(Qt::CTRL | Qt::Key_D),
                        [this] { session_->DisconnectClick(); }, {k.File});
    k.File->addSeparator();
    k.Quit = item(k.File, QStringLiteral("E&xit (Vorn)"), QKeySequence(Qt::CTRL | Qt::Key_X),
                  [this] { QuitClick(); }, {k.File});

    k.Game1 = bar->addMenu(QStringLiteral("&Game"));
    k.Cards1 = k.Game1->addMenu(QStringLiteral("&Cards"));
    // Both menus are in the chain, so F1 does nothing while Cards1 is disabled, even if the item
    // itself is enabled.
    k.OneDeck1 = item(k.Cards1, QStringLiteral("&One Deck"), QKeySequence(Qt::Key_F1),
                      [this] { cards_->OneDeck1Click(); }, {k.Game1, k.Cards1});
    k.SplitDeck1 = item(k.Cards1, QStringLiteral("&Split Deck"), QKeySequence(Qt::Key_F2),
                        [this] { cards_->SplitDeck1Click(); }, {k.Game1, k.Cards1});
    k.ShuffleCards1 = item(k.Cards1, QStringLiteral("S&huffle Cards"), QKeySequence(),
                           [this] { cards_->ShuffleButtonClick(); }, {k.Game1, k.Cards1});
    k.Dice1 = item(k.Game1, QStringLiteral("&Dice"), QKeySequence(Qt::Key_F3),
                   [this] { dice_->Dice1Click(); }, {k.Game1});

    k.View1 = bar->addMenu(QStringLiteral("&View"));
    k.ShowlocalIPAddress1 =
        item(k.View1, QStringLiteral("&Show local IP Address..."), QKeySequence(Qt::Key_F12),
             [this] { session_->ShowlocalIPAddress1Click(); }, {k.View1});

    k.Help = bar->addMenu(QStringLiteral("&Help"));
    k.About1 = item(k.Help, QStringLiteral("&About..."), QKeySequence(), [this] { About1Click(); },
                    {k.Help});
    // Alt+letter opens a menu and picks an item; the letters show only while Alt is held.
    new MenuMnemonics(bar);
}

// Connects the buttons to the same subsystem methods as their menu items, so both ways in behave
// alike. As in buildMenu, each handler is wrapped in guard.
void TTest1::wireControls() {
    const MainControls& k = controls_;
    auto on = [this](auto* sender, auto signal, std::function<void()> handler) {
        connect(sender, signal, this, [this, handler = std::move(handler)] { guard(handler); });
    };
    on(k.SpeedButtonC, &QToolButton::clicked, [this] { session_->ConnectClick(); });
    on(k.SpeedButtonH, &QToolButton::clicked, [this] { session_->HostClick(); });
    on(k.SpeedButtonS, &QToolButton::clicked, [this] { session_->SpeedButtonSClick(); });
    on(k.SpeedButtonD, &QToolButton::clicked, [this] { session_->DisconnectClick(); });
    on(k.SoundButton, &QToolButton::clicked, [this] { sharing_->SoundButtonClick(); });
    on(k.ColorButton, &QToolButton::clicked, [this] { chat_->ColorButtonClick(); });
    on(k.SizerButton, &QPushButton::clicked, [this] { SizerButtonClick(); });
    on(k.FlipButton, &QPushButton::clicked, [this] { cards_->FlipButton2Click(); });
    on(k.RollButton, &QPushButton::clicked, [this] { dice_->RollButtonClick(); });
    on(k.ShuffleButton, &QPushButton::clicked, [this] { cards_->ShuffleButtonClick(); });
    on(k.URLButton, &QPushButton::clicked, [this] { sharing_->URLButtonClick(); });
    on(k.RichEdit1, &QTextEdit::textChanged, [this] { chat_->RichEdit1Change(); });
    // These controls report through a single callback member instead of a signal, so assigning
    // another handler would replace this one. A click on the deck does the same as Flip Card.
    k.Deck->onClick = [this] { guard([&] { cards_->FlipButton2Click(); }); };
    k.RichEdit1->onKeyPress = [this](int key) { guard([&] { chat_->ShowText(key); }); };
    // Key-downs and onEnter lead to the same method as textChanged, so RichEdit1Change may run
    // more than once for one key.
    k.RichEdit1->onKeyDown = [this] { guard([&] { chat_->RichEdit1Change(); }); };
    k.RichEdit1->onEnter = [this] { guard([&] { chat_->RichEdit1Change(); }); };
}

void TTest1::showEvent(QShowEvent* event) {
    QMainWindow::showEvent(event);
    // Widths are outer widths, frame included; a frame already known counts from the start.
    setOuterWidth(outer_);
    // Only the first showing centres the window; when it is hidden and shown again it stays where
    // the user left it.
    if (centred_)
        return;
    centred_ = true;
    centreOnScreen();
}

void TTest1::centreOnScreen() {
    if (QScreen* screen = this->screen()) {
        // The available area leaves out what the desktop reserves, such as a taskbar. Its origin
        // need not be 0,0, so left and top are added below.
        const QRect area = screen->availableGeometry();
        const QMargins frame = frameMargins();
        const QSize outer(width() + frame.left() + frame.right(),
                          height() + frame.top() + frame.bottom());
        // move places the outer corner of a top-level window, so the frame is counted in the size.
        // On an area 1920 wide starting at 0, an outer width of 323 gives (1920 - 323) / 2 = 798.
        move(area.left() + (area.width() - outer.width()) / 2,
             area.top() + (area.height() - outer.height()) / 2);
    }
}

void TTest1::followFrame() {
    // A window manager frames the window only after it is first shown, and may frame it anew
    // later (another theme, say): the outer width is kept, the client area gives way.
    const QMargins frame = frameMargins();
    // Only the sum of the left and right frame is compared, so a change in title bar height alone
    // is ignored. setOuterWidth stores the new sum in frame_, which ends the matter until the
    // frame changes again.
    if (!isVisible() || frame.left() + frame.right() == frame_)
        return;
    setOuterWidth(outer_);
    // Centred again only for the first frame that differs; after that the user may have moved the
    // window, and it is left in place.
    if (!framed_) {
        framed_ = true;
        // Centred at its real outer size, as it was centred before the frame was known.
        centreOnScreen();
    }
}

// ---------------------------------------------------------------------------------------------
// Shell

void TTest1::UpdateStatusBar() {
    // Brings back the stored text, replacing one that showStatus put there for the moment.
    controls_.StatusBar1->setSimpleText(toQt(statusText_));
}

// Leaves statusText_ alone, so the next UpdateStatusBar returns to the stored text.
void TTest1::showStatus(const Text& text) {
    controls_.StatusBar1->setSimpleText(toQt(text));
}

void TTest1::storeStatus(const Text& text) {
    statusText_ = text;
    UpdateStatusBar();
}

// Until the window is visible and has a native window the margins count as zero, so outer and
// client width are then the same.
QMargins TTest1::frameMargins() const {
    // Asked of the native window each time: the widget's own copy of the frame (behind
    // frameGeometry) is renewed only when the widget moves or resizes, and a window manager may
    // frame the window without doing either.
    if (!isVisible() || windowHandle() == nullptr)
        return {};
    return windowHandle()->frameMargins();
}

int TTest1::outerWidth() const {
    const QMargins frame = frameMargins();
    return width() + frame.left() + frame.right();
}

// Remembers the outer width asked for, so that showEvent and followFrame can apply it again to
// another frame. With 8 pixels of frame on each side, 323 outside leaves 323 - 16 = 307 for the
// client area.
void TTest1::setOuterWidth(int outer) {
    outer_ = outer;
    const QMargins frame = frameMargins();
    frame_ = frame.left() + frame.right();
    setFixedWidth(outer - frame_);
}

// Reached from the button and also from the WindowTable callback, so it may run with the table
// already in view; it then sets the same values again.
void TTest1::showTableShownState() {
    setOuterWidth(kWideWidth);
    controls_.SizerButton->setText(QStringLiteral("Hide Table "));
    controls_.SizerButton->setGlyph(controls_.RightButton->glyph());
    controls_.SizerButton->setToolTip(QStringLiteral("Hide game table"));
}

// The present outer width decides: 323 widens the window, 747 narrows it, and at any other width
// neither size nor caption changes.
void TTest1::SizerButtonClick() {
    const int width = outerWidth();
    if (width == kNarrowWidth) {
        showTableShownState();
    } else if (width == kWideWidth) {
        setOuterWidth(kNarrowWidth);
        controls_.SizerButton->setText(QStringLiteral("Show Table "));
        controls_.SizerButton->setGlyph(controls_.LeftButton->glyph());
        controls_.SizerButton->setToolTip(QStringLiteral("Display game table"));
    }
}

void TTest1::About1Click() {
    // exec returns only when the box is closed, so the box can live on the stack.
    TAboutBox box(this);
    box.exec();
}

void TTest1::QuitClick() {
    // Must come before exitProcess: the default one ends the process at once, and no destructor
    // would close the session afterwards.
    session_->finish();
    services_.exitProcess(1);
}

// Settings are applied in list order, so a later one for the same control and property wins.
void TTest1::apply(Transition transition, const Text& address) {
    for (const Setting& setting : settingsOf(transition))
        setControl(setting.control, setting.property, setting.value);
    const StatusChange status = statusOf(transition);
    switch (status.kind) {
    // address is added to this kind of status only; for the others it is ignored.
    case StatusChange::Kind::Stored:
        storeStatus(status.text + address);
        break;
    case StatusChange::Kind::ShownOnly:
        showStatus(status.text);
        break;
    case StatusChange::Kind::Unchanged:
        break;
    }
}

// property applies to the widgets alone. Menu items and the Cards1 submenu have their enabled
// state set from value whichever property is given, so a setting meant to hide a button would
// disable its menu item too.
void TTest1::setControl(Control control, Property property, bool value) {
    auto set = [&](QWidget* widget) {
        if (property == Property::Enabled)
            widget->setEnabled(value);
        else
            widget->setVisible(value);
    };
    switch (control) {
    case Control::Connect:
        controls_.Connect->setEnabled(value);
        set(controls_.SpeedButtonC);
        return;
    case Control::Host:
        controls_.Host->setEnabled(value);
        set(controls_.SpeedButtonH);
        return;
    case Control::Cancel:
        controls_.Cancel->setEnabled(value);
        set(controls_.SpeedButtonS);
        return;
    case Control::Disconnect:
        controls_.Disconnect->setEnabled(value);
        set(controls_.SpeedButtonD);
        return;
    case Control::Cards1:
        // A submenu is switched off through its action. MenuShortcuts checks that same action, so
        // F1 and F2 stop working along with it.
        controls_.Cards1->menuAction()->setEnabled(value);
        return;
    case Control::Dice1:
        // Dice1 has a menu item but no button, so there is no widget to set.
        controls_.Dice1->setEnabled(value);
        return;
    case Control::RichEdit1:
        set(controls_.RichEdit1);
        return;
    case Control::Rich1:
        set(controls_.Rich1);
        return;
    case Control::ColorButton:
        set(controls_.ColorButton);
        return;
    case Control::URLButton:
        set(controls_.URLButton);
        return;
    case Control::SoundButton:
        set(controls_.SoundButton);
        return;
    case Control::FlipButton:
        set(controls_.FlipButton);
        return;
    case Control::ShuffleButton:
        set(controls_.ShuffleButton);
        return;
    case Control::RollButton:
        set(controls_.RollButton);
        return;
    // Enabling matters for the deck, as buildControls makes it disabled and its click turns up a
    // card.
    case Control::Deck:
        set(controls_.Deck);
        return;
    case Control::Deck1:
        set(controls_.Deck1);
        return;
    case Control::Deck2:
        set(controls_.Deck2);
        return;
    case Control::CardUp:
        set(controls_.CardUp);
        return;
    case Control::CardUp1:
        set(controls_.CardUp1);
        return;
    case Control::CardUp2:
        set(controls_.CardUp2);
        return;
    // The dice are enabled when built, so for them the visible property is the one that counts.
    case Control::Dicey1:
        set(controls_.Dicey1);
        return;
    case Control::Dicey2:
        set(controls_.Dicey2);
        return;
    }
}

} // namespace pellory
