// SPDX-License-Identifier: GPL-3.0-or-later
#include "router/forwarding_text.h"

#include "router/router_text.h"

namespace pellory::router {

namespace {

// Stands in for a missing value in the middle of a sentence; describe() uses it for the router's
// reason as well as for addresses.
std::string orUnknown(const std::string& address) {
    return address.empty() ? std::string("(unknown)") : address;
}

// The steps a host takes on the router's own settings page; a sentence without its capital.
std::string manualSteps(const ForwardingState& state) {
    // Starts in lower case because Refused puts it after a colon; callers that begin a sentence
    // with it pass it through sentence() first.
    return "open your router's settings page and forward TCP port " + std::to_string(state.port) +
           " to this computer's address " + orUnknown(state.localAddress) +
           ". Then tell your partner the internet address shown on the router's status page.";
}

// Raises only a leading ASCII letter, independent of the locale: "open your router's..." becomes
// "Open your router's...". Empty text, or text that starts with anything else, comes back
// unchanged.
std::string sentence(std::string text) {
    if (!text.empty() && text[0] >= 'a' && text[0] <= 'z')
        text[0] = static_cast<char>(text[0] - 'a' + 'A');
    return text;
}

} // namespace

// Builds the whole dialog text from one state. The switch has no default, so a compiler that
// checks enum switches can point out a status added without words here.
ForwardingText describe(const ForwardingState& given) {
    // Whatever came from the router: no controls in its words, nothing but an IPv4 address in
    // the address field.
    ForwardingState state = given;
    // Works on the copy, so every case below must read from state and not from given, or the
    // router's raw words would reach the dialog.
    state.reason = withoutControls(given.reason);
    // After this the address is either dotted IPv4 or empty, so the cases need only test for empty
    // to know whether there is one to show.
    if (!isDottedIPv4(state.externalAddress))
        state.externalAddress.clear();
    const std::string port = std::to_string(state.port);
    ForwardingText text;
    // The default label; cases where the address is not simply one to pass on replace it. Likewise
    // address stays empty and copyable false unless a case sets them.
    text.label = "Tell your partner this address:";
    switch (state.status) {
    case ForwardingStatus::NotHosting:
        text.headline = "You are not hosting a game.";
        text.details = "Host a game with File > Host a Game...; Pellory then asks your router to "
                       "open the port for your partner.";
        break;
    case ForwardingStatus::SwitchedOff:
        text.headline = "Automatic port forwarding is switched off.";
        text.details = sentence(manualSteps(state)) +
                       " Or turn on View > Forward Port Automatically and host again.";
        break;
    case ForwardingStatus::Searching:
        text.headline = "Asking your router to open TCP port " + port + "...";
        text.details = "This takes a few seconds; the answer shows here as soon as it comes.";
        break;
    // A forward can succeed without a known address. Then nothing is offered for copying and the
    // details send the player to the router's status page instead.
    case ForwardingStatus::Forwarded:
        text.address = state.externalAddress;
        text.copyable = !state.externalAddress.empty();
        text.headline = "Your router forwards TCP port " + port + " to this computer.";
        text.details =
            (state.externalAddress.empty()
                 ? "The router did not tell its internet address: look it up on its status page "
                   "and tell it to your partner."
                 : "Tell your partner this address; they enter it under File > Connect to "
                   "Host... on their side.") +
            std::string(" The router opened the port by ") + state.method +
            "; it stays open while you host and closes when you stop.";
        break;
    case ForwardingStatus::NoRouter:
        text.headline = "No router answered.";
        text.details = "Your router did not answer the request to open the port (it may not "
                       "offer UPnP or NAT-PMP, or has it switched off). " +
                       sentence(manualSteps(state));
        break;
    // The address is still copyable although the port is closed: it is the one the partner will
    // need once the player has forwarded the port by hand, and the label says that it is not open
    // yet.
    case ForwardingStatus::Refused:
        text.label = "Your internet address (the port is not open yet):";
        text.address = state.externalAddress;
        text.copyable = !state.externalAddress.empty();
        text.headline = "Your router refused to forward TCP port " + port + ".";
        text.details = "Its reason: \"" + orUnknown(state.reason) +
                       "\". Allow UPnP in the router's " +
                       "settings, or do it yourself: " + manualSteps(state);
        break;
    // Leaves out manualSteps(): the port already leads to another computer, so the advice is to
    // free it there or to pick a different port.
    case ForwardingStatus::Conflict:
        text.label = "Your internet address (the port is not open yet):";
        text.address = state.externalAddress;
        text.copyable = !state.externalAddress.empty();
        text.headline = "TCP port " + port + " is taken by another computer.";
        text.details = "Your router already forwards this port to another computer in your home "
                       "network (its words: \"" +
                       orUnknown(state.reason) +
                       "\"). Stop hosting on that computer and host again, or both of you start "
                       "Pellory with another port (pellory --port N).";
        break;
    case ForwardingStatus::NoUsableAddress:
        text.label = "Your internet address (the router gave none that can be used):";
        text.headline = "Your router forwards TCP port " + port + ", but gave no usable address.";
        text.details = "What the router gave as its internet address is none a partner could "
                       "connect to. Look your address up on the router's status page and tell it "
                       "to your partner; they enter it under File > Connect to Host... on their "
                       "side. The port stays open while you host and closes when you stop.";
        break;
    // Spells out its own steps instead of using manualSteps(), because a forward made by hand here
    // outlasts the game and the player must be told to remove it.
    case ForwardingStatus::PermanentOnly:
        text.label = "Your internet address (the port is not open yet):";
        text.address = state.externalAddress;
        text.copyable = !state.externalAddress.empty();
        text.headline = "Your router would forward TCP port " + port + " only for good.";
        text.details = "It keeps only permanent forwards (its words: \"" + orUnknown(state.reason) +
                       "\"), which stay open after Pellory ends, so Pellory did not ask for one. "
                       "To have it anyway, forward TCP port " +
                       port + " to this computer's address " + orUnknown(state.localAddress) +
                       " on the router's settings page, and remove it when you stop hosting.";
        break;
    // The one case that shows an address but leaves copyable false: it is there to explain the
    // problem, and passing it on would not help the partner.
    case ForwardingStatus::ProviderNat:
        text.label = "Your router's internet address, which no partner can reach:";
        text.address = state.externalAddress;
        text.headline = "Your partner cannot reach this address.";
        text.details = "Your router forwards the port, but its own internet address " +
                       state.externalAddress +
                       " is a private or shared one: your internet provider puts its own NAT in "
                       "front of your router, and nobody can open a port there. Let your partner "
                       "host the game instead, or ask your provider for a public IPv4 address.";
        break;
    }
    return text;
}

} // namespace pellory::router
