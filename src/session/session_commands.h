#pragma once

// The session's commands that ask the player first: each runs its dialog over the window, then
// hands the answer to the session.

class QWidget;

namespace pellory {

class Session;

namespace commands {

// Asks for the host's address; connects to it on Connect.
void connectToHost(QWidget* owner, Session& session);
// Asks whether to host; hosts on OK.
void host(QWidget* owner, Session& session);
// Shows this machine's address, to be selected and copied.
void showLocalAddress(QWidget* owner, Session& session);

} // namespace commands
} // namespace pellory
