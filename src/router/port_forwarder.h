#pragma once

// Keeps the hosting port forwarded by the home router while a game is hosted. Everything that
// talks to the router runs on the forwarder's own thread, so the window never waits for it;
// each change of state is handed to the listener, on that thread.
//
// A refusal or a conflict is reported once and not asked again until the next start(). A mapping
// lives for a lease that is renewed while hosting, so a program that dies without stop() leaves
// nothing open for long.

#include "router/forwarding_state.h"
#include "router/router.h"

#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>

namespace pellory::router {

struct ForwardingTiming {
    std::chrono::seconds lease{600};
    // Renewed twice a lease: one lost renewal still leaves the port open.
    std::chrono::milliseconds renewEvery{std::chrono::minutes(5)};
    // How long closing the program waits for the mapping to be removed.
    std::chrono::milliseconds shutdownWait{3000};
};

class PortForwarder {
public:
    using Listener = std::function<void(const ForwardingState&)>;

    PortForwarder(std::shared_ptr<RouterFinder> finder, Listener listener,
                  ForwardingTiming timing = {});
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
