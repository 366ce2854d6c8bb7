// SPDX-License-Identifier: GPL-3.0-or-later
#include "random_source.h"

#ifdef _WIN32
#include <windows.h>

#include <bcrypt.h>
#else
#include <sys/random.h>
#endif

namespace pellory {

std::uint32_t EntropySeedSource::nextSeed() {
    std::uint32_t seed = 0;
#ifdef _WIN32
    // The system's preferred generator needs no provider to be opened first.
    if (BCryptGenRandom(nullptr, reinterpret_cast<PUCHAR>(&seed), sizeof seed,
                        BCRYPT_USE_SYSTEM_PREFERRED_RNG) >= 0)
        return seed;
#else
    // getrandom only fails before the kernel's pool is ready, which it is long before a desktop
    // session starts; std::random_device is the fallback all the same.
    if (getrandom(&seed, sizeof seed, 0) == static_cast<ssize_t>(sizeof seed))
        return seed;
#endif
    return std::random_device{}();
}

} // namespace pellory
