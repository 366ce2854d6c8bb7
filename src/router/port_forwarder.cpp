#include "router/port_forwarder.h"

#include "router/reserved_address.h"

#include <condition_variable>
#include <mutex>
#include <optional>
#include <thread>

namespace pellory::router {

using Clock = std::chrono::steady_clock;

struct PortForwarder::Shared {
    std::shared_ptr<RouterFinder> finder;
    ForwardingTiming timing;

    std::mutex mutex;
    std::condition_variable wake;
    std::uint16_t wanted = 0;     // the port to forward; 0: none
    std::uint64_t generation = 0; // counts start() and stop(), so none is missed
    bool quit = false;
    bool finished = false;

    // Held while the listener runs, so finish() can take it away safely.
    std::mutex listenerMutex;
    Listener listener;

    std::thread thread;
};

namespace {

// The worker's own state: touched by the worker thread only.
class Worker {
public:
    explicit Worker(std::shared_ptr<PortForwarder::Shared> shared) : s_(std::move(shared)) {}
    void run();

private:
    void publish() {
        std::lock_guard lock(s_->listenerMutex);
        if (s_->listener)
            s_->listener(state_);
    }
    void host(std::uint16_t port);
    void renew();
    void release();

    std::shared_ptr<PortForwarder::Shared> s_;
    std::unique_ptr<Router> router_;
    std::uint16_t mapped_ = 0;
    Clock::time_point renewAt_;
    ForwardingState state_;
};

void Worker::run() {
    std::uint64_t handled = 0;
    std::unique_lock lock(s_->mutex);
    while (!s_->quit) {
        if (s_->generation != handled) {
            handled = s_->generation;
            const std::uint16_t wanted = s_->wanted;
            lock.unlock();
            release();
            if (wanted != 0) {
                host(wanted);
            } else {
                state_ = ForwardingState{};
                publish();
            }
            lock.lock();
            continue;
        }
        if (mapped_ != 0 && Clock::now() >= renewAt_) {
            lock.unlock();
            renew();
            lock.lock();
            continue;
        }
        if (mapped_ != 0)
            s_->wake.wait_until(lock, renewAt_);
        else
            s_->wake.wait(lock);
    }
    lock.unlock();
    release();
    lock.lock();
    s_->finished = true;
    s_->wake.notify_all();
}

void Worker::host(std::uint16_t port) {
    state_ = ForwardingState{};
    state_.status = ForwardingStatus::Searching;
    state_.port = port;
    state_.localAddress = s_->finder->localAddress();
    publish();

    router_ = s_->finder->find();
    if (!router_) {
        state_.status = ForwardingStatus::NoRouter;
        publish();
        return;
    }
    state_.method = router_->method();
    if (std::string local = router_->localAddress(); !local.empty())
        state_.localAddress = std::move(local);
    state_.externalAddress = router_->externalAddress();

    const RouterAnswer answer = router_->addMapping(port, s_->timing.lease);
    state_.reason = answer.reason;
    switch (answer.kind) {
    case RouterAnswer::Kind::Done:
        mapped_ = port;
        renewAt_ = Clock::now() + s_->timing.renewEvery;
        // An unknown internet address is no reason to doubt the forwarding itself.
        state_.status = !state_.externalAddress.empty() && isReservedIPv4(state_.externalAddress)
                            ? ForwardingStatus::ProviderNat
                            : ForwardingStatus::Forwarded;
        break;
    case RouterAnswer::Kind::Refused:
        state_.status = ForwardingStatus::Refused;
        break;
    case RouterAnswer::Kind::Conflict:
        state_.status = ForwardingStatus::Conflict;
        break;
    case RouterAnswer::Kind::Silent:
        state_.status = ForwardingStatus::NoRouter;
        break;
    }
    publish();
}

void Worker::renew() {
    const RouterAnswer answer = router_->addMapping(mapped_, s_->timing.lease);
    renewAt_ = Clock::now() + s_->timing.renewEvery;
    if (answer.kind == RouterAnswer::Kind::Done || answer.kind == RouterAnswer::Kind::Silent) {
        // A renewal lost on the way is asked again at the next turn; the lease outlasts it.
        return;
    }
    // The router took the port back or gave it to another computer: say so once and leave it.
    mapped_ = 0;
    state_.reason = answer.reason;
    state_.status = answer.kind == RouterAnswer::Kind::Conflict ? ForwardingStatus::Conflict
                                                                : ForwardingStatus::Refused;
    publish();
}

void Worker::release() {
    if (mapped_ != 0 && router_)
        router_->removeMapping(mapped_);
    mapped_ = 0;
    router_.reset();
}

} // namespace

PortForwarder::PortForwarder(std::shared_ptr<RouterFinder> finder, Listener listener,
                             ForwardingTiming timing)
    : shared_(std::make_shared<Shared>()) {
    shared_->finder = std::move(finder);
    shared_->timing = timing;
    shared_->listener = std::move(listener);
    // The thread holds the shared part itself, so one still busy with a silent router after
    // finish() gave up on it touches nothing that is gone.
    shared_->thread = std::thread([shared = shared_] { Worker(shared).run(); });
}

PortForwarder::~PortForwarder() {
    finish(shared_->timing.shutdownWait);
}

void PortForwarder::start(std::uint16_t port) {
    {
        std::lock_guard lock(shared_->mutex);
        shared_->wanted = port;
        ++shared_->generation;
    }
    shared_->wake.notify_all();
}

void PortForwarder::stop() {
    start(0);
}

bool PortForwarder::finish(std::chrono::milliseconds wait) {
    {
        std::lock_guard lock(shared_->listenerMutex);
        shared_->listener = nullptr;
    }
    bool finished = false;
    {
        std::unique_lock lock(shared_->mutex);
        shared_->quit = true;
        shared_->wake.notify_all();
        finished = shared_->wake.wait_for(lock, wait, [this] { return shared_->finished; });
    }
    if (shared_->thread.joinable()) {
        if (finished)
            shared_->thread.join();
        else
            shared_->thread.detach();
    }
    return finished;
}

} // namespace pellory::router
