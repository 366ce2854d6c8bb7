// SPDX-License-Identifier: GPL-3.0-or-later
#include "random_source.h"

#include <sys/random.h>

namespace pellory {

std::uint32_t EntropySeedSource::nextSeed() {
    std::uint32_t seed = 0;
    // getrandom only fails before the kernel's pool is ready, which it is long before a desktop
    // session starts; std::random_device is the fallback all the same.
    if (getrandom(&seed, sizeof seed, 0) == static_cast<ssize_t>(sizeof seed))
        return seed;
    return std::random_device{}();
}

} // namespace pellory
