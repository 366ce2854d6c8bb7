// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// A router that answers as a test scripts it, and counts what it was asked. Called from the
// forwarder's thread, read from the test's: everything behind one lock.

#include "router/router.h"

#include <chrono>
#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

namespace pellory::testing {

// Copied into the finder and again into each router it hands out, so a later change to the
// finder's copy does not reach a router already made.
struct RouterScript {
    bool answers = true; // false: find() gives no router
    std::string external = "6.0.0.1";
    std::string local = "192.168.77.2";
    std::string method = "UPnP";
    // Given for the first port in the log; laterAdds answers from the second on. The log is
    // shared, so a second router from the same finder starts with laterAdds if the first has
    // already added a port.
    router::RouterAnswer firstAdd{router::RouterAnswer::Kind::Done, {}};
    router::RouterAnswer laterAdds{router::RouterAnswer::Kind::Done, {}};
    std::chrono::milliseconds findTakes{0};
    std::chrono::milliseconds removeTakes{0};
};

struct RouterLog {
    std::mutex mutex;
    std::condition_variable changed;
    int finds = 0;
    std::vector<std::uint16_t> added;
    std::vector<std::chrono::seconds> leases;
    std::vector<std::uint16_t> removed;

    // The predicate runs with the mutex held, so it must read the fields directly: adds() or
    // removals() would lock the same mutex again. It is tested before waiting, so an event already
    // recorded counts; false means it still failed after ms.
    template <class Predicate> bool waitFor(Predicate done, int ms = 5000) {
        std::unique_lock lock(mutex);
        return changed.wait_for(lock, std::chrono::milliseconds(ms), [&] { return done(*this); });
    }
    int adds() {
        std::lock_guard lock(mutex);
        return static_cast<int>(added.size());
    }
    std::vector<std::uint16_t> removals() {
        std::lock_guard lock(mutex);
        return removed;
    }
};

class ScriptedRouter : public router::Router {
public:
    ScriptedRouter(RouterScript script, std::shared_ptr<RouterLog> log)
        : script_(std::move(script)), log_(std::move(log)) {}
    std::string method() const override { return script_.method; }
    std::string localAddress() const override { return script_.local; }
    // The request is recorded whatever the answer, so adds() counts attempts, not successes.
    router::RouterAnswer addMapping(std::uint16_t port, std::chrono::seconds lease) override {
        std::lock_guard lock(log_->mutex);
        log_->added.push_back(port);
        log_->leases.push_back(lease);
        log_->changed.notify_all();
        return log_->added.size() == 1 ? script_.firstAdd : script_.laterAdds;
    }
    // Sleeps before taking the lock, so the log stays readable meanwhile and the port appears only
    // once the delay is over.
    router::RouterAnswer removeMapping(std::uint16_t port) override {
        std::this_thread::sleep_for(script_.removeTakes);
        std::lock_guard lock(log_->mutex);
        log_->removed.push_back(port);
        log_->changed.notify_all();
        return {router::RouterAnswer::Kind::Done, {}};
    }
    std::string externalAddress() override { return script_.external; }

private:
    RouterScript script_;
    std::shared_ptr<RouterLog> log_;
};

class ScriptedFinder : public router::RouterFinder {
public:
    explicit ScriptedFinder(RouterScript script)
        : script_(std::move(script)), log(std::make_shared<RouterLog>()) {}
    // Counted after the delay but before the script is asked for an answer, so a search that finds
    // nothing counts too.
    std::unique_ptr<router::Router> find() override {
        std::this_thread::sleep_for(script_.findTakes);
        {
            std::lock_guard lock(log->mutex);
            ++log->finds;
            log->changed.notify_all();
        }
        if (!script_.answers)
            return nullptr;
        return std::make_unique<ScriptedRouter>(script_, log);
    }
    std::string localAddress() override { return "192.168.77.2"; }

    RouterScript script_;
    std::shared_ptr<RouterLog> log;
};

} // namespace pellory::testing
