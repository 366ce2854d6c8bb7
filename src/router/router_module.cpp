// SPDX-License-Identifier: GPL-3.0-or-later
// The real routers' module: miniupnpc comes into the process only with it.

#include "router/system_routers.h"

#ifdef _WIN32
#define PELLORY_MODULE_EXPORT __declspec(dllexport)
#else
#define PELLORY_MODULE_EXPORT __attribute__((visibility("default")))
#endif

extern "C" PELLORY_MODULE_EXPORT pellory::router::Router* pellory_find_router(int budgetMs) {
    using namespace pellory::router;
    using Clock = std::chrono::steady_clock;
    const auto deadline = Clock::now() + std::chrono::milliseconds(budgetMs);
    // NAT-PMP keeps its part of the budget however long the UPnP devices take.
    const auto upnpDeadline = deadline - std::chrono::milliseconds(budgetMs / 5);
    if (auto upnp = findUpnpRouter(upnpDeadline))
        return upnp.release();
    return findNatpmpRouter(deadline).release();
}
