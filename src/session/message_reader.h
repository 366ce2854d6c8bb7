#pragma once

// One connection's receive path, from bytes to messages: it takes each read its connection hands
// over, cuts the bytes into messages (wire::Framer), waits for the rest of a message the
// transport may still be delivering, and hands the messages on strictly in arrival order.
//
// A message handed on may open a modal box, whose nested event loop goes on receiving. Messages
// still queued, from the same read or later ones, are then handed on inside that loop, in order,
// as the partner's messages are whenever a box is open.

#include "platform/net/arrival.h"
#include "platform/text.h"
#include "wire/framer.h"

#include <QObject>

#include <deque>
#include <functional>
#include <string_view>
#include <vector>

class QTimer;

namespace pellory {

class TcpSocket;

class MessageReader final : public QObject {
    Q_OBJECT
public:
    // deliver runs one message to its end, errors included.
    using Deliver = std::function<void(std::string_view message)>;

    // Subscribes to the reads of socket; lives as long as the socket, as its child.
    MessageReader(TcpSocket& socket, Deliver deliver);

    // The connection has handed over one read.
    void arrived(const Arrival& arrival);
    // The connection has ended: what is held back is handed on as it is.
    void finish();

    // How long a held message waits for its rest: about one retransmission of the transport.
    static int waitMilliseconds(const TransportFigures& transport);

    static constexpr int kShortestWaitMs = 200;
    static constexpr int kLongestWaitMs = 1500;

private:
    void take(std::vector<Text> messages);
    void pump();
    void continueLater();

    Deliver deliver_;
    wire::Framer framer_;
    std::deque<Text> queue_;
    QTimer* quiet_;
    bool continuing_ = false; // a call of pump is queued in the event loop
};

} // namespace pellory
