// SPDX-License-Identifier: GPL-3.0-or-later
#include "session/message_reader.h"

#include "platform/net/tcp_socket.h"

#include <QPointer>
#include <QTimer>

#include <algorithm>
#include <utility>

namespace pellory {

MessageReader::MessageReader(TcpSocket& socket, Deliver deliver)
    : QObject(&socket), transportNow([own = &socket] { return own->transport(); }), socket_(socket),
      deliver_(std::move(deliver)), quiet_(new QTimer(this)) {
    // A listener hands its handlers to the connections it accepts; each of those gets a reader
    // of its own, so only this socket's reads are this reader's.
    socket.onRead = [this, own = &socket](TcpSocket* sender, const Arrival& arrival) {
        if (sender == own)
            arrived(arrival);
    };
    quiet_->setSingleShot(true);
    // The shortest waits are a few tens of milliseconds; a coarse timer would stretch them.
    quiet_->setTimerType(Qt::PreciseTimer);
    connect(quiet_, &QTimer::timeout, this, [this] { quietEnded(); });
}

void MessageReader::quietEnded() {
    // The window was busy past the end of the wait, and the rest may have arrived meanwhile:
    // what waits unread is read first and judged by when it arrived. (On time, the wait
    // decides, as it was meant to.) Should reading be paused, the held text goes on by itself
    // after the longest wait.
    const auto now = std::chrono::steady_clock::now();
    if (now - quietDue_ > std::chrono::milliseconds(kLateMs) && socket_.unread() > 0 &&
        now - lastRead_ < std::chrono::milliseconds(kLongestWaitMs)) {
        quiet_->start(kRecheckMs);
        return;
    }
    // A segment that came out of order after the last read: one before it is missing, and it
    // may be the held text's rest. The hole keeps anything more from being read, so only the
    // transport's count tells; wait for the retransmission.
    const TransportFigures transport = transportNow ? transportNow() : TransportFigures{};
    if (!waitingLong_ && transport.smoothedUs != 0 && transport.outOfOrder != outOfOrder_) {
        outOfOrder_ = transport.outOfOrder;
        waitingLong_ = true;
        quietDue_ = now + std::chrono::milliseconds(waitMilliseconds(transport));
        quiet_->start(waitMilliseconds(transport));
        return;
    }
    take(framer_.quiet());
    pump();
}

int MessageReader::waitMilliseconds(const TransportFigures& transport) {
    // A lost segment comes again after the partner's retransmission time-out, and then takes
    // half a round trip or more to get here. The path is the same both ways, so this end's own
    // time-out stands for the partner's (Linux: srtt plus the larger of 4 * rttvar and 200 ms;
    // srtt alone is far too little with little variation). Two smoothed round trips on top
    // cover the way here, the jitter of the trips, and a partner whose time-out runs longer than
    // ours (its samples hold this end's delayed acknowledgements): over a 40 ms link with 2 %
    // loss, a lost last segment was seen to come again 400 ms later. The partner's round trips
    // also hold this end's delayed acknowledgements (up to 200 ms on Linux), which this end's
    // own figures never see: a lost last segment once came again 391 ms after it was first sent,
    // past this end's own time-out and two round trips.
    const int smoothed = static_cast<int>(transport.smoothedUs / 1000);
    const int variation = static_cast<int>(transport.variationUs / 1000);
    const int retransmission = transport.retransmissionUs > 0
                                   ? static_cast<int>(transport.retransmissionUs / 1000)
                                   : smoothed + std::max(kShortestWaitMs, 4 * variation);
    return std::clamp(retransmission + 2 * smoothed + kDelayedAckMs, kShortestWaitMs,
                      kLongestWaitMs);
}

int MessageReader::settleMilliseconds(const TransportFigures& transport, bool lossSeen,
                                      bool endedOnFullSegment) {
    const int retransmission = waitMilliseconds(transport);
    if (lossSeen || endedOnFullSegment || transport.smoothedUs == 0)
        return retransmission;
    const int roundTrip = static_cast<int>((transport.smoothedUs + 999) / 1000);
    return std::min(roundTrip + kSettleMarginMs, retransmission);
}

bool MessageReader::endsOnFullSegment(std::size_t size, const TransportFigures& transport) {
    // The partner's segment is the largest this end allows it (less the timestamp option most
    // transports carry), or the largest it has sent where a read holds two or more of those:
    // a write that fits one segment sets the largest seen to its own length.
    const std::uint32_t advertised = transport.advertisedSegmentSize;
    for (std::uint32_t segment : {advertised, advertised > 12 ? advertised - 12 : 0u}) {
        if (segment > 0 && size >= segment && size % segment == 0)
            return true;
    }
    const std::uint32_t largest = transport.receivedSegmentSize;
    return largest > 0 && size >= 2 * std::size_t{largest} && size % largest == 0;
}

std::chrono::microseconds MessageReader::apart(const TransportFigures& transport) {
    return std::max<std::chrono::microseconds>(std::chrono::microseconds(transport.smoothedUs),
                                               std::chrono::milliseconds(kShortestApartMs));
}

std::chrono::microseconds MessageReader::lastSegmentAgain(const TransportFigures& transport) {
    // The partner's time-out, as this end's own stands for it, and two round trips for the way
    // here and the partner's longer samples; the hand-on wait's allowance for delayed
    // acknowledgements is left out, so that a write made a moment after a line of whole segments
    // is its own again.
    const auto again = std::chrono::milliseconds(waitMilliseconds(transport) - kDelayedAckMs);
    return std::max<std::chrono::microseconds>(again, apart(transport));
}

void MessageReader::arrived(const Arrival& arrival) {
    if (arrival.bytes.empty())
        return;
    const TransportFigures& transport = arrival.transport;
    lastRead_ = std::chrono::steady_clock::now();
    if (!framer_.holding())
        outOfOrderBeforeHold_ = outOfOrder_;
    outOfOrder_ = transport.outOfOrder;
    const bool lossSeen = outOfOrder_ != outOfOrderBeforeHold_;
    wire::Read read;
    read.ended = arrival.endedAtWrite;
    read.at = arrival.at;
    read.taken = arrival.taken;
    // After a cut read the rest was already waiting: the time between the two reads is this
    // end's, not the sender's. Where a segment of the held text was lost, the rest comes with its
    // retransmission, a time-out later, and that gap is no later write either. Nor is it, for as
    // long as a lost segment takes to come again, where the held text's last read filled whole
    // segments: a lost last segment leaves no sign of loss behind it, and taken for a later write
    // its words would run as messages (a chat line's "GOOD", "D" and "C5" played as answers,
    // rolls and flips). Past that time what comes is a later write again.
    if (previousCut_ || (framer_.holding() && lossSeen))
        read.apart = std::chrono::microseconds(0);
    else if (framer_.holding() && previousEndedOnFullSegment_)
        read.apart = lastSegmentAgain(transport);
    else
        read.apart = apart(transport);
    previousCut_ = arrival.cut;
    previousEndedOnFullSegment_ = endsOnFullSegment(arrival.bytes.size(), transport);
    take(framer_.feed(arrival.bytes, read));
    if (framer_.holding()) {
        const int wait = settleMilliseconds(transport, outOfOrder_ != outOfOrderBeforeHold_,
                                            endsOnFullSegment(arrival.bytes.size(), transport));
        waitingLong_ = wait >= waitMilliseconds(transport);
        quietDue_ = lastRead_ + std::chrono::milliseconds(wait);
        quiet_->start(wait);
    } else
        quiet_->stop();
    pump();
}

void MessageReader::finish() {
    quiet_->stop();
    take(framer_.finish());
    pump();
}

void MessageReader::take(std::vector<Text> messages) {
    for (Text& message : messages)
        queue_.push_back(std::move(message));
}

void MessageReader::pump() {
    QPointer<MessageReader> self(this);
    while (!queue_.empty()) {
        const Text message = std::move(queue_.front());
        queue_.pop_front();
        // Should this message open a modal box, the rest goes on inside the box's event loop.
        if (!queue_.empty())
            continueLater();
        deliver_(message);
        if (!self)
            return;
    }
}

void MessageReader::continueLater() {
    if (continuing_)
        return;
    continuing_ = true;
    QMetaObject::invokeMethod(
        this,
        [this] {
            continuing_ = false;
            pump();
        },
        Qt::QueuedConnection);
}

} // namespace pellory
