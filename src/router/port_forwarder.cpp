// SPDX-License-Identifier: GPL-3.0-or-later
#include "router/port_forwarder.h"

#include "router/reserved_address.h"
#include "router/router_text.h"

#ifdef _WIN32
#include <windows.h>
#else
#include <signal.h>
#include <unistd.h>
#endif

#include <algorithm>
#include <cerrno>
#include <condition_variable>
#include <cstdlib>
#include <mutex>
#include <optional>
#include <thread>
#include <vector>

namespace pellory::router {

using Clock = std::chrono::steady_clock;

struct PortForwarder::Shared {
    std::shared_ptr<RouterFinder> finder;
    ForwardingTiming timing;
    std::shared_ptr<MappingRecord> record;

    std::mutex mutex;
    std::condition_variable wake;
    std::uint16_t wanted = 0;     // the port to forward; 0: none
    std::uint64_t generation = 0; // counts start() and stop(), so none is missed
    bool quit = false;
    bool finished = false;

    // Held while the listener runs, so finish() can take it away safely.
    std::mutex listenerMutex;
    Listener listener;

    std::mutex threadMutex;
    std::thread thread;
    bool threadStarted = false; // or never to start: finished before it was needed
};

namespace {

// Every forwarder alive, so that a process ending by exit() (Qt's answer to a lost display
// among others) still removes its mappings.
std::mutex registryMutex;
std::vector<std::weak_ptr<PortForwarder::Shared>> registry;

bool finishShared(const std::shared_ptr<PortForwarder::Shared>& s, std::chrono::milliseconds wait);

void finishAllAtExit() {
    std::vector<std::shared_ptr<PortForwarder::Shared>> alive;
    {
        std::lock_guard lock(registryMutex);
        for (auto& entry : registry) {
            if (auto s = entry.lock())
                alive.push_back(std::move(s));
        }
    }
    for (const auto& s : alive)
        finishShared(s, s->timing.shutdownWait);
}

void enroll(const std::shared_ptr<PortForwarder::Shared>& s) {
    static std::once_flag hooked;
    std::call_once(hooked, [] {
        std::atexit(finishAllAtExit);
#ifndef _WIN32 // the Windows C runtime the program links has no quick_exit
        std::at_quick_exit(finishAllAtExit);
#endif
    });
    std::lock_guard lock(registryMutex);
    registry.erase(std::remove_if(registry.begin(), registry.end(),
                                  [](const auto& entry) { return entry.expired(); }),
                   registry.end());
    registry.push_back(s);
}

// The router a search found, handed from its own thread; guarded by Shared::mutex.
struct SearchSlot {
    bool done = false;
    std::unique_ptr<Router> router;
};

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
    // The router, nullptr when none answered; nullopt when start(), stop() or finish() came
    // first (the search goes on alone and its result is dropped).
    std::optional<std::unique_ptr<Router>> search();
    void removeStale();
    void host(std::uint16_t port);
    void renew();
    void release();
    void remember();
    void forget();

    std::shared_ptr<PortForwarder::Shared> s_;
    std::uint64_t handled_ = 0;
    std::unique_ptr<Router> router_;
    std::uint16_t mapped_ = 0;
    Clock::time_point renewAt_;
    ForwardingState state_;
};

void Worker::run() {
    removeStale();
    std::unique_lock lock(s_->mutex);
    while (!s_->quit) {
        if (s_->generation != handled_) {
            handled_ = s_->generation;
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

std::optional<std::unique_ptr<Router>> Worker::search() {
    auto slot = std::make_shared<SearchSlot>();
    std::thread([s = s_, slot] {
        std::unique_ptr<Router> router = s->finder->find();
        std::lock_guard lock(s->mutex);
        slot->router = std::move(router);
        slot->done = true;
        s->wake.notify_all();
        // An abandoned search's router goes with the last hold on `slot`, after the lock.
    }).detach();
    std::unique_lock lock(s_->mutex);
    s_->wake.wait(lock, [&] { return slot->done || s_->quit || s_->generation != handled_; });
    if (!slot->done)
        return std::nullopt;
    return std::move(slot->router);
}

#ifdef _WIN32
long long processId() {
    return static_cast<long long>(GetCurrentProcessId());
}

bool processRunning(long long pid) {
    if (pid <= 0 || pid == processId())
        return pid > 0;
    HANDLE process = OpenProcess(PROCESS_QUERY_LIMITED_INFORMATION, FALSE, static_cast<DWORD>(pid));
    if (process == nullptr)
        return GetLastError() == ERROR_ACCESS_DENIED; // someone else's program
    DWORD code = 0;
    const bool running = GetExitCodeProcess(process, &code) && code == STILL_ACTIVE;
    CloseHandle(process);
    return running;
}
#else
long long processId() {
    return static_cast<long long>(getpid());
}

bool processRunning(long long pid) {
    if (pid <= 0 || pid == processId())
        return pid > 0;
    return kill(static_cast<pid_t>(pid), 0) == 0 || errno == EPERM;
}
#endif

void Worker::removeStale() {
    if (!s_->record)
        return;
    const std::optional<RememberedMapping> stale = s_->record->recall();
    // Another copy of the program may still host with it.
    if (!stale || processRunning(stale->pid))
        return;
    auto found = search();
    if (!found || !*found)
        return; // asked to host meanwhile, or no router here now: the next run tries again
    Router& router = **found;
    if (router.method() == stale->method && router.localAddress() == stale->client) {
        // Since its lease ended, another computer may have been given the port.
        const std::string now = router.mappedClient(stale->port);
        if ((now.empty() || now == stale->client) &&
            router.removeMapping(stale->port).kind == RouterAnswer::Kind::Silent)
            return;
    }
    // Removed, or on another network: there it had its lease, which has long ended.
    s_->record->forget();
}

void Worker::remember() {
    if (s_->record)
        s_->record->remember({state_.method, mapped_, state_.localAddress, processId()});
}

void Worker::forget() {
    if (s_->record)
        s_->record->forget();
}

void Worker::host(std::uint16_t port) {
    state_ = ForwardingState{};
    state_.status = ForwardingStatus::Searching;
    state_.port = port;
    state_.localAddress = s_->finder->localAddress();
    publish();

    auto found = search();
    if (!found)
        return; // the next start() or stop() is handled next
    router_ = std::move(*found);
    if (!router_) {
        state_.status = ForwardingStatus::NoRouter;
        publish();
        return;
    }
    state_.method = router_->method();
    if (std::string local = router_->localAddress(); !local.empty())
        state_.localAddress = std::move(local);
    // Only a dotted address that can be somebody's goes into the dialog's address field.
    const std::string external = router_->externalAddress();
    const bool unusable = !external.empty() && !isUsableIPv4(external);
    state_.externalAddress = unusable ? std::string() : external;

    const RouterAnswer answer = router_->addMapping(port, s_->timing.lease);
    state_.reason = withoutControls(answer.reason);
    switch (answer.kind) {
    case RouterAnswer::Kind::Done:
        mapped_ = port;
        renewAt_ = Clock::now() + s_->timing.renewEvery;
        remember();
        // An unknown internet address is no reason to doubt the forwarding itself.
        if (unusable)
            state_.status = ForwardingStatus::NoUsableAddress;
        else if (!state_.externalAddress.empty() && isReservedIPv4(state_.externalAddress))
            state_.status = ForwardingStatus::ProviderNat;
        else
            state_.status = ForwardingStatus::Forwarded;
        break;
    case RouterAnswer::Kind::Refused:
        state_.status = ForwardingStatus::Refused;
        break;
    case RouterAnswer::Kind::Conflict:
        state_.status = ForwardingStatus::Conflict;
        break;
    case RouterAnswer::Kind::PermanentOnly:
        state_.status = ForwardingStatus::PermanentOnly;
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
    forget();
    state_.reason = withoutControls(answer.reason);
    switch (answer.kind) {
    case RouterAnswer::Kind::Conflict:
        state_.status = ForwardingStatus::Conflict;
        break;
    case RouterAnswer::Kind::PermanentOnly:
        state_.status = ForwardingStatus::PermanentOnly;
        break;
    default:
        state_.status = ForwardingStatus::Refused;
        break;
    }
    publish();
}

void Worker::release() {
    if (mapped_ != 0 && router_) {
        // Unanswered, it stays remembered for the next run to remove.
        if (router_->removeMapping(mapped_).kind != RouterAnswer::Kind::Silent)
            forget();
    }
    mapped_ = 0;
    router_.reset();
}

void startWorker(const std::shared_ptr<PortForwarder::Shared>& s) {
    std::lock_guard lock(s->threadMutex);
    if (s->threadStarted)
        return;
    s->threadStarted = true;
    // The thread holds the shared part itself, so one still busy with a silent router after
    // finish() gave up on it touches nothing that is gone.
    s->thread = std::thread([s] { Worker(s).run(); });
}

bool finishShared(const std::shared_ptr<PortForwarder::Shared>& s, std::chrono::milliseconds wait) {
    {
        std::lock_guard lock(s->listenerMutex);
        s->listener = nullptr;
    }
    {
        // Never needed: nothing to remove and no thread to wait for.
        std::lock_guard lock(s->threadMutex);
        if (!s->threadStarted) {
            s->threadStarted = true;
            std::lock_guard quitLock(s->mutex);
            s->quit = true;
            s->finished = true;
            return true;
        }
    }
    bool finished = false;
    {
        std::unique_lock lock(s->mutex);
        s->quit = true;
        s->wake.notify_all();
        finished = s->wake.wait_for(lock, wait, [&] { return s->finished; });
    }
    std::lock_guard lock(s->threadMutex);
    if (s->thread.joinable()) {
        if (finished)
            s->thread.join();
        else
            s->thread.detach();
    }
    return finished;
}

} // namespace

PortForwarder::PortForwarder(std::shared_ptr<RouterFinder> finder, Listener listener,
                             ForwardingTiming timing, std::shared_ptr<MappingRecord> record)
    : shared_(std::make_shared<Shared>()) {
    shared_->finder = std::move(finder);
    shared_->timing = timing;
    shared_->record = std::move(record);
    shared_->listener = std::move(listener);
    enroll(shared_);
    // Most runs never host: the thread starts with the first start(), or now when a mapping of
    // an earlier run is on record and may need removing.
    if (shared_->record && shared_->record->recall())
        startWorker(shared_);
}

PortForwarder::~PortForwarder() {
    finish(shared_->timing.shutdownWait);
}

void PortForwarder::start(std::uint16_t port) {
    if (port != 0) // a stop before any start has nothing to remove
        startWorker(shared_);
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
    return finishShared(shared_, wait);
}

} // namespace pellory::router
