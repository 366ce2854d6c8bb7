// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// The program's way to its home router. UPnP and NAT-PMP (system_routers.h) live in a module of
// their own, loaded the first time a router is looked for, on the port forwarder's thread, so
// that start-up loads neither library. Where the module cannot be loaded no router answers, and
// one line on standard error says why.

#include "router/router.h"
#include "router/system_routers.h"

#include <QStringList>

#include <mutex>

namespace pellory::router {

class ModuleRouterFinder final : public RouterFinder {
public:
    // `modulePaths`: the module, tried in order (see platform/program_modules.h).
    explicit ModuleRouterFinder(QStringList modulePaths);

    std::unique_ptr<Router> find() override;
    std::string localAddress() override;

    // Where the program's module is.
    static QStringList programModulePaths();

private:
    QStringList modulePaths_;
    std::once_flag loaded_;
    FindRouter find_ = nullptr;
};

} // namespace pellory::router
