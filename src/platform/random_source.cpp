#include "random_source.h"

#include <chrono>

namespace pellory {

std::uint32_t SystemClock::nowSeconds() {
    auto now = std::chrono::system_clock::now().time_since_epoch();
    return static_cast<std::uint32_t>(
        std::chrono::duration_cast<std::chrono::seconds>(now).count());
}

} // namespace pellory
