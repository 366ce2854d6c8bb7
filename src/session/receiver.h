#pragma once

// One connection's receive path, from bytes to dispatch: it takes each read's bytes from its
// socket, cuts them into texts (wire::Framer), waits for the rest of a text the transport may
// still be delivering, and dispatches the texts strictly in arrival order.
//
// A dispatched text may open a modal box, whose nested event loop goes on receiving. Texts still
// queued, from the same read or later ones, are then dispatched inside that loop, in order, as
// the partner's texts are whenever a box is open.

#include "platform/text.h"
#include "session/framer.h"

#include <QObject>

#include <deque>
#include <functional>
#include <string_view>
#include <vector>

class QTimer;

namespace pellory {

class TcpSocket;

class Receiver final : public QObject {
    Q_OBJECT
public:
    // dispatch runs one text to its end, errors included.
    using Dispatch = std::function<void(std::string_view text)>;

    // Reads socket; lives as long as the socket, as its child.
    Receiver(TcpSocket& socket, Dispatch dispatch);

    // The socket has read bytes.
    void readable();
    // The connection has ended: what is held back is dispatched as it is.
    void finish();

    // How long a held text waits for its rest: about one retransmission of the transport.
    int waitMilliseconds() const;

    static constexpr int kShortestWaitMs = 200;
    static constexpr int kLongestWaitMs = 1500;

private:
    void take(std::vector<Text> texts);
    void pump();
    void continueLater();

    TcpSocket& socket_;
    Dispatch dispatch_;
    wire::Framer framer_;
    std::deque<Text> queue_;
    QTimer* quiet_;
    bool continuing_ = false; // a call of pump is queued in the event loop
};

} // namespace pellory
