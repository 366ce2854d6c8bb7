// The real routers' module: miniupnpc and libnatpmp come into the process only with it.

#include "router/system_routers.h"

extern "C" __attribute__((visibility("default"))) pellory::router::Router* pellory_find_router() {
    using namespace pellory::router;
    if (auto upnp = findUpnpRouter(2000))
        return upnp.release();
    return findNatpmpRouter(2500).release();
}
