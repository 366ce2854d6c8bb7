// SPDX-License-Identifier: GPL-3.0-or-later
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

#include <chrono>
#include <cstdint>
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
    // The transport's figures between reads (the socket's own; a test may stand in for it).
    std::function<TransportFigures()> transportNow;
    // The connection has ended: what is held back is handed on as it is.
    void finish();

    // How long a held message waits for its rest where something on its way may have been lost:
    // about one retransmission of the transport.
    static int waitMilliseconds(const TransportFigures& transport);

    // How long a held message waits for its rest after a read. The segments of one write come
    // back to back, so with no sign of loss a round trip and a margin are enough. A read that
    // ended on a full segment waits for the retransmission: a lost last segment shows no sign
    // until the partner sends it again, a time-out later, and a text handed on before then
    // would leave its end to run as messages (even a connection that has carried many segments
    // without a sign of loss was seen to lose one so). So do a segment that came out of order
    // and a transport with no measure of the round trip.
    static int settleMilliseconds(const TransportFigures& transport, bool lossSeen,
                                  bool endedOnFullSegment);

    // Whether a read of size bytes ends on a full segment of the transport.
    static bool endsOnFullSegment(std::size_t size, const TransportFigures& transport);

    // How far apart two reads are where the second was surely written later: a round trip, or
    // kShortestApartMs where that is shorter.
    static std::chrono::microseconds apart(const TransportFigures& transport);
    // How long after a read that filled whole segments its lost last segment may still come
    // again; bytes that begin a message later than that are a later write.
    static std::chrono::microseconds lastSegmentAgain(const TransportFigures& transport);

    static constexpr int kShortestWaitMs = 200;
    static constexpr int kLongestWaitMs = 1500;
    static constexpr int kSettleMarginMs = 20;
    static constexpr int kDelayedAckMs = 200; // the longest a Linux receiver holds its ACK
    static constexpr int kShortestApartMs = 50;
    // How often the end of a wait looks again while bytes wait unread.
    static constexpr int kRecheckMs = 5;
    // How late the end of a wait runs before the window counts as having been busy.
    static constexpr int kLateMs = 20;

private:
    void take(std::vector<Text> messages);
    void pump();
    void continueLater();
    void quietEnded();

    TcpSocket& socket_;
    Deliver deliver_;
    wire::Framer framer_;
    std::deque<Text> queue_;
    QTimer* quiet_;
    bool continuing_ = false; // a call of pump is queued in the event loop
    // The transport's count of segments that came out of order, after the last read, and before
    // the first read of what is held now: its growth is a sign of loss in the held message.
    std::uint32_t outOfOrder_ = 0;
    std::uint32_t outOfOrderBeforeHold_ = 0;
    bool previousCut_ = false; // the last read stopped at its limit
    // The last read filled whole segments, so the sender's write may go on past it.
    bool previousEndedOnFullSegment_ = false;
    bool waitingLong_ = false; // the running wait is the one for a retransmission
    std::chrono::steady_clock::time_point lastRead_{};
    std::chrono::steady_clock::time_point quietDue_{}; // when the running wait should end
};

} // namespace pellory
