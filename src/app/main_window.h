// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// The main window: the composition root. It owns the controls (main_layout.h), the menu
// (main_menu.h) and the subsystem objects (session, card table, dice table, chat, sharing), wires
// each event to its handler through the error guard, and runs the shell: the status line, the
// table toggle, About and Exit, and what each connection state shows (control_states.h).

#include "app/main_layout.h"
#include "platform/desktop.h"
#include "platform/error_display.h"
#include "platform/name_service.h"
#include "platform/random_source.h"
#include "platform/sound/sound.h"
#include "platform/text.h"
#include "session/connection_states.h"
#include "session/session.h"

#include <QMainWindow>

#include <cstdint>
#include <functional>
#include <iosfwd>
#include <memory>

namespace pellory {

class CardTable;
class DiceTable;
class Chat;
class Sharing;
class WindowTable;
class ControlStates;
class WindowWidth;
class TableToggle;
class CardCaptions;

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
    void showNote(const Text& line) override;
    int outerWidth() const;
    void setOuterWidth(int width);

    // ---- what it is made of ----
    const MainControls& controls() const { return controls_; }
    Session& session() { return *session_; }
    const Session& session() const { return *session_; }
    CardTable& cards() { return *cards_; }
    const CardTable& cards() const { return *cards_; }
    DiceTable& dice() { return *dice_; }
    // The table's controls by element, and the catalogue bitmap each picture shows.
    const WindowTable& table() const { return *table_; }
    // The words on the card table.
    const CardCaptions& captions() const { return *captions_; }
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
    void buildMenu();
    void wireControls();
    void showStatus(const Text& text);  // shown only
    void storeStatus(const Text& text); // stored, then shown
    void noteTransition(Transition transition, const Text& address);

    Services services_;
    std::unique_ptr<ErrorDisplay> ownErrors_;
    ErrorDisplay* errors_ = nullptr;
    MainControls controls_;
    QWidget* client_ = nullptr;
    Text statusText_;
    std::unique_ptr<ControlStates> controlStates_;
    std::unique_ptr<WindowWidth> width_;
    std::unique_ptr<TableToggle> tableToggle_;

    std::unique_ptr<WindowTable> table_;
    std::unique_ptr<Session> session_;
    std::unique_ptr<CardTable> cards_;
    std::unique_ptr<DiceTable> dice_;
    std::unique_ptr<Chat> chat_;
    std::unique_ptr<Sharing> sharing_;
    CardCaptions* captions_ = nullptr; // owned by the client area
};

} // namespace pellory
