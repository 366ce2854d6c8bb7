#include "receiver.h"

#include "platform/tsock.h"

#include <QPointer>
#include <QTimer>

#include <algorithm>
#include <utility>

namespace pellory {

Receiver::Receiver(TSock& socket, Dispatch dispatch)
    : QObject(&socket), socket_(socket), dispatch_(std::move(dispatch)), quiet_(new QTimer(this)) {
    quiet_->setSingleShot(true);
    connect(quiet_, &QTimer::timeout, this, [this] {
        take(framer_.quiet());
        pump();
    });
}

int Receiver::waitMilliseconds() const {
    // A lost segment comes again after about one retransmission time-out (never below 200 ms
    // on Linux, srtt + 4 * rttvar above it), and then takes half a round trip to get here.
    const TSock::RoundTrip trip = socket_.roundTrip();
    const int smoothed = static_cast<int>(trip.smoothedUs / 1000);
    const int variation = static_cast<int>(trip.variationUs / 1000);
    const int retransmission = std::max(kShortestWaitMs, smoothed + 4 * variation);
    return std::clamp(retransmission + smoothed, kShortestWaitMs, kLongestWaitMs);
}

void Receiver::readable() {
    const Text bytes = socket_.receiveAll();
    if (bytes.empty())
        return;
    const bool cut = bytes.size() >= static_cast<std::size_t>(TSock::kReadLimit);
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
