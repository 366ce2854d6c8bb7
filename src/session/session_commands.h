// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// The session's commands that ask the player first: each runs its dialog over the window, then
// hands the answer to the session.

#include <cstdint>
#include <optional>

class QWidget;

namespace pellory {

class Session;
class PortSetting;

namespace commands {

// Where the search for a port that needs no administrator begins.
inline constexpr std::uint16_t kFirstHighPort = 5123;

// Asks for the host's address and the port; connects to it on Connect.
void connectToHost(QWidget* owner, Session& session);
void connectToHost(QWidget* owner, Session& session, PortSetting& remembered);
// Asks whether to host and on which port; hosts on OK. A port that needs an administrator brings
// the offer to host on a free one of 1024 or above instead.
void host(QWidget* owner, Session& session);
void host(QWidget* owner, Session& session, PortSetting& remembered);
// Shows this machine's address, to be selected and copied.
void showLocalAddress(QWidget* owner, Session& session);

// The first port from kFirstHighPort on that this computer lets bind now, if any.
std::optional<std::uint16_t> freeHighPort();

} // namespace commands
} // namespace pellory
