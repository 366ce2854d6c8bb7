// SPDX-License-Identifier: GPL-3.0-or-later
// The failures of a connection attempt by Winsock's codes.

#include "platform/net/socket_failures.h"

#include <winsock2.h>

#include <windows.h>

#include <string>

namespace pellory {

namespace {

// The system's own words for a code, in English where the system has them, without the line
// break Windows ends them with.
std::string systemText(int error) {
    // With FORMAT_MESSAGE_ALLOCATE_BUFFER the system allocates the text and writes its address
    // into buffer, which is why a pointer to the pointer is passed, cast to char*. IGNORE_INSERTS
    // leaves placeholders such as %1 as they are, since no arguments are supplied for them.
    char* buffer = nullptr;
    const DWORD length = FormatMessageA(
        FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS,
        nullptr, static_cast<DWORD>(error), MAKELANGID(LANG_ENGLISH, SUBLANG_ENGLISH_US),
        reinterpret_cast<char*>(&buffer), 0, nullptr);
    // The text is copied before LocalFree releases the system's buffer; a failed call returns
    // length 0 and gives an empty string.
    std::string text = length > 0 && buffer != nullptr ? std::string(buffer, length) : "";
    if (buffer != nullptr)
        LocalFree(buffer);
    // The full stop goes too, because connectFailure adds its own: "Access is denied.\r\n" becomes
    // "Access is denied".
    while (!text.empty() &&
           (text.back() == '\n' || text.back() == '\r' || text.back() == ' ' || text.back() == '.'))
        text.pop_back();
    // Without a system text the number still tells the codes apart, so the message never ends in
    // an empty reason.
    if (text.empty())
        text = "Winsock error " + std::to_string(error);
    return text;
}

} // namespace

// Winsock's codes differ from those in errno.h, hence a separate switch. The titles and texts
// repeat those of the POSIX connectFailure, so a change of wording belongs in both.
PlatformError connectFailure(int error, const Text& host, const Text& port) {
    switch (error) {
    case WSAECONNREFUSED:
        return PlatformError("Connect - Connection Refused",
                             host + " does not accept connections at port " + port +
                                 ": the partner may not be hosting yet, or may use another port "
                                 "(both players need the same --port).");
    case WSAENETUNREACH:
    case WSAEHOSTUNREACH:
    case WSAENETDOWN:
    case WSAEHOSTDOWN:
    case WSAEADDRNOTAVAIL:
    case WSAEINVAL:
        return PlatformError("Connect - Host Unreachable",
                             "No way leads from this computer to " + host +
                                 ": check the address and the network connection.");
    // The length of the system's own wait is unknown, and 0 leaves it out of the text.
    case WSAETIMEDOUT:
        return noAnswerFailure(host, port, 0);
    case WSAEACCES:
        return PlatformError("Connect - Connection Blocked",
                             "A firewall on this computer does not let Pellory reach " + host +
                                 " at port " + port + ".");
    default:
        break;
    }
    return PlatformError("Connect - Could Not Connect", "Connecting to " + host + " at port " +
                                                            port + " failed: " + systemText(error) +
                                                            ".");
}

} // namespace pellory
