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

class TSock;
class TBevel;
class TShape;
class TImage;
class TSpeedButton;
class TBitBtn;
class TPanel;
class TStatusBar;
class TChatInput;
class MenuShortcuts;
class CardTable;
class DiceTable;
class Chat;
class Sharing;
class DispatchRouter;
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
    TBevel* Bevel1 = nullptr;
    TBevel* Bevel3 = nullptr;
    TBevel* Bevel2 = nullptr;
    TShape* Shape2 = nullptr;
    TShape* Shape1 = nullptr;
    TImage* Dicey2 = nullptr;
    TImage* Dicey1 = nullptr;
    TImage* Deck = nullptr;
    TImage* CardUp = nullptr;
    TImage* Deck2 = nullptr;
    TImage* Deck1 = nullptr;
    TImage* CardUp1 = nullptr;
    TImage* CardUp2 = nullptr;
    TBevel* Bevel4 = nullptr;
    TSpeedButton* SoundButton = nullptr;
    TSpeedButton* ColorButton = nullptr;
    TSpeedButton* SpeedButtonC = nullptr;
    TSpeedButton* SpeedButtonH = nullptr;
    TSpeedButton* SpeedButtonS = nullptr;
    TSpeedButton* SpeedButtonD = nullptr;
    QPlainTextEdit* Rich1 = nullptr;
    TPanel* Panel1 = nullptr;
    TChatInput* RichEdit1 = nullptr;
    TStatusBar* StatusBar1 = nullptr;
    TBitBtn* SizerButton = nullptr;
    TBitBtn* FlipButton = nullptr;
    TBitBtn* RollButton = nullptr;
    TBitBtn* ShuffleButton = nullptr;
    TBitBtn* LeftButton = nullptr;
    TBitBtn* RightButton = nullptr;
    QPushButton* URLButton = nullptr;

    QMenu* File = nullptr;
    QAction* Connect = nullptr;
    QAction* Host = nullptr;
    QAction* Cancel = nullptr;
    QAction* Disconnect = nullptr;
    QAction* Quit = nullptr;
    QMenu* Game1 = nullptr;
    QMenu* Cards1 = nullptr;
    QAction* OneDeck1 = nullptr;
    QAction* SplitDeck1 = nullptr;
    QAction* ShuffleCards1 = nullptr;
    QAction* Dice1 = nullptr;
    QMenu* View1 = nullptr;
    QAction* ShowlocalIPAddress1 = nullptr;
    QAction* MuteSounds = nullptr;
    QMenu* Help = nullptr;
    QAction* About1 = nullptr;
};

class TTest1 : public QMainWindow, public SessionShell {
    Q_OBJECT
public:
    // Fails with std::invalid_argument when a service it needs is missing.
    explicit TTest1(Services services, QWidget* parent = nullptr);
    ~TTest1() override;

    // ---- shell ----
    void UpdateStatusBar();
    void SizerButtonClick();
    void About1Click();
    void QuitClick();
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
    // Where received messages are dispatched to.
    wire::DispatchTarget& receiver();
    const Services& services() const { return services_; }
    Text StatusText() const { return statusText_; }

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

    std::unique_ptr<DispatchRouter> receiver_;
    std::unique_ptr<WindowTable> table_;
    std::unique_ptr<Session> session_;
    std::unique_ptr<CardTable> cards_;
    std::unique_ptr<DiceTable> dice_;
    std::unique_ptr<Chat> chat_;
    std::unique_ptr<Sharing> sharing_;
};

} // namespace pellory
