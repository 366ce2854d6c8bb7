#include "receiver.h"

#include "platform/tcp_socket.h"

#include <QPointer>
#include <QTimer>

#include <algorithm>
#include <utility>

namespace pellory {

Receiver::Receiver(TcpSocket& socket, Dispatch dispatch)
    : QObject(&socket), socket_(socket), dispatch_(std::move(dispatch)), quiet_(new QTimer(this)) {
    quiet_->setSingleShot(true);
    connect(quiet_, &QTimer::timeout, this, [this] {
        take(framer_.quiet());
        pump();
    });
}

int Receiver::waitMilliseconds() const {
    // A lost segment comes again after the partner's retransmission time-out, and then takes
    // half a round trip or more to get here. The path is the same both ways, so this end's own
    // time-out stands for the partner's (Linux: srtt plus the larger of 4 * rttvar and 200 ms;
    // srtt alone is far too little with little variation). A smoothed round trip on top covers
    // the way here and the jitter of the two trips.
    const TcpSocket::RoundTrip trip = socket_.roundTrip();
    const int smoothed = static_cast<int>(trip.smoothedUs / 1000);
    const int variation = static_cast<int>(trip.variationUs / 1000);
    const int retransmission = trip.retransmissionUs > 0
                                   ? static_cast<int>(trip.retransmissionUs / 1000)
                                   : smoothed + std::max(kShortestWaitMs, 4 * variation);
    return std::clamp(retransmission + smoothed, kShortestWaitMs, kLongestWaitMs);
}

void Receiver::readable() {
    const Text bytes = socket_.receiveAll();
    if (bytes.empty())
        return;
    const bool cut = bytes.size() >= static_cast<std::size_t>(TcpSocket::kReadLimit);
    // The transport sends full segments while more of a write waits behind them, so a read
    // shorter than one full segment ends where a write of the partner ended: a message's end.
    const std::uint32_t segment = socket_.receivedSegmentSize();
    const bool ended = segment > 0 && bytes.size() < segment;
    take(framer_.feed(bytes, cut, ended));
    if (framer_.holding())
        quiet_->start(waitMilliseconds());
    else
        quiet_->stop();
    pump();
}

void Receiver::finish() {
    quiet_->stop();
    take(framer_.finish());
    pump();
}

void Receiver::take(std::vector<Text> texts) {
    for (Text& text : texts)
        queue_.push_back(std::move(text));
}

void Receiver::pump() {
    QPointer<Receiver> self(this);
    while (!queue_.empty()) {
        const Text text = std::move(queue_.front());
        queue_.pop_front();
        // Should this text open a modal box, the rest goes on inside the box's event loop.
        if (!queue_.empty())
            continueLater();
        dispatch_(text);
        if (!self)
            return;
    }
}

void Receiver::continueLater() {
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
