// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// The port forwarder for a Qt program: states arrive as a signal on the thread that owns this
// object (the window's), queued from the forwarder's own thread.

#include "router/forwarding_state.h"
#include "router/port_forwarder.h"

#include <QObject>

#include <memory>

namespace pellory::router {

class PortForwarding : public QObject {
    Q_OBJECT
public:
    // With no finder nothing is ever asked of the network: the state stays NotHosting.
    PortForwarding(std::shared_ptr<RouterFinder> finder, ForwardingTiming timing = {},
                   std::shared_ptr<MappingRecord> record = nullptr, QObject* parent = nullptr);
    ~PortForwarding() override;

    void start(std::uint16_t port);
    void stop();
    // Removes the mapping before the process ends, waiting at most `wait`.
    void finish(std::chrono::milliseconds wait);

    const ForwardingState& state() const { return state_; }

signals:
    void stateChanged(const pellory::router::ForwardingState& state);

private:
    void take(const ForwardingState& state);

    ForwardingState state_;
    std::unique_ptr<PortForwarder> forwarder_;
};

} // namespace pellory::router
