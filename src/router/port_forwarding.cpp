// SPDX-License-Identifier: GPL-3.0-or-later
#include "router/port_forwarding.h"

#include <QMetaObject>

namespace pellory::router {

PortForwarding::PortForwarding(std::shared_ptr<RouterFinder> finder, ForwardingTiming timing,
                               std::shared_ptr<MappingRecord> record, QObject* parent)
    : QObject(parent) {
    if (!finder)
        return;
    forwarder_ = std::make_unique<PortForwarder>(
        std::move(finder),
        [this](const ForwardingState& state) {
            // Runs on the forwarder's thread: only post. finish() takes this listener away
            // before the object goes, so `this` is alive whenever it runs.
            QMetaObject::invokeMethod(
                this, [this, state] { take(state); }, Qt::QueuedConnection);
        },
        timing, std::move(record));
}

PortForwarding::~PortForwarding() = default;

void PortForwarding::start(std::uint16_t port) {
    if (forwarder_)
        forwarder_->start(port);
}

void PortForwarding::stop() {
    if (forwarder_)
        forwarder_->stop();
}

void PortForwarding::finish(std::chrono::milliseconds wait) {
    if (forwarder_)
        forwarder_->finish(wait);
}

void PortForwarding::take(const ForwardingState& state) {
    state_ = state;
    emit stateChanged(state_);
}

} // namespace pellory::router
