#pragma once

// The main window: the composition root. It owns every control, both sockets and all state, wires
// each event to its handler through the error guard, and applies what the rules decide to its
// controls. The handlers live beside their subsystems (session/, cards/, dice/, share/).

#include "app/presentation.h"
#include "cards/deck.h"
#include "cards/table_view.h"
#include "platform/desktop.h"
#include "platform/error_display.h"
#include "platform/name_service.h"
#include "platform/random_source.h"
#include "platform/sound.h"
#include "platform/text.h"
#include "session/protocol.h"

#include <QMainWindow>
#include <QTextEdit>

#include <cstdint>
#include <functional>
#include <iosfwd>

class QAction;
class QMenu;
class QLabel;
class QColorDialog;
class QFileDialog;
class QPushButton;

namespace pellory {

class TSock;
class TBevel;
class TShape;
class TImage;
class TSpeedButton;
class TBitBtn;
class TPanel;
class MenuShortcuts;

// The services the window uses from outside: tests replace any of them.
struct Services {
    ErrorDisplay* errors = nullptr; // nullptr: the message box, owned by the window
    SoundPlayer* sound = nullptr;
    RandomSource* random = nullptr;
    Clock* clock = nullptr;
    NameService* names = nullptr;
    UrlOpener* urls = nullptr;
    std::ostream* out = nullptr; // diagnostic lines of the address lookup
    std::ostream* err = nullptr;
    std::uint16_t port = 123;
    // Ends the process from File > Exit; tests replace it to observe the exit status.
    std::function<void(int)> exitProcess;
};

// The status bar in simple mode: one text across the whole bar.
class TStatusBar : public QWidget {
    Q_OBJECT
public:
    explicit TStatusBar(QWidget* parent);
    void setSimpleText(const QString& text);
    QString simpleText() const;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QString text_;
};

// The chat input: Enter sends instead of breaking the line (Ctrl+Enter still breaks it).
class TChatInput : public QTextEdit {
    Q_OBJECT
public:
    explicit TChatInput(QWidget* parent);
    std::function<void(int key)> onKeyPress; // the character typed; 13 for Enter
    std::function<void()> onKeyDown;
    std::function<void()> onEnter; // receives the focus

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;
};

class TTest1 : public QMainWindow, public wire::DispatchTarget, public TableView {
    Q_OBJECT
public:
    explicit TTest1(Services services, QWidget* parent = nullptr);
    ~TTest1() override;

    // ---- state ----
    DeckState Cards; // CardCatalogue, DealtCards, PendingCard, CardMode, FlipOwner
    Text StatusText;
    Text Role;
    std::int32_t ChatColour = 0; // the colour chooser's current colour

    // ---- controls, back to front ----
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
    QTextEdit* Rich1 = nullptr;
    TPanel* Panel1 = nullptr;
    TChatInput* RichEdit1 = nullptr;
    TStatusBar* StatusBar1 = nullptr;
    TSock* ZSocket1 = nullptr;
    TSock* ZSocket2 = nullptr; // the partner connection on the host: a reference
    TBitBtn* SizerButton = nullptr;
    TBitBtn* FlipButton = nullptr;
    TBitBtn* RollButton = nullptr;
    TBitBtn* ShuffleButton = nullptr;
    TBitBtn* LeftButton = nullptr;
    TBitBtn* RightButton = nullptr;
    QPushButton* URLButton = nullptr;

    // ---- menu ----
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
    QMenu* Help = nullptr;
    QAction* About1 = nullptr;

    // ---- shell ----
    void UpdateStatusBar();
    void SizerButtonClick();
    void About1Click();
    void QuitClick();
    void apply(Transition transition, const Text& address = {});
    void showStatus(const Text& text);  // shown only
    void storeStatus(const Text& text); // stored, then shown
    int outerWidth() const;
    void setOuterWidth(int width);

    // ---- session ----
    void ConnectClick();
    void StartClient(const Text& address);
    void HostClick();
    void ZSocket1ConnectionRequest(TSock* listener);
    void EnterConnectedAsClient(const Text& host) override;
    void EnterConnectedAsHost(const Text& address) override;
    void SpeedButtonSClick();
    void DisconnectClick();
    void HandDataAvailable(TSock* sender);
    void SendToPeer(const Text& message) override;
    Text GetLocalAddress() override;
    void ShowlocalIPAddress1Click();

    // ---- cards ----
    void OneDeck1Click();
    void SplitDeck1Click();
    void ShuffleButtonClick();
    void FlipButton2Click();
    void SetUpCardTable();
    void ShowCard(const Text& cardText);

    // ---- dice ----
    void Dice1Click();
    void RollButtonClick();
    void SetUpDiceTable() override;
    void ShowDice(const Text& first, const Text& second) override;

    // ---- chat and sharing ----
    void ShowText(int key);
    void ColorButtonClick();
    void RichEdit1Change();
    void SoundButtonClick();
    void URLButtonClick();
    void ShowIncomingUrl(const Text& address) override;

    // ---- what the dispatcher calls ----
    void ShowTransmissionLost() override;
    void ConfirmOwnCard() override;
    Text ClientHostName() override;
    void StartCardTable(std::int32_t mode) override;
    void ShuffleFromPartner() override;
    void ShowPartnerCard(const Text& number) override;
    void ShowPartnerLine(std::int32_t colour, const Text& line) override;
    void PlayReceivedSound(const Text& senderPath) override;

    // ---- the game table, for the rules ----
    void setPicture(TableElement element, int bitmap) override;
    void setShown(TableElement element, bool shown) override;
    void setEnabled(TableElement element, bool enabled) override;
    using QMainWindow::setEnabled;
    void showTable() override;
    QWidget* tableWidget(TableElement element) const;

    // The file chooser of the sound button, kept for the whole run so it remembers the last file.
    QFileDialog* OpenDialog1 = nullptr;

    const Services& services() const { return services_; }

    // Runs a handler through the error guard.
    template <class Handler> void guard(Handler&& handler) {
        guarded(*errors_, std::forward<Handler>(handler));
    }

protected:
    void showEvent(QShowEvent* event) override;

private:
    void buildControls();
    void buildMenu();
    void wireSockets();
    void setControl(Control control, Property property, bool value);
    void appendChatLine(std::int32_t colour, const Text& line);
    void setSelectionColour(QTextEdit* box, std::int32_t colour);
    void showTableShownState();

    Services services_;
    std::unique_ptr<ErrorDisplay> ownErrors_;
    ErrorDisplay* errors_ = nullptr;
    QWidget* client_ = nullptr;
    TSock* ownSocket2_ = nullptr; // the window's second socket component, never opened
    MenuShortcuts* shortcuts_ = nullptr;
    bool centred_ = false;
    int outer_ = 323; // the outer width last asked for
};

} // namespace pellory
