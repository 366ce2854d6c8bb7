// SPDX-License-Identifier: GPL-3.0-or-later
#include "main_window.h"

#include "app/about_dialog.h"
#include "app/card_captions.h"
#include "app/control_states.h"
#include "app/main_menu.h"
#include "app/program_name.h"
#include "app/status_line.h"
#include "app/table_toggle.h"
#include "app/window_table.h"
#include "app/window_width.h"
#include "cards/card_names.h"
#include "cards/card_table.h"
#include "dice/dice_table.h"
#include "platform/net/tcp_socket.h"
#include "platform/widgets/bevel.h"
#include "platform/widgets/fonts.h"
#include "platform/widgets/frame_watch.h"
#include "platform/widgets/glyph_button.h"
#include "platform/widgets/layout.h"
#include "platform/widgets/panel.h"
#include "platform/widgets/picture_control.h"
#include "platform/widgets/rounded_shape.h"
#include "platform/widgets/tool_button.h"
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
#include <QTextEdit>

#include <cstdio>
#include <iostream>
#include <stdexcept>

namespace pellory {

namespace {

// Assembles the program's window and passes events between its parts. The constructor checks the
// services, then builds controls, menu, table, session and the subsystems that use the session,
// and only then wires the buttons and sets the first state. User actions go through the error
// guard to a subsystem or a session command; partner messages come back through callbacks into the
// same subsystems. Many callbacks reach a subsystem through the window's pointers when they run,
// so they can be created before their target but must not fire until it exists. Connection changes
// arrive in apply(), which updates controls, focus and status line.
void require(bool present, const char* what) {
    if (!present)
        throw std::invalid_argument(std::string("MainWindow: no ") + what + " given");
}

} // namespace

// ---------------------------------------------------------------------------------------------
// Construction

MainWindow::MainWindow(Services services, QWidget* parent)
    : QMainWindow(parent), services_(std::move(services)) {
    // These five have no fallback, so they are checked before any widget is built. A missing sound
    // player, for example, throws "MainWindow: no sound player given".
    require(services_.sound != nullptr, "sound player");
    require(services_.random != nullptr, "random source");
    require(services_.seeds != nullptr, "seed source");
    require(services_.names != nullptr, "name services");
    require(services_.urls != nullptr, "URL opener");
    if (services_.errors) {
        errors_ = services_.errors;
    } else {
        // errors_ is the pointer used everywhere and does not own; ownErrors_ holds the object
        // only when the caller gave none.
        ownErrors_ = std::make_unique<MessageBoxErrorDisplay>(programName(), this);
        errors_ = ownErrors_.get();
    }
    if (!services_.out)
        services_.out = &std::cout;
    if (!services_.err)
        services_.err = &std::cerr;
    if (!services_.exitProcess) {
        // _Exit ends the process without running destructors or exit handlers and need not flush
        // streams, so the C output streams are flushed first.
        services_.exitProcess = [](int status) {
            std::fflush(nullptr);
            std::_Exit(status);
        };
    }

    setWindowTitle(QStringLiteral("Pellory  2.11"));
    setWindowIcon(resources::icon(catalogue::kProgramIcon));
    setFont(layoutFont(FontFace::MsSansSerif, 12));

    client_ = new QWidget(this);
    client_->setFixedSize(kClientWidth, kClientHeight);
    setCentralWidget(client_);
    buildMainLayout(client_, controls_);
    buildMenu();
    // Must follow buildMenu(), since the bindings contain menu items as well as widgets.
    controlStates_ = std::make_unique<ControlStates>(controlBindings(controls_));

    const MainControls& k = controls_;
    // Both callbacks use members that are still null here: cards_ is made further down and
    // tableToggle_ at the very end. The table must not call them before the constructor has got
    // that far.
    table_ = std::make_unique<WindowTable>(
        std::array<QWidget*, kCardElementCount>{k.deck, k.faceUpCard, k.ownPile, k.partnerPile,
                                                k.ownCard, k.partnerCard, k.flipButton,
                                                k.shuffleButton},
        std::array<QWidget*, kDiceElementCount>{k.firstDie, k.secondDie, k.rollButton},
        [this] { tableToggle_->showTable(); },
        [this](int card) {
            // Card numbers start at 1 and the catalogue at 0, so card 1 reads entry 0.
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
    // Like the other callbacks, this looks up chat_ when a line arrives, not when the callback is
    // stored.
    events.chatLine = [this](std::int32_t colour, const Text& text) {
        chat_->showPartnerLine(colour, text);
    };
    events.sound = [this](const Text& path) { sharing_->playReceivedSound(path); };
    events.url = [this](const Text& address) { sharing_->showIncomingUrl(address); };
    // Made before the card table, dice table, chat and sharing, which all take a reference to it.
    // The events are moved in, so the local object is not to be used afterwards.
    session_ = std::make_unique<Session>(this, sessionServices, *this, std::move(events));
    // The note callback goes through chat_, which is created a few steps later.
    cards_ = std::make_unique<CardTable>(this, *table_, *session_, *services_.sound,
                                         *services_.random, *services_.seeds,
                                         [this](const Text& line) { chat_->showNote(line); });
    captions_ = new CardCaptions(client_, *cards_, k.flipButton, k.ownPile, k.partnerPile);
    // Registered once captions_ is set, because the callback uses it without a null check.
    cards_->onDealChanged([this] { captions_->update(); });
    dice_ = std::make_unique<DiceTable>(*table_, *session_, *services_.sound, *services_.random,
                                        *services_.seeds);
    chat_ = std::make_unique<Chat>(this, k.chatHistory, k.chatInput, *session_);
    sharing_ = std::make_unique<Sharing>(this, *session_, *services_.sound, *services_.urls,
                                         [this](const Text& line) { chat_->showNote(line); });
    session_->internetAddress().addMenuItems(
        controls_.viewMenu, [this](const std::function<void()>& act) { guard(act); });
    controls_.viewMenu->addAction(QStringLiteral("Open Sounds &Folder"), this,
                                  [this] { guard([&] { sharing_->openOwnSoundFolder(); }); });
    // Without a mute switch the item is left out and muteAction stays null, so users of that field
    // must allow for null.
    if (services_.mute) {
        controls_.muteAction =
            addMuteItem(controls_.viewMenu, *services_.mute,
                        [this](const std::function<void()>& act) { guard(act); });
    }
    wireControls();

    // The menu bar takes its height from the window, so it is added to the client height: a bar of
    // 22 pixels would give 365 + 22 = 387. The menus must be in place before the hint is read.
    const int height = kClientHeight + menuBar()->sizeHint().height();
    setFixedSize(kNarrowWidth, height);
    // Clearing can emit textChanged, which is already wired to chat_, so this must stay after the
    // chat is made.
    k.chatInput->clear();
    // Puts the controls and the status line into their starting state through the same path as
    // later connection changes.
    apply(Transition::Start);
    k.statusLine->setFocus();
    width_ = std::make_unique<WindowWidth>(this, kNarrowWidth);
    width_->setOuter(kNarrowWidth, kNarrowClientLeast);
    // Keeps a reference to *width_, so it is made after it. The header declares it after width_
    // too, which means it is destroyed first.
    tableToggle_ =
        std::make_unique<TableToggle>(*width_, k.tableToggle, k.rightHandButton, k.leftHandButton);
}

// Defined here because the unique_ptr members need complete types, which the header only
// forward-declares. Members go in reverse order of declaration, so sharing, chat, dice and cards
// are destroyed before the session and the table they refer to.
MainWindow::~MainWindow() = default;

// Runs before the session and the other subsystems exist. That works because each handler captures
// only the window and reads the member pointer when the item is chosen.
void MainWindow::buildMenu() {
    MenuHandlers on;
    on.connectToHost = [this] { commands::connectToHost(this, *session_); };
    on.host = [this] { commands::host(this, *session_); };
    on.cancel = [this] { session_->cancel(); };
    on.disconnect = [this] { session_->disconnectFromPartner(); };
    on.quit = [this] { quit(); };
    on.setUpOneDeck = [this] { cards_->setUpOneDeck(); };
    on.setUpSplitDeck = [this] { cards_->setUpSplitDeck(); };
    on.shuffle = [this] { cards_->shuffle(); };
    on.setUpDice = [this] { dice_->setUpDice(); };
    on.showLocalAddress = [this] { commands::showLocalAddress(this, *session_); };
    on.showAbout = [this] { showAbout(); };
    buildMainMenu(this, controls_, on, [this](const std::function<void()>& act) { guard(act); });
}

void MainWindow::wireControls() {
    const MainControls& k = controls_;
    // Passing the window as context makes Qt drop the connection when the window is destroyed. The
    // wrapper adds the guard, so the handlers listed below need not do it themselves.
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
    // These are plain callback members and not signals, so they bypass the helper above and each
    // must call guard itself.
    k.deck->onClick = [this] { guard([&] { cards_->flipCard(); }); };
    k.chatInput->onKeyPress = [this](int key) { guard([&] { chat_->sendChatLine(key); }); };
    k.chatInput->onKeyDown = [this] { guard([&] { chat_->keepInputColour(); }); };
    k.chatInput->onEnter = [this] { guard([&] { chat_->keepInputColour(); }); };
}

// Runs at every show, and uses width_ without a check; the window must not be shown before the
// constructor has made it.
void MainWindow::showEvent(QShowEvent* event) {
    QMainWindow::showEvent(event);
    width_->shown();
}

// ---------------------------------------------------------------------------------------------
// Shell

void MainWindow::updateStatusLine() {
    controls_.statusLine->setSimpleText(toQt(statusText_));
}

// Leaves statusText_ alone, so the next updateStatusLine() brings the stored text back.
void MainWindow::showStatus(const Text& text) {
    controls_.statusLine->setSimpleText(toQt(text));
}

void MainWindow::storeStatus(const Text& text) {
    statusText_ = text;
    updateStatusLine();
}

int MainWindow::outerWidth() const {
    return width_->outer();
}

void MainWindow::setOuterWidth(int width) {
    width_->setOuter(width);
}

void MainWindow::toggleTable() {
    tableToggle_->toggle();
}

void MainWindow::showAbout() {
    AboutDialog box(this);
    box.exec();
}

// The session is finished first because the default exitProcess does not return and no destructor
// would do it later. A replacement may return, and then so does this method.
void MainWindow::quit() {
    session_->finish();
    services_.exitProcess(1);
}

void MainWindow::showNote(const Text& line) {
    chat_->showNote(line);
}

// Control states change before the focus moves, because Qt does not give focus to a disabled
// widget and the transition may be what enables the input. The address is appended directly to the
// status text, so any space between them has to come from that text.
void MainWindow::apply(Transition transition, const Text& address) {
    controlStates_->apply(transition);
    noteTransition(transition, address);
    const StatusChange status = statusOf(transition);
    switch (status.kind) {
    case StatusChange::Kind::Stored:
        storeStatus(status.text + address);
        break;
    // Shown without being stored: statusText() still returns the earlier text.
    case StatusChange::Kind::ShownOnly:
        showStatus(status.text + address);
        break;
    case StatusChange::Kind::Unchanged:
        break;
    }
}

void MainWindow::noteTransition(Transition transition, const Text&) {
    // The first thing done in a session is to type: the input takes the keys.
    if (transition == Transition::ClientConnected || transition == Transition::HostConnected)
        controls_.chatInput->setFocus();
}

} // namespace pellory
