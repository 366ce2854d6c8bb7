// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// Keeps the hosting port forwarded by the home router while a game is hosted. Everything that
// talks to the router runs on the forwarder's own thread, so the window never waits for it;
// each change of state is handed to the listener, on that thread.
//
// A refusal or a conflict is reported once and not asked again until the next start(). A mapping
// lives for a lease that is renewed while hosting, so a program that dies without stop() leaves
// nothing open for long; it is also remembered (MappingRecord) until removed, and the next run
// removes one that a killed run left. A process that ends by exit() removes its mappings on the
// way out, waiting at most each forwarder's shutdownWait.
//
// Each search for the router runs on a thread of its own: a new start() begins a new search at
// once even while an old one hangs, and the old one's late router is dropped unused.

#include "router/forwarding_state.h"
#include "router/router.h"

#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>

namespace pellory::router {

struct ForwardingTiming {
    std::chrono::seconds lease{600};
    // Renewed twice a lease: one lost renewal still leaves the port open.
    std::chrono::milliseconds renewEvery{std::chrono::minutes(5)};
    // How long closing the program waits for the mapping to be removed.
    std::chrono::milliseconds shutdownWait{3000};
};

// A mapping this program made and has not removed yet.
struct RememberedMapping {
    std::string method; // "UPnP", "NAT-PMP"
    std::uint16_t port = 0;
    std::string client; // this computer's address that the port went to
    long long pid = 0;  // the process that made it
};

// Where the mapping is kept between runs; called on the forwarder's thread only, but for one
// recall() when the forwarder is made, before that thread exists.
class MappingRecord {
public:
    virtual ~MappingRecord() = default;
    virtual std::optional<RememberedMapping> recall() = 0;
    virtual void remember(const RememberedMapping& mapping) = 0;
    virtual void forget() = 0;
};

class PortForwarder {
public:
    using Listener = std::function<void(const ForwardingState&)>;

    // With a record, a mapping that a process no longer running left behind is removed first.
    PortForwarder(std::shared_ptr<RouterFinder> finder, Listener listener,
                  ForwardingTiming timing = {}, std::shared_ptr<MappingRecord> record = nullptr);
    // Removes the mapping, waiting for that at most timing.shutdownWait.
    ~PortForwarder();
    PortForwarder(const PortForwarder&) = delete;
    PortForwarder& operator=(const PortForwarder&) = delete;

    // Asks the router to forward the TCP port; returns at once. A running mapping of another
    // port is removed first.
    void start(std::uint16_t port);
    // Removes the mapping; returns at once.
    void stop();
    // Removes the mapping and ends the thread, waiting at most `wait`; no state is reported
    // afterwards. True when the thread finished in time. For a process that ends right after.
    bool finish(std::chrono::milliseconds wait);

    // What the forwarder and its thread share; defined beside the thread's code.
    struct Shared;

private:
    std::shared_ptr<Shared> shared_;
};

} // namespace pellory::router
