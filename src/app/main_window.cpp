#include "main_window.h"

#include "app/about_dialog.h"
#include "app/menu_mnemonics.h"
#include "app/menu_shortcuts.h"
#include "app/status_line.h"
#include "app/window_table.h"
#include "cards/card_names.h"
#include "cards/card_table.h"
#include "dice/dice_table.h"
#include "platform/frame_watch.h"
#include "platform/net/tcp_socket.h"
#include "platform/widgets.h"
#include "resources/resources.h"
#include "session/internet_address.h"
#include "session/session_commands.h"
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

constexpr int kNarrowWidth = 323;
constexpr int kWideWidth = 747;
constexpr int kClientWidth = 739;
constexpr int kClientHeight = 365;

void require(bool present, const char* what) {
    if (!present)
        throw std::invalid_argument(std::string("MainWindow: no ") + what + " given");
}

} // namespace

// ---------------------------------------------------------------------------------------------
// Construction

MainWindow::MainWindow(Services services, QWidget* parent)
    : QMainWindow(parent), services_(std::move(services)) {
    require(services_.sound != nullptr, "sound player");
    require(services_.random != nullptr, "random source");
    require(services_.seeds != nullptr, "seed source");
    require(services_.names != nullptr, "name services");
    require(services_.urls != nullptr, "URL opener");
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
    table_ = std::make_unique<WindowTable>(
        std::array<QWidget*, kTableElementCount>{
            k.deck, k.faceUpCard, k.ownPile, k.partnerPile, k.ownCard, k.partnerCard, k.flipButton,
            k.shuffleButton, k.firstDie, k.secondDie, k.rollButton},
        [this] { showTableShownState(); },
        [this](int card) {
            return spokenCardName(cards_->state().catalogue[static_cast<std::size_t>(card - 1)]);
        });
    Session::Services sessionServices;
    sessionServices.errors = errors_;
    sessionServices.sound = services_.sound;
    sessionServices.names = services_.names;
    sessionServices.out = services_.out;
    sessionServices.err = services_.err;
    sessionServices.port = services_.port;
    sessionServices.routers = services_.routers;
    // Each of the partner's messages goes to the subsystem that owns it; the subsystems are made
    // just below, before anything can arrive.
    PartnerEvents events;
    events.transmissionLost = [this] { cards_->showTransmissionLost(); };
    events.ownCardConfirmed = [this] { cards_->confirmOwnCard(); };
    events.startCards = [this](std::int32_t mode) { cards_->startCardTable(mode); };
    events.startDice = [this] { dice_->setUpDiceTable(); };
    events.shuffle = [this] { cards_->shuffleFromPartner(); };
    events.partnerCard = [this](const Text& number) { cards_->showPartnerCard(number); };
    events.dice = [this](const Text& first, const Text& second) { dice_->showDice(first, second); };
    events.chatLine = [this](std::int32_t colour, const Text& text) {
        chat_->showPartnerLine(colour, text);
    };
    events.sound = [this](const Text& path) { sharing_->playReceivedSound(path); };
    events.url = [this](const Text& address) { sharing_->showIncomingUrl(address); };
    session_ = std::make_unique<Session>(this, sessionServices, *this, std::move(events));
    cards_ = std::make_unique<CardTable>(this, *table_, *session_, *services_.sound,
                                         *services_.random, *services_.seeds);
    dice_ = std::make_unique<DiceTable>(*table_, *session_, *services_.sound, *services_.random,
                                        *services_.seeds);
    chat_ = std::make_unique<Chat>(this, k.chatHistory, k.chatInput, *session_);
    sharing_ = std::make_unique<Sharing>(this, *session_, *services_.sound, *services_.urls,
                                         [this](const Text& line) { chat_->showNote(line); });
    session_->internetAddress().addMenuItems(
        controls_.viewMenu, [this](const std::function<void()>& act) { guard(act); });
    if (services_.mute) {
        // Remembered by the player between runs; muted, nothing is played and nothing else
        // changes.
        controls_.muteAction = controls_.viewMenu->addAction(QStringLiteral("Mute Sounds"));
        controls_.muteAction->setCheckable(true);
        controls_.muteAction->setChecked(services_.mute->muted());
        connect(controls_.muteAction, &QAction::toggled, this,
                [this](bool on) { guard([&] { services_.mute->setMuted(on); }); });
    }
    wireControls();

    const int height = kClientHeight + menuBar()->sizeHint().height();
    setFixedSize(kNarrowWidth, height);
    k.chatInput->clear();
    apply(Transition::Start);
    k.statusLine->setFocus();
    // The frame arrives after the first map: the outer width follows it.
    new FrameWatch(this, [this] { followFrame(); });
}

MainWindow::~MainWindow() = default;

void MainWindow::buildControls() {
    MainControls& k = controls_;
    client_ = new QWidget(this);
    client_->setFixedSize(kClientWidth, kClientHeight);
    setCentralWidget(client_);
    QWidget* c = client_;

    k.clientBevel = new Bevel(c);
    place(k.clientBevel, 0, 0, 739, 346);
    k.toolbarBevel = new Bevel(c);
    place(k.toolbarBevel, 0, 0, 306, 26);
    k.chatToolsBevel = new Bevel(c);
    place(k.chatToolsBevel, 8, 232, 297, 41);
    k.tableBorder = new RoundedShape(c, QColor(0x80, 0x80, 0x80), Qt::black, 2);
    place(k.tableBorder, 352, 24, 361, 233);
    k.tableFelt = new RoundedShape(c, QColor(0x00, 0x80, 0x00), QColor(0xC0, 0xC0, 0xC0), 1);
    place(k.tableFelt, 360, 32, 345, 217);

    auto image = [c](int left, int top, int width, int height) {
        auto* picture = new PictureControl(c);
        place(picture, left, top, width, height);
        picture->setEnabled(false);
        return picture;
    };
    k.secondDie = image(552, 96, 105, 105);
    k.firstDie = image(408, 96, 105, 105);
    k.deck = image(424, 96, 81, 97);
    k.deck->setCursor(Qt::UpArrowCursor);
    k.faceUpCard = image(560, 96, 76, 97);
    k.partnerPile = image(392, 48, 76, 97);
    k.ownPile = image(600, 136, 76, 97);
    k.ownCard = image(496, 144, 76, 97);
    k.partnerCard = image(496, 40, 76, 97);
    // The dice images start enabled; only their visibility ever changes.
    k.firstDie->setEnabled(true);
    k.secondDie->setEnabled(true);

    k.tableButtonsBevel = new Bevel(c);
    place(k.tableButtonsBevel, 380, 270, 311, 46);

    k.soundButton = new ToolButton(c, resources::glyph(QStringLiteral("sound")),
                                   QStringLiteral("Play a sound file"));
    place(k.soundButton, 235, 240, 61, 25);
    k.colourButton = new ToolButton(c, resources::glyph(QStringLiteral("colour")),
                                    QStringLiteral("Change the text color"));
    place(k.colourButton, 16, 240, 55, 25);
    k.connectButton =
        new ToolButton(c, resources::glyph(QStringLiteral("connect")), QStringLiteral("Connect"));
    place(k.connectButton, 0, 0, 25, 25);
    k.hostButton =
        new ToolButton(c, resources::glyph(QStringLiteral("host")), QStringLiteral("Host"));
    place(k.hostButton, 24, 0, 25, 25);
    k.cancelButton =
        new ToolButton(c, resources::glyph(QStringLiteral("cancel")), QStringLiteral("Cancel"));
    place(k.cancelButton, 48, 0, 25, 25);
    k.disconnectButton = new ToolButton(c, resources::glyph(QStringLiteral("disconnect")),
                                        QStringLiteral("Disconnect"));
    place(k.disconnectButton, 72, 0, 25, 25);

    // A plain text view lays out only the lines it shows, so a long line appended to a long
    // history costs the layout of that line alone; each line still keeps its own colour.
    k.chatHistory = new QPlainTextEdit(c);
    place(k.chatHistory, 8, 35, 297, 182);
    k.chatHistory->setReadOnly(true);
    // Nothing in it is undone: an undo history would keep every line the bounds let go.
    k.chatHistory->setUndoRedoEnabled(false);
    k.chatHistory->setFont(layoutFont(FontFace::ComicSans, 13, true));
    k.chatHistory->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    k.chatHistory->setTextInteractionFlags(Qt::TextSelectableByMouse |
                                           Qt::TextSelectableByKeyboard);
    // Read-only: the lines can be selected and copied, but a blinking caret would say "type here".
    k.chatHistory->setCursorWidth(0);
    k.chatHistory->viewport()->setCursor(Qt::IBeamCursor);

    k.rolePanel = new Panel(c);
    place(k.rolePanel, 95, 0, 111, 24);

    k.chatInput = new ChatInput(c);
    place(k.chatInput, 8, 285, 297, 50);
    k.chatInput->setFont(layoutFont(FontFace::ComicSans, 15, true));
    k.chatInput->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);

    k.statusLine = new StatusLine(c);
    place(k.statusLine, 0, 346, 739, 19);
    k.statusLine->setFocusPolicy(Qt::ClickFocus);

    k.tableToggle = new GlyphButton(c, QStringLiteral("Show Table "),
                                    resources::glyph(QStringLiteral("hand-right")), true);
    place(k.tableToggle, 204, 0, 102, 25);
    k.tableToggle->setToolTip(QStringLiteral("View game table"));

    k.flipButton =
        new GlyphButton(c, QStringLiteral("Flip Card"), resources::glyph(QStringLiteral("flip")));
    place(k.flipButton, 395, 280, 106, 26);
    k.flipButton->setFont(layoutFont(FontFace::ComicSans, 12));
    k.rollButton =
        new GlyphButton(c, QStringLiteral("Roll Dice"), resources::glyph(QStringLiteral("roll")));
    place(k.rollButton, 475, 280, 126, 26);
    k.shuffleButton =
        new GlyphButton(c, QStringLiteral("Shuffle"), resources::glyph(QStringLiteral("shuffle")));
    place(k.shuffleButton, 570, 280, 106, 26);
    k.leftHandButton =
        new GlyphButton(c, QString(), resources::glyph(QStringLiteral("hand-right")));
    place(k.leftHandButton, 320, 280, 36, 31);
    k.leftHandButton->hide();
    k.rightHandButton =
        new GlyphButton(c, QString(), resources::glyph(QStringLiteral("hand-left")));
    place(k.rightHandButton, 315, 240, 36, 31);
    k.rightHandButton->hide();

    k.sendUrlButton = new QPushButton(QStringLiteral("Send URL"), c);
    place(k.sendUrlButton, 90, 240, 126, 25);
    k.sendUrlButton->setFont(layoutFont(FontFace::MsSansSerif, 12, false, true));
    QPalette linkPalette = k.sendUrlButton->palette();
    linkPalette.setColor(QPalette::ButtonText, Qt::blue);
    k.sendUrlButton->setPalette(linkPalette);
    k.sendUrlButton->setToolTip(QStringLiteral("Send a URL to the remote user"));

    // The tool row's flat buttons take no focus: each has a menu item and a shortcut. The colour
    // and sound buttons have neither, so the keyboard reaches them by Tab, in their row's order.
    for (QWidget* flat :
         {static_cast<QWidget*>(k.connectButton), static_cast<QWidget*>(k.hostButton),
          static_cast<QWidget*>(k.cancelButton), static_cast<QWidget*>(k.disconnectButton)})
        flat->setFocusPolicy(Qt::NoFocus);
    k.colourButton->setFocusPolicy(Qt::StrongFocus);
    k.soundButton->setFocusPolicy(Qt::StrongFocus);
    nameControls();
    setTabOrder(k.chatHistory, k.colourButton);
    setTabOrder(k.colourButton, k.sendUrlButton);
    setTabOrder(k.sendUrlButton, k.soundButton);
    setTabOrder(k.soundButton, k.tableToggle);
    setTabOrder(k.tableToggle, k.chatInput);
    setTabOrder(k.chatInput, k.flipButton);
    setTabOrder(k.flipButton, k.rollButton);
    setTabOrder(k.rollButton, k.shuffleButton);
}

void MainWindow::nameControls() {
    // What a screen reader says for each control whose caption does not say it, and a
    // description where a glyph is the only label.
    MainControls& k = controls_;
    struct Naming {
        QWidget* control;
        const char* name;
        const char* description;
    };
    const Naming namings[] = {
        {k.connectButton, "Connect", "Connect to a host's game (Ctrl+C)"},
        {k.hostButton, "Host", "Host a game on this computer (Ctrl+H)"},
        {k.cancelButton, "Cancel", "Stop connecting or hosting (Delete)"},
        {k.disconnectButton, "Disconnect", "End the session (Ctrl+D)"},
        {k.colourButton, "Text color", "Change the text color"},
        {k.soundButton, "Play a sound", "Play a sound file"},
        {k.chatHistory, "Chat history", "The lines you and your partner wrote"},
        {k.chatInput, "Chat input", "Type a line and press Enter to send it"},
        {k.deck, "Deck", "Turns up the next card"},
        {k.ownPile, "Your pile", ""},
        {k.partnerPile, "Partner's pile", ""},
        {k.faceUpCard, "Face-up card", ""},
        {k.ownCard, "Your card", ""},
        {k.partnerCard, "Partner's card", ""},
        {k.firstDie, "Dice", ""},
        {k.secondDie, "Second die", ""},
    };
    for (const Naming& naming : namings) {
        naming.control->setAccessibleName(QString::fromLatin1(naming.name));
        if (*naming.description)
            naming.control->setAccessibleDescription(QString::fromLatin1(naming.description));
    }
}

void MainWindow::buildMenu() {
    MainControls& k = controls_;
    QMenuBar* bar = menuBar();
    shortcuts_ = new MenuShortcuts(this, this);
    auto item = [this](QMenu* menu, const QString& caption, QKeySequence key,
                       std::function<void()> handler, std::vector<QMenu*> chain) {
        QAction* action = menu->addAction(caption);
        action->setShortcut(key);
        action->setShortcutContext(Qt::WidgetShortcut);
        connect(action, &QAction::triggered, this,
                [this, handler = std::move(handler)] { guard(handler); });
        if (!key.isEmpty())
            shortcuts_->add(action, std::move(chain));
        return action;
    };

    k.fileMenu = bar->addMenu(QStringLiteral("&File"));
    k.connectAction =
        item(k.fileMenu, QStringLiteral("&Connect to Host..."), QKeySequence(Qt::CTRL | Qt::Key_C),
             [this] { commands::connectToHost(this, *session_); }, {k.fileMenu});
    k.hostAction =
        item(k.fileMenu, QStringLiteral("&Host a Game..."), QKeySequence(Qt::CTRL | Qt::Key_H),
             [this] { commands::host(this, *session_); }, {k.fileMenu});
    k.cancelAction = item(k.fileMenu, QStringLiteral("C&ancel"), QKeySequence(Qt::Key_Delete),
                          [this] { session_->cancel(); }, {k.fileMenu});
    k.disconnectAction =
        item(k.fileMenu, QStringLiteral("&Disconnect"), QKeySequence(Qt::CTRL | Qt::Key_D),
             [this] { session_->disconnectFromPartner(); }, {k.fileMenu});
    k.fileMenu->addSeparator();
    k.exitAction = item(k.fileMenu, QStringLiteral("E&xit (Vorn)"),
                        QKeySequence(Qt::CTRL | Qt::Key_X), [this] { quit(); }, {k.fileMenu});

    k.gameMenu = bar->addMenu(QStringLiteral("&Game"));
    k.cardsMenu = k.gameMenu->addMenu(QStringLiteral("&Cards"));
    k.oneDeckAction = item(k.cardsMenu, QStringLiteral("&One Deck"), QKeySequence(Qt::Key_F1),
                           [this] { cards_->setUpOneDeck(); }, {k.gameMenu, k.cardsMenu});
    k.splitDeckAction = item(k.cardsMenu, QStringLiteral("&Split Deck"), QKeySequence(Qt::Key_F2),
                             [this] { cards_->setUpSplitDeck(); }, {k.gameMenu, k.cardsMenu});
    k.shuffleAction = item(k.cardsMenu, QStringLiteral("S&huffle Cards"), QKeySequence(),
                           [this] { cards_->shuffle(); }, {k.gameMenu, k.cardsMenu});
    k.diceAction = item(k.gameMenu, QStringLiteral("&Dice"), QKeySequence(Qt::Key_F3),
                        [this] { dice_->setUpDice(); }, {k.gameMenu});

    k.viewMenu = bar->addMenu(QStringLiteral("&View"));
    k.localAddressAction =
        item(k.viewMenu, QStringLiteral("&Show local IP Address..."), QKeySequence(Qt::Key_F12),
             [this] { commands::showLocalAddress(this, *session_); }, {k.viewMenu});

    k.helpMenu = bar->addMenu(QStringLiteral("&Help"));
    k.aboutAction = item(k.helpMenu, QStringLiteral("&About..."), QKeySequence(),
                         [this] { showAbout(); }, {k.helpMenu});
    // Alt+letter opens a menu and picks an item; the letters show only while Alt is held.
    new MenuMnemonics(bar);
}

void MainWindow::wireControls() {
    const MainControls& k = controls_;
    auto on = [this](auto* sender, auto signal, std::function<void()> handler) {
        connect(sender, signal, this, [this, handler = std::move(handler)] { guard(handler); });
    };
    on(k.connectButton, &QToolButton::clicked,
       [this] { commands::connectToHost(this, *session_); });
    on(k.hostButton, &QToolButton::clicked, [this] { commands::host(this, *session_); });
    on(k.cancelButton, &QToolButton::clicked, [this] { session_->cancel(); });
    on(k.disconnectButton, &QToolButton::clicked, [this] { session_->disconnectFromPartner(); });
    on(k.soundButton, &QToolButton::clicked, [this] { sharing_->shareSound(); });
    on(k.colourButton, &QToolButton::clicked, [this] { chat_->chooseColour(); });
    on(k.tableToggle, &QPushButton::clicked, [this] { toggleTable(); });
    on(k.flipButton, &QPushButton::clicked, [this] { cards_->flipCard(); });
    on(k.rollButton, &QPushButton::clicked, [this] { dice_->roll(); });
    on(k.shuffleButton, &QPushButton::clicked, [this] { cards_->shuffle(); });
    on(k.sendUrlButton, &QPushButton::clicked, [this] { sharing_->shareUrl(); });
    on(k.chatInput, &QTextEdit::textChanged, [this] { chat_->keepInputColour(); });
    k.deck->onClick = [this] { guard([&] { cards_->flipCard(); }); };
    k.chatInput->onKeyPress = [this](int key) { guard([&] { chat_->sendChatLine(key); }); };
    k.chatInput->onKeyDown = [this] { guard([&] { chat_->keepInputColour(); }); };
    k.chatInput->onEnter = [this] { guard([&] { chat_->keepInputColour(); }); };
}

void MainWindow::showEvent(QShowEvent* event) {
    QMainWindow::showEvent(event);
    // Widths are outer widths, frame included; a frame already known counts from the start.
    setOuterWidth(outer_);
    if (centred_)
        return;
    centred_ = true;
    centreOnScreen();
}

void MainWindow::centreOnScreen() {
    if (QScreen* screen = this->screen()) {
        const QRect area = screen->availableGeometry();
        const QMargins frame = frameMargins();
        const QSize outer(width() + frame.left() + frame.right(),
                          height() + frame.top() + frame.bottom());
        move(area.left() + (area.width() - outer.width()) / 2,
             area.top() + (area.height() - outer.height()) / 2);
    }
}

void MainWindow::followFrame() {
    // A window manager frames the window only after it is first shown, and may frame it anew
    // later (another theme, say): the outer width is kept, the client area gives way.
    const QMargins frame = frameMargins();
    if (!isVisible() || frame.left() + frame.right() == frame_)
        return;
    setOuterWidth(outer_);
    if (!framed_) {
        framed_ = true;
        // Centred at its real outer size, as it was centred before the frame was known.
        centreOnScreen();
    }
}

// ---------------------------------------------------------------------------------------------
// Shell

void MainWindow::updateStatusLine() {
    controls_.statusLine->setSimpleText(toQt(statusText_));
}

void MainWindow::showStatus(const Text& text) {
    controls_.statusLine->setSimpleText(toQt(text));
}

void MainWindow::storeStatus(const Text& text) {
    statusText_ = text;
    updateStatusLine();
}

QMargins MainWindow::frameMargins() const {
    // Asked of the native window each time: the widget's own copy of the frame (behind
    // frameGeometry) is renewed only when the widget moves or resizes, and a window manager may
    // frame the window without doing either.
    if (!isVisible() || windowHandle() == nullptr)
        return {};
    return windowHandle()->frameMargins();
}

int MainWindow::outerWidth() const {
    const QMargins frame = frameMargins();
    return width() + frame.left() + frame.right();
}

void MainWindow::setOuterWidth(int outer) {
    outer_ = outer;
    const QMargins frame = frameMargins();
    frame_ = frame.left() + frame.right();
    setFixedWidth(outer - frame_);
}

void MainWindow::showTableShownState() {
    setOuterWidth(kWideWidth);
    controls_.tableToggle->setText(QStringLiteral("Hide Table "));
    controls_.tableToggle->setGlyph(controls_.rightHandButton->glyph());
    controls_.tableToggle->setToolTip(QStringLiteral("Hide game table"));
}

void MainWindow::toggleTable() {
    const int width = outerWidth();
    if (width == kNarrowWidth) {
        showTableShownState();
    } else if (width == kWideWidth) {
        setOuterWidth(kNarrowWidth);
        controls_.tableToggle->setText(QStringLiteral("Show Table "));
        controls_.tableToggle->setGlyph(controls_.leftHandButton->glyph());
        controls_.tableToggle->setToolTip(QStringLiteral("Display game table"));
    }
}

void MainWindow::showAbout() {
    AboutDialog box(this);
    box.exec();
}

void MainWindow::quit() {
    session_->finish();
    services_.exitProcess(1);
}

void MainWindow::apply(Transition transition, const Text& address) {
    for (const Setting& setting : settingsOf(transition))
        setControl(setting.control, setting.property, setting.value);
    const StatusChange status = statusOf(transition);
    switch (status.kind) {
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

void MainWindow::setControl(Control control, Property property, bool value) {
    auto set = [&](QWidget* widget) {
        if (property == Property::Enabled)
            widget->setEnabled(value);
        else
            widget->setVisible(value);
    };
    switch (control) {
    case Control::Connect:
        controls_.connectAction->setEnabled(value);
        set(controls_.connectButton);
        return;
    case Control::Host:
        controls_.hostAction->setEnabled(value);
        set(controls_.hostButton);
        return;
    case Control::Cancel:
        controls_.cancelAction->setEnabled(value);
        set(controls_.cancelButton);
        return;
    case Control::Disconnect:
        controls_.disconnectAction->setEnabled(value);
        set(controls_.disconnectButton);
        return;
    case Control::CardsMenu:
        controls_.cardsMenu->menuAction()->setEnabled(value);
        return;
    case Control::DiceItem:
        controls_.diceAction->setEnabled(value);
        return;
    case Control::ChatInput:
        set(controls_.chatInput);
        return;
    case Control::ChatHistory:
        set(controls_.chatHistory);
        return;
    case Control::ColourButton:
        set(controls_.colourButton);
        return;
    case Control::SendUrlButton:
        set(controls_.sendUrlButton);
        return;
    case Control::SoundButton:
        set(controls_.soundButton);
        return;
    case Control::FlipButton:
        set(controls_.flipButton);
        return;
    case Control::ShuffleButton:
        set(controls_.shuffleButton);
        return;
    case Control::RollButton:
        set(controls_.rollButton);
        return;
    case Control::Deck:
        set(controls_.deck);
        return;
    case Control::OwnPile:
        set(controls_.ownPile);
        return;
    case Control::PartnerPile:
        set(controls_.partnerPile);
        return;
    case Control::FaceUpCard:
        set(controls_.faceUpCard);
        return;
    case Control::OwnCard:
        set(controls_.ownCard);
        return;
    case Control::PartnerCard:
        set(controls_.partnerCard);
        return;
    case Control::FirstDie:
        set(controls_.firstDie);
        return;
    case Control::SecondDie:
        set(controls_.secondDie);
        return;
    }
}

} // namespace pellory
