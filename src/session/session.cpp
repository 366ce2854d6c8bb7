// SPDX-License-Identifier: GPL-3.0-or-later
#include "session.h"

#include "platform/net/socket_failures.h"
#include "platform/net/tcp_listener.h"
#include "platform/net/tcp_socket.h"
#include "resources/catalogue.h"
#include "session/answer_pacer.h"
#include "session/internet_address.h"
#include "session/local_address.h"
#include "session/message_reader.h"
#include "wire/decode.h"
#include "wire/messages.h"

#include <QWidget>

#include <algorithm>
#include <cctype>
#include <stdexcept>
#include <utility>
#include <variant>

namespace pellory {

Text textOfRole(Role role) {
    switch (role) {
    case Role::Client:
        return "CLIENT";
    case Role::Host:
        return "HOST";
    case Role::NotConnected:
        break;
    }
    return "NOT CONNECTED";
}

namespace {

// A partner that vanished without a word (power cut, link gone) is noticed within about a
// minute while quiet, and within about half a minute of a message that goes unacknowledged.
constexpr TcpSocket::Liveness kLiveness{30, 10, 3, 30000};

// The most chat lines kept to be named when the partner stops answering.
constexpr std::size_t kMostUnheardLines = 20;

} // namespace

Text shownAddress(const Text& reported, const Text& connectionAddress) {
    // IPv6 with an IPv4 tail is the longest form: 45 characters.
    constexpr std::size_t kLongestAddress = 45;
    const bool address =
        !reported.empty() && reported.size() <= kLongestAddress &&
        std::all_of(reported.begin(), reported.end(), [](char c) {
            return std::isxdigit(static_cast<unsigned char>(c)) || c == '.' || c == ':';
        });
    return address ? reported : connectionAddress;
}

Session::Session(QWidget* owner, Services services, SessionShell& shell, PartnerEvents events)
    : QObject(owner), owner_(owner), services_(services), shell_(shell),
      events_(std::move(events)) {
    if (!services_.errors || !services_.sound || !services_.names || !services_.out ||
        !services_.err)
        throw std::invalid_argument("Session: an error display, a sound player, name services "
                                    "and both diagnostic streams are needed");
    const PartnerEvents& e = events_;
    if (!e.transmissionLost || !e.ownCardConfirmed || !e.startCards || !e.startDice || !e.shuffle ||
        !e.partnerCard || !e.dice || !e.chatLine || !e.sound || !e.url)
        throw std::invalid_argument("Session: every partner event needs its handler");
    internetAddress_ = new InternetAddress(owner_, services_.routers);
    pacer_ = new AnswerPacer(
        this, [this](const Text& message) { write(message); },
        [this](const std::function<void()>& call) { guard(call); });
    ownSocket_ = new TcpSocket(this);
    ownSocket_->portName = toText(services_.port);
    ownSocket_->watchLiveness(kLiveness);
    ownSocket_->onConnectFailed = [this](TcpSocket*, const PlatformError& failure) {
        guard([&] { endFailedAttempt(failure); });
    };
    receiveFrom(*ownSocket_);
    ownListener_ = new TcpListener(this);
    ownListener_->portName = toText(services_.port);
    ownListener_->onAccept = [this](TcpListener* listener) {
        guard([&] { acceptPartner(listener); });
    };
    unopened_ = new TcpSocket(this);
    unopened_->onDisconnect = [this](TcpSocket* sender) { connectionClosed(sender); };
}

void Session::connectionClosed(TcpSocket* sender) {
    // What the partner sent before closing is handled before the close.
    if (MessageReader* reader = readerOf(sender))
        reader->finish();
    guard([&] {
        if (dropUnfinished(sender))
            return;
        const bool joined = partnerJoined_;
        disconnectFromPartner();
        if (joined)
            shell_.showNote("Your partner left.");
    });
}

bool Session::dropUnfinished(TcpSocket* sender) {
    if (sender == nullptr)
        return false;
    // A request that a newer one took the place of before its handshake: it is no partner's
    // any more, and its end is its own. Its close can come after the newcomer was taken, when
    // the two arrive together.
    if (sender != partner_ && sender != ownSocket_ && sender != unopened_) {
        sender->close();
        sender->deleteLater();
        return true;
    }
    // After Cancel nothing is hosted any more, and the session ends as it always did.
    if (sender != partner_ || partnerGreeted_ || !ownListener_->listening())
        return false;
    partner_ = nullptr;
    sender->close();
    sender->deleteLater();
    // Back to waiting, as before the request came: nothing is sent while nobody is connected.
    role_ = Role::NotConnected;
    shell_.apply(Transition::Hosting, " (port " + toText(services_.port) + ")");
    return true;
}

void Session::tellPartnerStoppedAnswering() {
    shell_.showNote("The partner stopped answering; the session has ended.");
    if (unheardLines_.empty())
        return;
    shell_.showNote("What you wrote since the partner was last heard from may not have arrived:");
    if (unheardEarlier_ > 0)
        shell_.showNote("(" + toText(static_cast<std::int64_t>(unheardEarlier_)) +
                        " earlier lines)");
    for (const Text& line : unheardLines_)
        shell_.showNote(line);
}

void Session::noteJoined(const Text& line) {
    if (partnerJoined_)
        return;
    partnerJoined_ = true;
    shell_.showNote(line);
}

void Session::receiveFrom(TcpSocket& socket) {
    socket.onDisconnect = [this](TcpSocket* sender) { connectionClosed(sender); };
    socket.onBroken = [this](TcpSocket* sender) { guard([&] { endBrokenConnection(sender); }); };
    // Each message runs through the guard, so an error in one does not lose the next.
    new MessageReader(socket, [this, from = &socket](std::string_view message) {
        guard([&] { dispatch(message, from); });
    });
}

MessageReader* Session::readerOf(TcpSocket* socket) const {
    return socket ? socket->findChild<MessageReader*>(QString(), Qt::FindDirectChildrenOnly)
                  : nullptr;
}

namespace {

template <class... Handlers> struct Overloaded : Handlers... { using Handlers::operator()...; };
template <class... Handlers> Overloaded(Handlers...) -> Overloaded<Handlers...>;

} // namespace

void Session::dispatch(std::string_view message, const TcpSocket* from) {
    const wire::Event event = wire::decode(message);
    // The partner is heard from: what was sent before has a fair chance of having arrived.
    if (from == ownSocket_ || (from != nullptr && from == partner_)) {
        unheardLines_.clear();
        unheardEarlier_ = 0;
    }
    // Nested dispatches (inside a box's event loop) put back whose message the outer one was.
    const TcpSocket* const outer = std::exchange(dispatchingFrom_, from);
    struct Restore {
        const TcpSocket*& at;
        const TcpSocket* value;
        ~Restore() { at = value; }
    } restore{dispatchingFrom_, outer};
    std::visit(Overloaded{
                   [&](const wire::Accepted&) {
                       if (!takeAccepted())
                           return;
                       enterConnectedAsClient(ownSocket_->hostName);
                       send(wire::encodeAddress(localAddress()));
                   },
                   [&](const wire::Address& address) {
                       // Only a client sends its address, and only to the host that accepted
                       // it: any other would let the far end rewrite this side's status line.
                       if (role_ != Role::Host || from == nullptr || from != partner_)
                           return;
                       // The partner's text reaches the status line only as an address.
                       enterConnectedAsHost(shownAddress(address.text, from->peerAddress()));
                   },
                   [&](const wire::Card& card) {
                       // A card's number has one or two characters; anything longer was
                       // damaged on its way, and the partner hears so.
                       if (card.number.size() > 2) {
                           pacer_->answer(Text(wire::kBad));
                           return;
                       }
                       // A plain number is answered before the card is shown: the partner's
                       // own card waits for this answer, and neither the picture nor its sound
                       // need hold it up. Any other text answers only once it has been shown,
                       // since showing it may fail, and a failure sends no answer.
                       const bool digits = !card.number.empty() &&
                                           std::all_of(card.number.begin(), card.number.end(),
                                                       [](char c) { return c >= '0' && c <= '9'; });
                       if (digits)
                           pacer_->answer(Text(wire::kGood));
                       events_.partnerCard(card.number);
                       if (!digits)
                           pacer_->answer(Text(wire::kGood));
                   },
                   [&](const wire::Good&) { events_.ownCardConfirmed(); },
                   [&](const wire::Bad&) { events_.transmissionLost(); },
                   [&](const wire::StartCards& start) { events_.startCards(start.mode); },
                   [&](const wire::StartDice&) { events_.startDice(); },
                   [&](const wire::Shuffle&) { events_.shuffle(); },
                   [&](const wire::Dice& dice) { events_.dice(dice.first, dice.second); },
                   [&](const wire::Chat& line) { events_.chatLine(line.colour, line.text); },
                   [&](const wire::Sound& sound) { events_.sound(sound.path); },
                   [&](const wire::Url& url) { events_.url(url.text); },
                   [&](const wire::Unknown&) {},
               },
               event);
}

Session::~Session() = default;

TcpSocket* Session::partnerSocket() const {
    return partner_ ? partner_ : unopened_;
}

void Session::connectToHost(const Text& address) {
    shell_.apply(Transition::Connecting);
    startClient(address);
}

void Session::startClient(const Text& address) {
    // Nothing held back from an earlier connection is joined to the bytes of the next one.
    readerOf(ownSocket_)->finish();
    ownSocket_->hostName = address;
    ownSocket_->portName = toText(services_.port);
    acceptedTaken_ = false;
    services_.sound->prepare();
    // A new attempt replaces whatever this side held, hosting included.
    ownListener_->close();
    try {
        ownSocket_->open();
    } catch (const PlatformError& failure) {
        // A name that finds no address is an attempt that failed, as a refused one is.
        endFailedAttempt(failure);
    }
    role_ = Role::Client;
}

void Session::host() {
    services_.sound->prepare();
    // Hosting and connecting are one side's two uses of its own socket: one at a time.
    if (ownSocket_->connected())
        throw PlatformError(kAlreadyInUse);
    ownListener_->setListen(true);
    internetAddress_->hostingStarted(services_.port);
    // The status line names the port, which the partner needs as much as the address.
    shell_.apply(Transition::Hosting, " (port " + toText(services_.port) + ")");
}

void Session::acceptPartner(TcpListener* listener) {
    // A running session is not handed to whoever reaches the port next: while a partner that
    // has completed the handshake is connected, a further request is taken and closed at once,
    // with nothing sent. Before its address message came, a newcomer takes over, so a
    // connection that only squats on the port cannot keep the real partner out.
    if (partner_ && partner_->carriesConnection() && partnerGreeted_) {
        TcpSocket* intruder = nullptr;
        if (listener->acceptInto(intruder)) {
            intruder->close();
            intruder->deleteLater();
        }
        return;
    }
    TcpSocket* accepted = nullptr;
    if (listener->acceptInto(accepted)) {
        accepted->watchLiveness(kLiveness);
        receiveFrom(*accepted);
        partnerGreeted_ = false;
        if (partner_)
            partner_->deleteLater();
        partner_ = accepted;
    }
    role_ = Role::Host;
    send(Text(wire::kAccepted));
    shell_.apply(Transition::HostAccepts);
}

void Session::enterConnectedAsClient(const Text& host) {
    services_.sound->playEmbedded(catalogue::kConnectSound);
    shell_.apply(Transition::ClientConnected, host);
    noteJoined("Connected to your partner at " + host + ".");
}

void Session::enterConnectedAsHost(const Text& address) {
    if (partner_ && dispatchingFrom_ == partner_)
        partnerGreeted_ = true;
    services_.sound->playEmbedded(catalogue::kConnectSound);
    shell_.apply(Transition::HostConnected, address);
    noteJoined("Your partner joined from " + address + ".");
}

void Session::cancel() {
    ownSocket_->close();
    ownListener_->close();
    internetAddress_->hostingEnded();
    partnerJoined_ = false;
    shell_.apply(Transition::Cancel);
}

void Session::disconnectFromPartner() {
    pacer_->clear();
    ownSocket_->close();
    ownListener_->close();
    partnerSocket()->close();
    internetAddress_->hostingEnded();
    shell_.apply(Transition::Disconnect);
    role_ = Role::NotConnected;
    partnerJoined_ = false;
    unheardLines_.clear();
    unheardEarlier_ = 0;
}

void Session::endFailedAttempt(const PlatformError& failure) {
    cancel();
    throw failure;
}

void Session::endBrokenConnection(TcpSocket* sender) {
    if (sender != ownSocket_ && sender != partner_)
        return;
    if (dropUnfinished(sender))
        return;
    const bool stoppedAnswering = sender->stoppedAnswering();
    const bool joined = partnerJoined_;
    std::vector<Text> unheard = unheardLines_;
    const std::size_t earlier = unheardEarlier_;
    disconnectFromPartner();
    // A partner gone silent has a note of its own, below.
    if (joined && !stoppedAnswering)
        shell_.showNote("The connection to your partner broke.");
    if (stoppedAnswering) {
        unheardLines_ = std::move(unheard);
        unheardEarlier_ = earlier;
        tellPartnerStoppedAnswering();
        unheardLines_.clear();
        unheardEarlier_ = 0;
    }
}

void Session::send(const Text& message) {
    if (role_ != Role::NotConnected && !message.empty() && message.front() == wire::kChatLetter) {
        const wire::Event sent = wire::decode(message);
        if (const auto* line = std::get_if<wire::Chat>(&sent)) {
            unheardLines_.push_back(line->text);
            if (unheardLines_.size() > kMostUnheardLines) {
                unheardLines_.erase(unheardLines_.begin());
                ++unheardEarlier_;
            }
        }
    }
    pacer_->send(message);
}

void Session::write(const Text& message) {
    if (role_ == Role::Client)
        ownSocket_->send(message);
    if (role_ == Role::Host)
        partnerSocket()->send(message);
}

void Session::finish() {
    ownSocket_->close();
    ownListener_->close();
    internetAddress_->finish();
}

bool Session::takeAccepted() {
    if (role_ != Role::Client || acceptedTaken_ || dispatchingFrom_ != ownSocket_)
        return false;
    acceptedTaken_ = true;
    return true;
}

void Session::setPort(std::uint16_t port) {
    services_.port = port;
    ownSocket_->portName = toText(port);
    ownListener_->portName = toText(port);
}

Text Session::localAddress() {
    return pellory::localAddress(*services_.names, *services_.out, *services_.err);
}

} // namespace pellory
