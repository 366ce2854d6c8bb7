// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <cstdint>
#include <random>

namespace pellory {

// The one generator that the card and dice tables draw from.
class RandomSource {
public:
    virtual ~RandomSource() = default;
    virtual void seed(std::uint32_t value) = 0;
    // A value in 0..2147483647.
    virtual std::int32_t next() = 0;
};

class StdRandomSource final : public RandomSource {
public:
    void seed(std::uint32_t value) override { engine_.seed(value); }
    std::int32_t next() override { return static_cast<std::int32_t>(engine_() >> 1); }

private:
    std::mt19937 engine_{0};
};

// Where the generator's seed comes from when a table is set up.
class SeedSource {
public:
    virtual ~SeedSource() = default;
    virtual std::uint32_t nextSeed() = 0;
};

// The operating system's entropy: a partner who knows when a table was set up cannot predict
// the draws and rolls that follow, nor do both programs draw alike.
class EntropySeedSource final : public SeedSource {
public:
    std::uint32_t nextSeed() override;
};

} // namespace pellory
