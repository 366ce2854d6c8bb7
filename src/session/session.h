// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// The peer session: hosting, connecting, the handshake, cancel and disconnect, the sockets, the
// connection role, the receive path from bytes to events, and the local address lookup (the
// commands that ask the player first are in session_commands.h). It opens no dialog of its own;
// it tells the window what to show through a narrow shell link, keeps the
// connection's own messages (the handshake, a card's answer) and hands every other received
// message to the subsystem that owns it (PartnerEvents).

#include "platform/error.h"
#include "platform/error_display.h"
#include "platform/name_service.h"
#include "platform/sound/sound.h"
#include "platform/text.h"
#include "router/router.h"
#include "session/connection_states.h"
#include "session/partner_events.h"
#include "session/peer_link.h"

#include <QObject>

#include <cstdint>
#include <iosfwd>
#include <memory>
#include <string_view>
#include <vector>

class QWidget;

namespace pellory {

class TcpSocket;
class TcpListener;
class MessageReader;
class InternetAddress;
class AnswerPacer;

// What the session asks of the window it runs in.
class SessionShell {
public:
    virtual ~SessionShell() = default;
    // Sets the controls and the status line of a connection state; address (or, while hosting,
    // the port) follows the status text.
    virtual void apply(Transition transition, const Text& address = {}) = 0;
    // A line of the program's own in the chat history, in grey.
    virtual void showNote(const Text& line) = 0;
};

enum class Role { NotConnected, Client, Host };

// "NOT CONNECTED", "CLIENT" or "HOST".
Text textOfRole(Role role);

class Session final : public QObject, public PeerLink {
    Q_OBJECT
public:
    struct Services {
        ErrorDisplay* errors = nullptr;
        SoundPlayer* sound = nullptr;
        NameService* names = nullptr;
        std::ostream* out = nullptr; // diagnostic lines of the address lookup
        std::ostream* err = nullptr;
        std::uint16_t port = 123;
        // The home router, asked to forward the port while hosting; nullptr: nothing is asked.
        std::shared_ptr<router::RouterFinder> routers;
    };

    // owner: the window, which also owns the port forwarding's dialog. events: where each
    // received message of a game or sharing subsystem goes.
    Session(QWidget* owner, Services services, SessionShell& shell, PartnerEvents events);
    ~Session() override;

    // ---- handlers ----
    // Shows that it connects, and starts the client.
    void connectToHost(const Text& address);
    void startClient(const Text& address);
    void host();
    void acceptPartner(TcpListener* listener);
    void enterConnectedAsClient(const Text& host);
    void enterConnectedAsHost(const Text& address);
    void cancel();
    void disconnectFromPartner();
    // The connection attempt failed (refused, unreachable, no answer): back to offline as Cancel
    // does, then the failure is shown, so the window never waits for ever.
    void endFailedAttempt(const PlatformError& failure);
    // The client's connection or the host's partner connection broke with an error: the session
    // ends as on an orderly close. A break of a connection already replaced changes nothing.
    void endBrokenConnection(TcpSocket* sender);
    // One message of the partner's, from the connection from (nullptr: from none), runs to its
    // end; a conversion error propagates.
    void dispatch(std::string_view message, const TcpSocket* from);
    void send(const Text& message) override;
    Text localAddress();
    // File > Exit: the router's mapping goes before the process does.
    void finish();

    // The port forwarding while hosting, with its View menu items.
    InternetAddress& internetAddress() const { return *internetAddress_; }

    // The port for the next hosting and the next connection attempt.
    void setPort(std::uint16_t port);

    // ---- read access ----
    std::uint16_t port() const { return services_.port; }
    Role role() const { return role_; }
    Text roleText() const { return textOfRole(role_); }
    // The client's connection.
    TcpSocket* ownSocket() const { return ownSocket_; }
    // The host's listener.
    TcpListener* ownListener() const { return ownListener_; }
    // The host's partner connection: the one accepted last, or the window's own second socket
    // component, never opened, until a partner is accepted.
    TcpSocket* partnerSocket() const;
    bool hasPartner() const { return partner_ != nullptr; }

private:
    // An original host sends "ACCEPTED" once: it counts only while this side connects, once per
    // connection, and only from that connection.
    bool takeAccepted();
    // A connection ended in an orderly way: what it brought first is handled, then the session
    // ends.
    void connectionClosed(TcpSocket* sender);
    // A connection that ends before its handshake completed is dropped alone while this side
    // hosts: anyone who can reach the port could otherwise end hosting at will. True if it was.
    bool dropUnfinished(TcpSocket* sender);
    // The session ends because the partner stopped answering: the player hears so, and which
    // of the lines sent since the partner was last heard from may not have arrived.
    void tellPartnerStoppedAnswering();
    // The history tells once that a session began, with the partner's address.
    void noteJoined(const Text& line);
    // Gives a connection its handlers and its receive path.
    void receiveFrom(TcpSocket& socket);
    MessageReader* readerOf(TcpSocket* socket) const;
    // Hands one message to the connection of this role.
    void write(const Text& message);

    template <class Handler> void guard(Handler&& handler) {
        guarded(*services_.errors, std::forward<Handler>(handler));
    }

    QWidget* owner_;
    Services services_;
    SessionShell& shell_;
    PartnerEvents events_;
    Role role_ = Role::NotConnected;
    TcpSocket* ownSocket_ = nullptr;     // the client's connection
    TcpListener* ownListener_ = nullptr; // the host's listener
    TcpSocket* unopened_ = nullptr;      // the second socket component, never opened
    TcpSocket* partner_ = nullptr; // the partner connection accepted last, owned by the listener
    InternetAddress* internetAddress_ = nullptr;
    bool acceptedTaken_ = false;  // this connection's "ACCEPTED" has come
    bool partnerGreeted_ = false; // the partner's address message has come
    bool partnerJoined_ = false;  // the history told of this session's start, not yet of its end
    const TcpSocket* dispatchingFrom_ = nullptr; // the connection whose message runs
    AnswerPacer* pacer_ = nullptr;               // what leaves, the answers spaced apart
    // The player's chat lines sent since the partner was last heard from, newest last.
    std::vector<Text> unheardLines_;
    std::size_t unheardEarlier_ = 0; // older lines beyond those kept
};

// What the status line shows of an address message's text: the text if it is an address (at
// most 45 characters of digits, dots, colons and hex letters), otherwise the address the
// connection itself came from.
Text shownAddress(const Text& reported, const Text& connectionAddress);

} // namespace pellory
