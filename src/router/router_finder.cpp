// SPDX-License-Identifier: GPL-3.0-or-later
#include "router/router_finder.h"

#include "platform/program_modules.h"
#include "router/system_routers.h"

#include <iostream>

namespace pellory::router {

// Finds the router through a function pointer that the first find() takes from the module and
// later calls reuse; localAddress() needs no module.
ModuleRouterFinder::ModuleRouterFinder(QStringList modulePaths)
    : modulePaths_(std::move(modulePaths)) {}

QStringList ModuleRouterFinder::programModulePaths() {
    return pellory::programModulePaths(pellory::moduleFileName("pellory-router"));
}

std::unique_ptr<Router> ModuleRouterFinder::find() {
    // Concurrent first calls wait here until find_ is set, so it can be read below without a lock.
    // A failed load counts as done too: later calls return nullptr with no second try or message.
    std::call_once(loaded_, [this] {
        QString why;
        find_ = reinterpret_cast<FindRouter>(moduleFunction(modulePaths_, kFindRouter, &why));
        if (find_ == nullptr)
            std::cerr << "pellory: the router module could not be loaded (" << why.toStdString()
                      << "); no router is asked to forward the port" << std::endl;
    });
    return std::unique_ptr<Router>(find_ != nullptr ? find_(kSearchBudgetMs) : nullptr);
}

std::string ModuleRouterFinder::localAddress() {
    return localIPv4();
}

} // namespace pellory::router
