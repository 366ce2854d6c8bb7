#pragma once

// The main window: the composition root. It lays out and owns every control and the subsystem
// objects (session, card table, dice table, chat, sharing), wires each event to its handler
// through the error guard, and runs the shell: the status line, the sizer, About and Exit, and
// what each connection state shows.

#include "platform/desktop.h"
#include "platform/error_display.h"
#include "platform/name_service.h"
#include "platform/random_source.h"
#include "platform/sound.h"
#include "platform/text.h"
#include "session/connection_states.h"
#include "session/session.h"

#include <QMainWindow>
#include <QMargins>

#include <cstdint>
#include <functional>
#include <iosfwd>
#include <memory>

class QAction;
class QMenu;
class QPushButton;
class QPlainTextEdit;

namespace pellory {

class TcpSocket;
class Bevel;
class RoundedShape;
class PictureControl;
class ToolButton;
class GlyphButton;
class Panel;
class StatusLine;
class ChatInput;
class MenuShortcuts;
class CardTable;
class DiceTable;
class Chat;
class Sharing;
class WindowTable;

// The services the window uses from outside: tests replace any of them.
struct Services {
    ErrorDisplay* errors = nullptr; // nullptr: the message box, owned by the window
    SoundPlayer* sound = nullptr;
    MuteSwitch* mute = nullptr; // nullptr: no View > Mute Sounds
    RandomSource* random = nullptr;
    SeedSource* seeds = nullptr;
    NameService* names = nullptr;
    UrlOpener* urls = nullptr;
    std::ostream* out = nullptr; // diagnostic lines of the address lookup; nullptr: std::cout
    std::ostream* err = nullptr; // nullptr: std::cerr
    std::uint16_t port = 123;
    // Ends the process from File > Exit; tests replace it to observe the exit status.
    std::function<void(int)> exitProcess;
    // The home router, asked to forward the port while hosting; nullptr: nothing is asked.
    std::shared_ptr<router::RouterFinder> routers;
};

// The window's controls and menu items, back to front, under the names the layout gives them.
struct MainControls {
    Bevel* clientBevel = nullptr;
    Bevel* toolbarBevel = nullptr;
    Bevel* chatToolsBevel = nullptr;
    RoundedShape* tableBorder = nullptr;
    RoundedShape* tableFelt = nullptr;
    PictureControl* secondDie = nullptr;
    PictureControl* firstDie = nullptr;
    PictureControl* deck = nullptr;
    PictureControl* faceUpCard = nullptr;
    PictureControl* partnerPile = nullptr;
    PictureControl* ownPile = nullptr;
    PictureControl* ownCard = nullptr;
    PictureControl* partnerCard = nullptr;
    Bevel* tableButtonsBevel = nullptr;
    ToolButton* soundButton = nullptr;
    ToolButton* colourButton = nullptr;
    ToolButton* connectButton = nullptr;
    ToolButton* hostButton = nullptr;
    ToolButton* cancelButton = nullptr;
    ToolButton* disconnectButton = nullptr;
    QPlainTextEdit* chatHistory = nullptr;
    Panel* rolePanel = nullptr;
    ChatInput* chatInput = nullptr;
    StatusLine* statusLine = nullptr;
    GlyphButton* tableToggle = nullptr;
    GlyphButton* flipButton = nullptr;
    GlyphButton* rollButton = nullptr;
    GlyphButton* shuffleButton = nullptr;
    GlyphButton* leftHandButton = nullptr;
    GlyphButton* rightHandButton = nullptr;
    QPushButton* sendUrlButton = nullptr;

    QMenu* fileMenu = nullptr;
    QAction* connectAction = nullptr;
    QAction* hostAction = nullptr;
    QAction* cancelAction = nullptr;
    QAction* disconnectAction = nullptr;
    QAction* exitAction = nullptr;
    QMenu* gameMenu = nullptr;
    QMenu* cardsMenu = nullptr;
    QAction* oneDeckAction = nullptr;
    QAction* splitDeckAction = nullptr;
    QAction* shuffleAction = nullptr;
    QAction* diceAction = nullptr;
    QMenu* viewMenu = nullptr;
    QAction* localAddressAction = nullptr;
    QAction* muteAction = nullptr;
    QMenu* helpMenu = nullptr;
    QAction* aboutAction = nullptr;
};

class MainWindow : public QMainWindow, public SessionShell {
    Q_OBJECT
public:
    // Fails with std::invalid_argument when a service it needs is missing.
    explicit MainWindow(Services services, QWidget* parent = nullptr);
    ~MainWindow() override;

    // ---- shell ----
    void updateStatusLine();
    void toggleTable();
    void showAbout();
    void quit();
    void apply(Transition transition, const Text& address = {}) override;
    int outerWidth() const;
    void setOuterWidth(int width);

    // ---- what it is made of ----
    const MainControls& controls() const { return controls_; }
    Session& session() { return *session_; }
    const Session& session() const { return *session_; }
    CardTable& cards() { return *cards_; }
    const CardTable& cards() const { return *cards_; }
    DiceTable& dice() { return *dice_; }
    Chat& chat() { return *chat_; }
    const Chat& chat() const { return *chat_; }
    Sharing& sharing() { return *sharing_; }
    const Sharing& sharing() const { return *sharing_; }
    const Services& services() const { return services_; }
    Text statusText() const { return statusText_; }

    // Runs a handler through the error guard.
    template <class Handler> void guard(Handler&& handler) {
        guarded(*errors_, std::forward<Handler>(handler));
    }

protected:
    void showEvent(QShowEvent* event) override;

private:
    void buildControls();
    void buildMenu();
    void nameControls();
    void wireControls();
    void setControl(Control control, Property property, bool value);
    void showStatus(const Text& text);  // shown only
    void storeStatus(const Text& text); // stored, then shown
    void showTableShownState();
    void followFrame();
    QMargins frameMargins() const; // the frame the window manager draws; none while hidden
    void centreOnScreen();

    Services services_;
    std::unique_ptr<ErrorDisplay> ownErrors_;
    ErrorDisplay* errors_ = nullptr;
    MainControls controls_;
    QWidget* client_ = nullptr;
    MenuShortcuts* shortcuts_ = nullptr;
    Text statusText_;
    bool centred_ = false;
    int outer_ = 323;     // the outer width last asked for
    int frame_ = 0;       // the frame's width (both sides) when outer_ was applied
    bool framed_ = false; // the window manager has told the frame

    std::unique_ptr<WindowTable> table_;
    std::unique_ptr<Session> session_;
    std::unique_ptr<CardTable> cards_;
    std::unique_ptr<DiceTable> dice_;
    std::unique_ptr<Chat> chat_;
    std::unique_ptr<Sharing> sharing_;
};

} // namespace pellory
