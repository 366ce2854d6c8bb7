// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/net/socket_failures.h"

#include <cerrno>
#include <cstring>
#include <string>

namespace pellory {

namespace {

// The program's own option for another port; both players must give the same one.
std::string anotherPort(std::uint16_t taken) {
    // With 5123 taken the text offers 5124; for other ports, 0 included, it offers 5123, so the
    // suggestion never repeats the port that just failed.
    const int suggestion = taken == 5123 ? 5124 : 5123;
    return "both players can start Pellory with another port, for example --port " +
           std::to_string(suggestion) + ".";
}

} // namespace

// Only builds the error; the listener's code throws it. The listener also comes here with Other
// and port 0 when its portName yields no port number, so the number in the text is then 0.
PlatformError bindFailure(BindTrouble trouble, std::uint16_t port) {
    const std::string number = std::to_string(port);
    switch (trouble) {
    case BindTrouble::NeedsAdministrator:
        return PlatformError("Listen - Error Binding Socket",
                             "Port " + number +
                                 " is below 1024, and only an administrator may listen on such "
                                 "ports. Instead, " +
                                 anotherPort(port));
    case BindTrouble::PortInUse:
        return PlatformError("Listen - Error Binding Socket",
                             "Another program (perhaps another Pellory) already uses port " +
                                 number + ". Close it, or " + anotherPort(port));
    // Leaves the switch for the shared return below. With no default label, a compiler that checks
    // switches over enums can point out a BindTrouble value added later without a text.
    case BindTrouble::Other:
        break;
    }
    return PlatformError("Listen - Error Binding Socket", "Port " + number +
                                                              " cannot be used on this computer. " +
                                                              "Instead, " + anotherPort(port));
}

#ifndef _WIN32 // Winsock's codes have their own texts (socket_failures_win.cpp)
// The cases compare errno values, so a caller has to save errno before another call can change it,
// as TcpSocket::startConnect does ahead of its close.
PlatformError connectFailure(int error, const Text& host, const Text& port) {
    switch (error) {
    case ECONNREFUSED:
        return PlatformError("Connect - Connection Refused",
                             host + " does not accept connections at port " + port +
                                 ": the partner may not be hosting yet, or may use another port "
                                 "(both players need the same --port).");
    case ENETUNREACH:
    case EHOSTUNREACH:
    case ENETDOWN:
    case EHOSTDOWN:
    case EADDRNOTAVAIL:
    case EINVAL: // a route that discards everything
        return PlatformError("Connect - Host Unreachable",
                             "No way leads from this computer to " + host +
                                 ": check the address and the network connection.");
    case ETIMEDOUT:
        // The system gave up after a wait of its own whose length is not known here; 0 keeps a
        // number of seconds out of the text.
        return noAnswerFailure(host, port, 0);
    case EACCES:
    case EPERM:
        return PlatformError("Connect - Connection Blocked",
                             "A firewall on this computer does not let Pellory reach " + host +
                                 " at port " + port + ".");
    default:
        break;
    }
    // Codes without a case of their own end here, and the system's description is the only hint at
    // the cause.
    return PlatformError("Connect - Could Not Connect",
                         "Connecting to " + host + " at port " + port +
                             " failed: " + std::strerror(error) + ".");
}
#endif

// TcpSocket's answer timer passes its wait in seconds, while a timeout reported by the system
// comes with 0. The space before "within" belongs to the optional part: 20 gives "at port 5123
// within 20 seconds:", 0 gives "at port 5123:".
PlatformError noAnswerFailure(const Text& host, const Text& port, int seconds) {
    const std::string within = seconds > 0 ? " within " + std::to_string(seconds) + " seconds" : "";
    return PlatformError("Connect - No Answer",
                         host + " did not answer at port " + port + within +
                             ": check the address, and that the partner is hosting and no "
                             "firewall blocks the port.");
}

PlatformError notAnAddressFailure(const Text& host) {
    return PlatformError("Connect - Not An IP Address",
                         "'" + host +
                             "' is no IPv4 address: four numbers from 0 to 255 with dots between "
                             "them, such as 192.168.1.20.");
}

} // namespace pellory
